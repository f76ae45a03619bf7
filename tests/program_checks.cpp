/*
 * Shared checks for the program tests: matching a captured frame against the reference frames of a
 * range of ticks, waiting until a window shows such a frame, checking the trace line by line and
 * its pace, and reading from the environment which build to run. matchFrame gets its references
 * through a cache and stops at the first exact match. expectFrameOfTicks and waitForExpectedFrame
 * build on it, adding a test failure and a saved closest miss when no tick matches. buildUnderTest
 * starts from thisBuild and replaces each field with an environment variable's value, falling back
 * to thisBuild when no label is set.
 */
#include "program_checks.h"

#include "animation.h"
#include "deadline.h"
#include "expected_animation.h"
#include "icons.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// Reference frames are the same in every test and some are needed often.
const ExpectedFrame& referenceForTick(long tick, int width, int height, int viewportSize)
{
    // Static for the whole test binary, keyed on the tick within a spin period and the frame's
    // size, so ticks a whole number of spin periods apart share one entry; the reference returned
    // stays valid because std::map never moves its elements on insertion.
    static std::map<std::tuple<long, int, int, int>, ExpectedFrame> cache;
    const auto key = std::make_tuple(tick % (ticksPerCycle * spinPeriodCycles), width, height, viewportSize);
    auto found = cache.find(key);
    if (found == cache.end()) {
        found = cache.emplace(key, referenceFrame(expectedStateAfterTick(tick), width, height, viewportSize)).first;
    }
    return found->second;
}

// The value of an environment variable, empty where it has none.
std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

// The words of a text, split at white space.
template <typename Word>
std::vector<Word> words(const std::string& text)
{
    // Reads whitespace-separated values, so "16 32 48" as int gives {16, 32, 48}; empty text gives
    // an empty vector, and for int, reading stops at the first word that is not a number.
    std::istringstream in(text);
    return {std::istream_iterator<Word>(in), std::istream_iterator<Word>()};
}

}  // namespace

FrameMatch matchFrame(const Image& shown, long firstTick, long lastTick, Blank blank, int viewportSize)
{
    FrameMatch match;
    // The range is inclusive and clamped at tick 0; returning at the first exact match makes the
    // earliest matching tick win.
    for (long tick = std::max(0L, firstTick); tick <= lastTick; ++tick) {
        // Ticks whose place in the cycle is at most lastBlankTick are passed over, so a blank
        // frame never ends a wait on the current frame.
        if (blank == Blank::Skipped && tick % ticksPerCycle <= lastBlankTick) {
            continue;
        }
        const ExpectedFrame& expected = referenceForTick(tick, shown.width, shown.height, viewportSize);
        const long mismatches = countMismatches(shown, expected);
        if (mismatches == 0) {
            match.tick = tick;
            return match;
        }
        // A tie keeps the earlier tick's reference; if every tick was skipped or the range is
        // empty, fewest stays -1 and closest stays empty.
        if (match.fewest < 0 || mismatches < match.fewest) {
            match.fewest = mismatches;
            match.closest = expected;
        }
    }
    return match;
}

long expectFrameOfTicks(const Image& shown, long firstTick, long lastTick, Blank blank, const std::string& name,
                        int viewportSize)
{
    const FrameMatch match = matchFrame(shown, firstTick, lastTick, blank, viewportSize);
    if (match.tick >= 0) {
        return match.tick;
    }
    // fewest still -1 means no tick was compared at all, so there is no closest miss to save.
    if (match.fewest < 0) {
        ADD_FAILURE() << "no tick from " << firstTick << " to " << lastTick << " draws squares to compare with";
    } else {
        ADD_FAILURE() << "not the frame of any tick from " << firstTick << " to " << lastTick << "; closest miss "
                      << match.fewest << " pixels; " << saveMismatch(name, shown, match.closest);
    }
    return match.tick;
}

