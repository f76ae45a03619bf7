#pragma once

// Checks on a running program: its window, the frames it shows and its trace.
#include <gtest/gtest.h>

#include "reference_frame.h"
#include "running_program.h"
#include "window.h"
#include "x_window.h"

#include <string>
#include <vector>

// Blank frames (every square outside the window) count as a match only where
// asked for: otherwise waiting for the current frame would always end on one.
enum class Blank { Counts, Skipped };

// How a captured frame compares with the frames of a range of ticks.
struct FrameMatch {
    long tick = -1;       // the earliest tick whose frame it is exactly, or -1
    long fewest = -1;     // otherwise the fewest mismatching pixels
    ExpectedFrame closest;
};
FrameMatch matchFrame(const Image& shown, long firstTick, long lastTick, Blank blank,
                      int viewportSize = windowWidth);

// The earliest tick of the range whose frame the picture is exactly, or -1
// with a test failure naming the closest miss, saved as NAME-*.png.
long expectFrameOfTicks(const Image& shown, long firstTick, long lastTick, Blank blank, const std::string& name,
                        int viewportSize = windowWidth);

// How many ticks the frame on screen may trail the last trace line read:
// drawing follows the tick, more so on a loaded machine.
constexpr long frameLagTicks = 4;

// Captures the window until it shows the frame of a tick that the trace says
// may be on screen: from `lag` ticks before the last line read before the
// capture up to the last line read after it. Returns the earliest tick whose
// frame it is, or -1, with a test failure naming the saved closest miss, after
// two seconds.
long waitForExpectedFrame(RunningProgram& program, Display* display, Window window, const std::string& name,
                          Blank blank = Blank::Skipped, long lag = frameLagTicks);

// Finds the program's window once it is viewable, within the timeout, and
// succeeds if it has the program's first size.
::testing::AssertionResult findProgramWindow(Display* display, Milliseconds timeout, Window& window);

// How many frames of each part of the cycle a run showed: the squares
// approaching, and the merged figure spinning and shrinking (blank frames
// count for neither). A drawing that is wrong only while some squares are
// in view matches no frame then, and shows up as a part of the cycle
// never seen.
struct CycleParts {
    int approaching = 0;
    int shrinking = 0;
    void add(long tick);
};
void expectBothPartsOfTheCycle(const CycleParts& parts);

// Every line so far is the one its tick must print, and there is one at least. Lines may end in a
// carriage return where the program runs on Windows.
void expectTraceFromTheStart(const std::vector<std::string>& lines);

// The first `lines` trace lines came at the pace of a tick of `period` ms.
// Under load GLUT runs a tick late and, catching up, the next one early
// (89 ms, then 11), and a line read late shortens the gap after it: the
// gaps' mean has been 42.9 ms on a loaded machine. No tick comes before
// its place a whole number of periods after the first, though, and the
// first comes after the program starts: the last line, however loaded
// the machine, comes at least lines - 1 periods after the start (less
// the timer's rounding to the millisecond). A program that ticks twice a
// period, or in every pass of its loop, is far short of that. A program
// that ticks every other period is caught the other way: however busy
// the machine, some of its ticks (a tenth) come about one period after the
// last (a loaded browser delayed most of a run's ticks, none of them all).
// Records the last line's time from the start as a test property.
void expectTickPace(const RunningProgram& program, size_t lines, double period);

// How long the program built here may take to show its window.
constexpr Milliseconds programStartTimeout{10000};

// Whose class the window gives the desktop (WM_CLASS): the program's own,
// or one wine makes up from the executable's name.
enum class WindowClass { Program, Wine };
// How the program's instructions run: on this machine's processor, or
// through qemu for another architecture's, many times slower, so that its
// pace says nothing of the program's and it takes longer to get anywhere.
enum class Execution { Native, Emulated };

// A build the program checks run: the program built here, or another that
// a row of tests/CMakeLists.txt's table of builds names in the environment
// CTest gives its tests (each field's variable below).
struct ProgramBuild {
    std::string label;                  // MORVANE_BUILD_LABEL, which names what its checks save
    std::vector<std::string> launcher;  // MORVANE_LAUNCHER, the words before the build
    std::string build;                  // MORVANE_BUILD, its file or system ($NAME: what variable NAME names)
    std::vector<std::string> after;     // MORVANE_AFTER_BUILD, the words after it
    Milliseconds startTimeout;          // MORVANE_START_TIMEOUT_MS
    WindowClass windowClass;            // MORVANE_WINDOW_CLASS, program or wine
    std::vector<int> windowIconSizes;   // MORVANE_WINDOW_ICON_SIZES, of Morvane's icon in _NET_WM_ICON
    Execution execution;                // MORVANE_EXECUTION, native or emulated
};

// The program built here.
ProgramBuild thisBuild();
// The build the environment names, with a test failure for a value it cannot
// take; the program built here where it names none, as when a test is run by hand.
ProgramBuild buildUnderTest();
// The command that starts the build with these arguments.
std::vector<std::string> programCommand(const ProgramBuild& build, const std::vector<std::string>& args = {});

// The command with a sanitizer build's leak check left out, for a program
// whose window is closed: on its way out GLUT closes the display, and Mesa
// unloads its driver before that check runs at exit; what the driver kept
// then belongs to no library, and no suppression can name it.
std::vector<std::string> withoutLeakCheck(const std::vector<std::string>& command);
