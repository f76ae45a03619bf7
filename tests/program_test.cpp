// The built program, run as a person runs it, on a private X server. The
// trace and frame checks also run on the other builds (ProgramRun below):
// the Windows programs under wine, the page in two browsers (trace only) and
// the program the Debian package installed.
#include <gtest/gtest.h>

#include "animation.h"
#include "display_environment.h"
#include "document.h"
#include "icons.h"
#include "named_case.h"
#include "program_checks.h"
#include "running_program.h"
#include "window.h"
#include "x_window.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

const auto* const display = ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

// What people see of the window, written out here rather than read from the
// program's header, so that a change there cannot pass unnoticed (the menu
// entry, packaging/morvane.desktop, names the same class).
const char* const seenTitle = "Morvane";
const int seenX = 100;
const int seenY = 100;
const int seenSize = 500;
const std::pair<std::string, std::string> seenClass{"morvane", "Morvane"};

class ProgramStart : public ::testing::TestWithParam<NamedCase<std::vector<std::string>>> {};

// Other arguments are GLUT's to take or leave; none may change the program.
// An argument "DISPLAY" stands for the test display, named on the command
// line to a program that has none in its environment.
TEST_P(ProgramStart, OpensItsWindowAndShowsAWhiteFirstFrame)
{
    std::vector<std::string> args = GetParam().value;
    std::string environmentDisplay = testDisplay();
    for (std::string& arg : args) {
        if (arg == "DISPLAY") {
            arg = testDisplay();
            environmentDisplay.clear();
        }
    }
    // Until the third tick every square is still outside the window. The
    // first frame that can be seen must be that white one, however late the
    // window comes; but the test sees it only if it looks before the third
    // tick, which a busy machine may not let it do. So an animated frame
    // first is only a fault when every one of a few starts shows it.
    const int starts = 5;
    for (int start = 1; start <= starts; ++start) {
        RunningProgram program(programCommand(thisBuild(), args), environmentDisplay);
        XConnection x(testDisplay());
        Window window = None;
        ASSERT_TRUE(findProgramWindow(x.get(), programStartTimeout, window));
        const long tick = waitForExpectedFrame(program, x.get(), window,
                                               std::string("first-frame-") + GetParam().name, Blank::Counts, 1000);
        if (tick > 2 && start < starts) {
            continue;
        }
        EXPECT_GE(tick, 0);
        EXPECT_LE(tick, 2) << "in " << starts << " starts the first frame seen was an animated one each time";
        EXPECT_EQ(findViewableWindow(x.get(), seenTitle), window) << "the window is not titled " << seenTitle;
        const WindowPlacement placement = placementOf(x.get(), window);
        EXPECT_EQ(std::make_pair(placement.x, placement.y), std::make_pair(seenX, seenY));
        EXPECT_EQ(std::make_pair(placement.width, placement.height), std::make_pair(seenSize, seenSize));

        program.readLines(20, Milliseconds(5000));
        expectTraceFromTheStart(program.lines());
        EXPECT_TRUE(program.running());
        return;
    }
}

using CommandLine = NamedCase<std::vector<std::string>>;
INSTANTIATE_TEST_SUITE_P(CommandLines, ProgramStart,
                         ::testing::Values(CommandLine{"plain", {}}, CommandLine{"extraArguments", {"foo", "--bar"}},
                                           CommandLine{"displayOption", {"-display", "DISPLAY"}},
                                           // GLUT takes it, then the program sets its own place and size.
                                           CommandLine{"geometry", {"-geometry", "300x200+50+60"}}),
                         ::testing::PrintToStringParamName());

class ProgramWithoutDisplay : public ::testing::TestWithParam<NamedCase<const char*>> {};

TEST_P(ProgramWithoutDisplay, EndsWithAFailureStatusPromptly)
{
    RunningProgram program(programCommand(thisBuild()), GetParam().value);
    const std::optional<int> status = program.waitForExit(Milliseconds(5000));
    ASSERT_TRUE(status.has_value()) << "still running five seconds after starting without a display";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << "status " << *status;
    EXPECT_TRUE(program.readLines(0, Milliseconds(0)).empty());
}

INSTANTIATE_TEST_SUITE_P(Displays, ProgramWithoutDisplay,
                         ::testing::Values(NamedCase<const char*>{"noDisplay", ""},
                                           NamedCase<const char*>{"unreachableDisplay", ":4095"}),
                         ::testing::PrintToStringParamName());