long waitForExpectedFrame(RunningProgram& program, Display* display, Window window, const std::string& name,
                          Blank blank, long lag)
{
    struct Capture {
        Image shown;
        long firstTick, lastTick, fewest;
    };
    Capture closest{{}, 0, 0, -1};
    long found = -1;
    waitUntil(Milliseconds(2000), Milliseconds(5), [&] {
        // Lines read before the capture bound its ticks from below, less the lag, and lines read
        // after bound them from above: with 40 lines before and a lag of 4, the frame may be that
        // of ticks 36 to the count after.
        const long before = static_cast<long>(program.readLines(0, Milliseconds(0)).size());
        XSync(display, False);
        Capture capture{captureDrawable(display, window), before - lag, 0, -1};
        capture.lastTick = static_cast<long>(program.readLines(0, Milliseconds(0)).size());
        const FrameMatch match = matchFrame(capture.shown, capture.firstTick, capture.lastTick, blank);
        found = match.tick;
        // Only the capture with the fewest mismatches is kept, so the failure below reports the
        // nearest miss over the whole two seconds.
        if (closest.fewest < 0 || match.fewest < closest.fewest) {
            capture.fewest = match.fewest;
            closest = std::move(capture);
        }
        return found >= 0;
    });
    if (found >= 0) {
        return found;
    }
    SCOPED_TRACE("the window never showed the frame of the current tick");
    // Run again on the closest capture only to record the failure and save its mismatch; no tick
    // matched it before, so this returns -1.
    return expectFrameOfTicks(closest.shown, closest.firstTick, closest.lastTick, blank, name);
}

::testing::AssertionResult findProgramWindow(Display* display, Milliseconds timeout, Window& window)
{
    window = waitForViewableWindow(display, windowTitle, timeout);
    if (window == None) {
        return ::testing::AssertionFailure() << "no viewable window titled " << windowTitle;
    }
    const WindowPlacement placement = placementOf(display, window);
    if (placement.width != windowWidth || placement.height != windowHeight) {
        return ::testing::AssertionFailure() << "the window is " << placement.width << " x " << placement.height
                                             << ", not " << windowWidth << " x " << windowHeight;
    }
    return ::testing::AssertionSuccess();
}

void expectTraceFromTheStart(const std::vector<std::string>& lines)
{
    ASSERT_FALSE(lines.empty()) << "no trace lines to check";
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Only one trailing carriage return is dropped, as a program run on Windows ends its
        // lines.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Line index 0 must be tick 1's line; ASSERT stops at the first wrong line.
        ASSERT_EQ(line, expectedTraceLine(static_cast<long>(i) + 1)) << "line " << i + 1;
    }
}

void CycleParts::add(long tick)
{
    // Negative ticks and blank ticks count for neither part; a tick whose place in the cycle is up
    // to approachTicks counts as approaching, a later one as shrinking.
    if (tick >= 0 && tick % ticksPerCycle > lastBlankTick) {
        ++(tick % ticksPerCycle <= approachTicks ? approaching : shrinking);
    }
}

void expectBothPartsOfTheCycle(const CycleParts& parts)
{
    EXPECT_GT(parts.approaching, 2) << "too few frames of squares approaching";
    EXPECT_GT(parts.shrinking, 2) << "too few frames of the shrinking figure";
}

void expectTickPace(const RunningProgram& program, size_t lines, double period)
{
    const auto milliseconds = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const std::vector<Clock::time_point>& arrivals = program.arrivals();
    // Needs lines of at least 1, since at() throws otherwise; with 20 lines and a period of 50 ms,
    // the 20th line must come at least 0.9 × 50 × 19 = 855 ms after the start.
    const double sinceStart = milliseconds(arrivals.at(lines - 1) - program.started());
    ::testing::Test::RecordProperty("lastLineAfterStartMilliseconds", static_cast<int>(sinceStart));
    EXPECT_GE(sinceStart, 0.9 * period * static_cast<double>(lines - 1))
        << "more than one line a tick of " << period << " ms";
    std::vector<double> gaps;
    for (size_t i = 1; i < lines; ++i) {
        gaps.push_back(milliseconds(arrivals[i] - arrivals[i - 1]));
    }
    // After nth_element, gaps[tenth] holds the value at that place in sorted order: with 19 gaps,
    // tenth is 1, the second-smallest gap, which must be at most 75 ms for a 50 ms period.
    const size_t tenth = gaps.size() / 10;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(tenth), gaps.end());
    EXPECT_LE(gaps[tenth], 1.5 * period) << "nearly every line came later than a tick of " << period
                                         << " ms after the last";
}

ProgramBuild thisBuild()
{
    // In ProgramBuild's field order: no launcher words and no words after the build.
    return {"linux", {}, MORVANE_EXECUTABLE, {}, programStartTimeout, WindowClass::Program,
            {x11IconSizes.begin(), x11IconSizes.end()}, Execution::Native};
}

ProgramBuild buildUnderTest()
{
    ProgramBuild build = thisBuild();
    build.label = variable("MORVANE_BUILD_LABEL");
    // With no label the environment names no build, and the program built here is returned afresh.
    if (build.label.empty()) {
        return thisBuild();
    }
    build.launcher = words<std::string>(variable("MORVANE_LAUNCHER"));
    build.build = variable("MORVANE_BUILD");
    // A value such as "$NAME" is read from variable NAME instead.
    if (build.build.rfind('$', 0) == 0) {
        const std::string named = build.build.substr(1);
        build.build = variable(named.c_str());
        EXPECT_NE(build.build, "") << named << " does not name the build to run"
                                              " (scripts/lib/debian.sh's check_installed sets it)";
    }
    build.after = words<std::string>(variable("MORVANE_AFTER_BUILD"));
    // atol gives 0 for an unset or non-numeric value, which the next check turns into a failure.
    build.startTimeout = Milliseconds(std::atol(variable("MORVANE_START_TIMEOUT_MS").c_str()));
    EXPECT_GT(build.startTimeout.count(), 0) << "MORVANE_START_TIMEOUT_MS";
    const std::string windowClass = variable("MORVANE_WINDOW_CLASS");
    EXPECT_TRUE(windowClass == "program" || windowClass == "wine") << "MORVANE_WINDOW_CLASS " << windowClass;
    // Any value other than "wine" falls back to Program, after the failure above is recorded.
    build.windowClass = windowClass == "wine" ? WindowClass::Wine : WindowClass::Program;
    build.windowIconSizes = words<int>(variable("MORVANE_WINDOW_ICON_SIZES"));
    const std::string execution = variable("MORVANE_EXECUTION");
    EXPECT_TRUE(execution == "native" || execution == "emulated") << "MORVANE_EXECUTION " << execution;
    build.execution = execution == "emulated" ? Execution::Emulated : Execution::Native;
    return build;
}

std::vector<std::string> programCommand(const ProgramBuild& build, const std::vector<std::string>& args)
{
    // Launcher words, then the build, the words after it and the arguments: launcher {"wine"} and
    // build "morvane.exe" with no arguments give {"wine", "morvane.exe"}.
    std::vector<std::string> command = build.launcher;
    command.push_back(build.build);
    command.insert(command.end(), build.after.begin(), build.after.end());
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

std::vector<std::string> withoutLeakCheck(const std::vector<std::string>& command)
{
    // Keeps whatever ASAN_OPTIONS the test runs with and adds detect_leaks=0 after it; env runs
    // the command with only that variable changed.
    std::vector<std::string> unchecked{"env", "ASAN_OPTIONS=" + variable("ASAN_OPTIONS") + ":detect_leaks=0"};
    unchecked.insert(unchecked.end(), command.begin(), command.end());
    return unchecked;
}