// The same checks on each build that can run here: the one the test's
// environment names (tests/CMakeLists.txt's table of builds), which CTest
// sets; started by hand without one, the program built here.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        build = buildUnderTest();
        ASSERT_FALSE(HasFailure()) << "the environment does not name a build the checks can run";
        command = programCommand(build);
        ASSERT_TRUE(std::filesystem::exists(build.build))
            << "there is no " << build.build << " (scripts/windows, scripts/web and the --check modes make them)";
    }

    ProgramBuild build;
    std::vector<std::string> command;
};

TEST_F(ProgramRun, PrintsTheExpectedTraceLineByLine)
{
    RunningProgram program(command, testDisplay());
    ASSERT_FALSE(program.readLines(1, build.startTimeout).empty()) << "no output from the program";
    // Two whole cycles, within a deadline that a busy machine meets too:
    // pace is judged below, not by a count in a fixed time.
    const size_t ticks = 2u * ticksPerCycle;
    const Milliseconds deadline = build.execution == Execution::Emulated ? Milliseconds(120000) : Milliseconds(30000);
    program.readLines(ticks, deadline);
    RecordProperty("ticks", static_cast<int>(program.lines().size()));
    ASSERT_GE(program.lines().size(), ticks) << "fewer than two whole cycles in " << deadline.count() << " ms";
    expectTraceFromTheStart(program.lines());
    EXPECT_EQ(program.partialLine(), "") << "a line arrived in pieces";
    if (build.execution == Execution::Emulated) {
        return;
    }

    expectTickPace(program, ticks, tickPeriodMilliseconds);
}

// The page's frames are checked by page_test.cjs and page_frames_test.cpp: its canvas is no X window.
class ProgramWindowRun : public ProgramRun {};

TEST_F(ProgramWindowRun, ShowsTheFramesOfTheAnimationThroughACycle)
{
    RunningProgram program(command, testDisplay());
    XConnection x(testDisplay());
    // Under wine the X window is the client area: wine draws any frame
    // around it itself.
    Window window = None;
    ASSERT_TRUE(findProgramWindow(x.get(), build.startTimeout, window));
    // Sampled from the first tick that draws squares, which under emulation
    // can come seconds after the window.
    ASSERT_GT(program.readLines(lastBlankTick + 1, build.startTimeout).size(), size_t(lastBlankTick));

    long last = -1;
    CycleParts parts;
    // About two and a half cycles, sampled at uneven moments; under
    // emulation, for as long as the program takes to get through a cycle.
    const auto deadline = Clock::now() + build.startTimeout;
    const bool emulated = build.execution == Execution::Emulated;
    for (int i = 0; i < 24 || (emulated && last <= ticksPerCycle && Clock::now() < deadline); ++i) {
        const long tick = waitForExpectedFrame(program, x.get(), window,
                                               build.label + "-animation-" + std::to_string(i));
        ASSERT_GE(tick, 0);
        EXPECT_GE(tick, last);
        last = tick;
        parts.add(tick);
        std::this_thread::sleep_for(Milliseconds(130 + 40 * (i % 3)));
    }
    EXPECT_GT(last, ticksPerCycle) << "the animation did not get through a cycle";
    expectBothPartsOfTheCycle(parts);
    expectTraceFromTheStart(program.readLines(0, Milliseconds(0)));

    // Once frames show, the desktop can tell whose window it is: by its
    // class, which the menu entry names, and by Morvane's own icon in every
    // size it carries.
    if (build.windowClass == WindowClass::Program) {
        EXPECT_EQ(windowClassOf(x.get(), window), seenClass);
    }
    const std::map<int, IconPixels> icons = windowIconsOf(x.get(), window);
    ASSERT_FALSE(build.windowIconSizes.empty()) << "the row names no icon sizes to look for";
    for (const int size : build.windowIconSizes) {
        ASSERT_EQ(icons.count(size), 1u) << "no " << size << " pixel icon in _NET_WM_ICON";
        EXPECT_TRUE(icons.at(size) == readIconPng(iconPngPath(MORVANE_ICONS, size)))
            << "the " << size << " pixel icon is not Morvane's, alpha included";
    }
}

// Closed from its title bar: the window manager asks with WM_DELETE_WINDOW,
// and the program ends at once, with success; under wine too, as a Windows
// user closes its window.
class ProgramClose : public ProgramRun {};

TEST_F(ProgramClose, EndsWithStatusZeroPromptly)
{
    RunningProgram program(withoutLeakCheck(command), testDisplay());
    XConnection x(testDisplay());
    Window window = None;
    ASSERT_TRUE(findProgramWindow(x.get(), build.startTimeout, window));
    ASSERT_GE(program.readLines(3, build.startTimeout).size(), 3u);
    ASSERT_TRUE(askToClose(x.get(), window)) << "the window does not take WM_DELETE_WINDOW";
    // Wine takes a while to take a program down.
    const Milliseconds allowed = std::max(Milliseconds(5000), build.startTimeout / 3);
    const std::optional<int> status = program.waitForExit(allowed);
    ASSERT_TRUE(status.has_value()) << "still running " << allowed.count() << " ms after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

// The zip's README.txt as a Windows user reads it, tried on the program: it
// is the console program of as many bits as it says (its header); the
// sentence saying which Windows it runs on names the oldest, the one the
// header asks for, "or later", and the Windows of as many bits as each row
// tries: the Windows wine plays here (by the version and processor each
// Windows gives itself) is among them, the oldest where it is a 32-bit one
// (wine32), a later one where it is 64-bit (wow64); each command it
// gives, typed at a command prompt in the program's folder, shows
// the animation in the window and one trace line each tick, at the period
// it says, in that console; closing the window, as it says, ends the program
// and the command with it, with success.
class CommandPromptRun : public ProgramRun {};

TEST_F(CommandPromptRun, DoesWhatTheReadmeSays)
{
    std::string prose;
    std::vector<std::string> commands;
    Document readme = readDocument(MORVANE_WINDOWS_README);
    for (const Paragraph& paragraph : readme[""]) {
        paragraph.indent > 0 ? commands.push_back(paragraph.text) : void(prose += paragraph.text + "\n");
    }
    ASSERT_FALSE(commands.empty()) << MORVANE_WINDOWS_README << " gives no command";
    const auto said = [&](const std::string& words) { return expectSaid(prose, words, "README.txt"); };
    std::string header;
    for (const std::string& line : runToCompletion({"objdump", "-p", build.build}, Milliseconds(10000)).lines) {
        header += line + "\n";
    }
    EXPECT_NE(header.find(said("morvane.exe is a ") == "64-bit" ? "(PE32+)" : "(PE32)"), std::string::npos);
    EXPECT_NE(header.find("(Windows CUI)"), std::string::npos) << "not a console program";
    said("-bit console program");
    const std::map<std::string, std::string> windowsVersions{{"XP", "5.1"}, {"Vista", "6.0"}, {"7", "6.1"},
                                                             {"8", "6.2"},  {"8.1", "6.3"},   {"10", "10.0"}};
    const std::string oldest = said("runs on Windows ");
    ASSERT_EQ(windowsVersions.count(oldest), 1u) << "no Windows called Windows " << oldest;
    const size_t runsOn = prose.find("runs on Windows ");
    const std::string windows = prose.substr(runsOn, prose.find(". ", runsOn) - runsOn);
    expectSaid(windows, "Windows " + oldest + " or later", "README.txt's sentence on which Windows");
    const std::string version = windowsVersions.at(oldest);
    const size_t dot = version.find('.');
    EXPECT_NE(header.find("MajorSubsystemVersion\t" + version.substr(0, dot) + "\nMinorSubsystemVersion\t" +
                          version.substr(dot + 1) + "\n"),
              std::string::npos)
        << "the header asks for another Windows than Windows " << oldest << " (" << version << "):\n" << header;
    std::vector<std::string> ver = build.launcher;
    ver.insert(ver.end(), {"cmd", "/c", "ver", "&", "set", "PROCESSOR_ARCHITE"});
    // On the test's display: wine's desktop, started without one, would keep the program's window from it.
    std::string played;
    int playedBits = 32;  // 64 where the processor (the program's or its Windows's, under wow64) is of 64 bits
    for (const std::string& line : runToCompletion(ver, Milliseconds(30000), testDisplay()).lines) {
        const std::string windowsVersion = saidAfter(line, "Microsoft Windows ");
        played = windowsVersion.empty() ? played : windowsVersion;
        const size_t value = line.rfind("PROCESSOR_ARCHITE", 0) == 0 ? line.find('=') : std::string::npos;
        playedBits = value != std::string::npos && line.find("64", value) != std::string::npos ? 64 : playedBits;
    }
    EXPECT_GE(std::atof(played.c_str()), std::atof(version.c_str()))
        << "wine plays Windows " << played << ", older than Windows " << oldest << " (" << version << ")";
    EXPECT_EQ(played.rfind(version + ".", 0) == 0, playedBits == 32) << "wine plays a " << playedBits
        << "-bit Windows " << played << ": Windows " << oldest << " (" << version << ") is tried as a 32-bit one";
    expectSaid(windows, std::to_string(playedBits) + "-bit", "README.txt's sentence on which Windows");
    const double period = std::atof(said("at every ").c_str());
    said(" ms tick, one line each");
    said("Close the window to end it");

    const std::filesystem::path program = build.build;
    for (const std::string& typed : commands) {
        SCOPED_TRACE(typed);
        std::vector<std::string> prompt{"sh", "-c", "cd \"$0\" && exec \"$@\"", program.parent_path().string()};
        prompt.insert(prompt.end(), build.launcher.begin(), build.launcher.end());
        prompt.insert(prompt.end(), {"cmd", "/c", typed});
        RunningProgram run(prompt, testDisplay());
        XConnection x(testDisplay());
        Window window = None;
        ASSERT_TRUE(findProgramWindow(x.get(), build.startTimeout, window));
        ASSERT_GE(run.readLines(lastBlankTick + 1, build.startTimeout).size(), size_t(lastBlankTick)) << "no trace";
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(waitForExpectedFrame(run, x.get(), window, "readme-" + std::to_string(i)), 0);
        }
        const size_t lines = 20;
        ASSERT_GE(run.readLines(lines, build.startTimeout).size(), lines) << "no trace in the console";
        expectTraceFromTheStart(run.lines());
        expectTickPace(run, lines, period);
        ASSERT_TRUE(askToClose(x.get(), window)) << "the window does not take WM_DELETE_WINDOW";
        const std::optional<int> status = run.waitForExit(build.startTimeout);
        ASSERT_TRUE(status.has_value()) << "the command still runs after its window was closed";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    }
}

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    std::string line;
    while (std::getline(file, line)) {
        const size_t equals = line.find('=');
        if (line.rfind('[', 0) == 0) {
            inGroup = line == "[Desktop Entry]";
        } else if (inGroup && equals != std::string::npos && line[0] != '#') {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

// The menu entry the package installed, as a desktop uses it. A menu shows
// every key of it, so each is what the documents say a person gets (the
// name the window's title bears, the summary the software centre shows, the
// icon, where it is filed and found, how it starts): all of them, so that a
// key changed, added or dropped anywhere fails. GNOME starts it through
// GLib, as `gio launch` does: its window has the class its StartupWMClass
// names, and its Icon is Morvane's at every size in the icon theme.
const std::map<std::string, std::string> documentedMenuEntry = {
    {"Type", "Application"},
    {"Name", seenTitle},
    {"GenericName", "OpenGL Animation"},
    {"Comment", "Four squares that slide in, merge, spin and shrink"},
    {"Exec", "sh -c \"exec morvane >/dev/null\""},
    {"Icon", "morvane"},
    {"Terminal", "false"},
    {"StartupNotify", "false"},
    {"StartupWMClass", seenClass.second},
    {"Categories", "Game;Amusement;"},
    {"Keywords", "OpenGL;GLUT;animation;demo;"},
};

class MenuEntryRun : public ProgramRun {};

TEST_F(MenuEntryRun, StartsTheProgramWhoseWindowAndIconItNames)
{
    const std::filesystem::path root = build.build;
    const std::string entryPath = "/usr/share/applications/morvane.desktop";
    std::map<std::string, std::string> entry = desktopEntry(root / entryPath.substr(1));
    EXPECT_EQ(entry, documentedMenuEntry);

    std::vector<std::string> started(build.launcher.begin(), build.launcher.end());
    started.insert(started.end(), {root.string(), "gio", "launch", entryPath});
    RunningProgram launcher(started, testDisplay());
    XConnection x(testDisplay());
    Window window = None;
    ASSERT_TRUE(findProgramWindow(x.get(), build.startTimeout, window)) << "gio launch " << entryPath;
    // The program is the launcher's no longer: its window is closed at the
    // end, as a person closes it, and the next check waits until it is gone.
    const std::shared_ptr<void> closed(nullptr, [&](void*) {
        askToClose(x.get(), window);
        waitUntil(build.startTimeout, Milliseconds(100),
                  [&] { return findViewableWindow(x.get(), seenTitle) == None; });
    });
    EXPECT_TRUE(waitUntil(build.startTimeout, Milliseconds(100),
                          [&] { return windowClassOf(x.get(), window).second == entry["StartupWMClass"]; }))
        << "the window's class is " << windowClassOf(x.get(), window).second << ", the entry's StartupWMClass "
        << entry["StartupWMClass"];
    // Started from the menu, its trace goes nowhere (nobody reads it, and a
    // desktop would keep it).
    EXPECT_TRUE(launcher.readLines(1, Milliseconds(1000)).empty()) << "the trace of a program started from the menu";

    for (const int size : iconSizes) {
        const std::string side = std::to_string(size);
        const std::filesystem::path icon =
            root / "usr/share/icons/hicolor" / (side + "x" + side) / "apps" / (entry["Icon"] + ".png");
        ASSERT_TRUE(std::filesystem::exists(icon)) << "the entry's icon is not in the theme: no " << icon;
        EXPECT_TRUE(readIconPng(icon) == readIconPng(iconPngPath(MORVANE_ICONS, size)))
            << icon << " is not Morvane's icon, alpha included";
    }
}

// Whatever becomes of the trace, the window keeps animating.
class ProgramOutputLost : public ::testing::TestWithParam<NamedCase<TraceOutput>> {};

TEST_P(ProgramOutputLost, KeepsAnimating)
{
    RunningProgram program(programCommand(thisBuild()), testDisplay(), GetParam().value);
    if (GetParam().value == TraceOutput::Pipe) {
        // As morvane(6)'s example, `morvane | head -n 76`: the reader takes
        // the first two cycles' trace and goes.
        const size_t twoCycles = 2u * ticksPerCycle;
        ASSERT_GE(program.readLines(twoCycles, Milliseconds(30000)).size(), twoCycles);
        expectTraceFromTheStart(program.lines());
        program.closeTrace();
    }
    XConnection x(testDisplay());
    Window window = None;
    ASSERT_TRUE(findProgramWindow(x.get(), programStartTimeout, window));
    std::this_thread::sleep_for(Milliseconds(600));
    ASSERT_TRUE(program.running()) << "the program ended when its output went";

    // The frames that follow keep changing: no two ticks 300 ms apart look alike.
    for (int i = 0; i < 4; ++i) {
        const Image before = captureDrawable(x.get(), window);
        std::this_thread::sleep_for(Milliseconds(300));
        const Image after = captureDrawable(x.get(), window);
        EXPECT_NE(before.rgb, after.rgb) << "the window stopped changing";
    }
    EXPECT_TRUE(program.running());
}

INSTANTIATE_TEST_SUITE_P(Outputs, ProgramOutputLost,
                         ::testing::Values(NamedCase<TraceOutput>{"readerGone", TraceOutput::Pipe},
                                           NamedCase<TraceOutput>{"deviceFull", TraceOutput::DevFull}),
                         ::testing::PrintToStringParamName());

// Resized from outside, as a window manager would: the drawing stays
// 500 x 500 at the lower-left, the rest of the window is background, and the
// trace carries on.
TEST(ProgramResize, KeepsTheDrawingAnchoredAtTheLowerLeft)
{
    RunningProgram program(programCommand(thisBuild()), testDisplay());
    XConnection x(testDisplay());
    Window window = None;
    ASSERT_TRUE(findProgramWindow(x.get(), programStartTimeout, window));

    const std::pair<int, int> sizes[] = {{800, 700},  {300, 200},  {640, 500},
                                         {500, 260},  {1200, 900}, {windowWidth, windowHeight}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        XResizeWindow(x.get(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(x.get(), False);
        std::this_thread::sleep_for(Milliseconds(250));
        const WindowPlacement placement = placementOf(x.get(), window);
        ASSERT_EQ(placement.width, width);
        ASSERT_EQ(placement.height, height);
        EXPECT_GE(waitForExpectedFrame(program, x.get(), window,
                                       "resized-" + std::to_string(width) + "x" + std::to_string(height)),
                  0);
    }
    expectTraceFromTheStart(program.readLines(0, Milliseconds(0)));
    EXPECT_GT(program.lines().size(), 20u);
}

}  // namespace
