// morvane(6) as a person reads it (`man -l`), each of its statements that
// the program can show tried on the program built here: what it does (its
// NAME and DESCRIPTION, the words the package, the menu, software centres,
// the page and README-Windows.txt share), what it opens, its options as the
// page writes them, what ends it and with which status, what it reads from
// its environment, its examples as typed, its sample of the trace. What it
// says that no check can try, docs/promises.md lists.
#include <gtest/gtest.h>

#include "animation.h"
#include "display_environment.h"
#include "document.h"
#include "frame_window.h"
#include "glut_headers.h"
#include "program_checks.h"
#include "running_program.h"
#include "scene.h"
#include "window.h"
#include "x_window.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <numeric>
#include <regex>
#include <sstream>
#include <thread>

namespace {

const auto* const display = ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

const Document& manualPage()
{
    static const Document page = readDocument(MORVANE_MANUAL_PAGE);
    return page;
}

// A section's text, its paragraphs joined.
std::string sectionText(const std::string& name)
{
    std::string text;
    for (const Paragraph& paragraph : manualPage().count(name) ? manualPage().at(name) : std::vector<Paragraph>{}) {
        text += paragraph.text + "\n";
    }
    return text;
}

// A section's items: each paragraph followed by one indented further (a
// term and what it means, or what an example does and the example).
std::vector<std::pair<std::string, std::string>> items(const std::string& name)
{
    std::vector<std::pair<std::string, std::string>> found;
    const std::vector<Paragraph>& paragraphs = manualPage().at(name);
    for (size_t i = 0; i + 1 < paragraphs.size(); ++i) {
        if (paragraphs[i + 1].indent > paragraphs[i].indent) {
            found.emplace_back(paragraphs[i].text, paragraphs[i + 1].text);
        }
    }
    EXPECT_FALSE(found.empty()) << "morvane(6)'s " << name << " has no items";
    return found;
}

// What the page says right after the given words in a section.
std::string said(const std::string& section, const std::string& words)
{
    return expectSaid(sectionText(section), words, "morvane(6)'s " + section);
}

// The window the page's DESCRIPTION promises: its title and size.
struct Promised {
    std::string title;
    int size;
};
Promised promisedWindow()
{
    const std::string title = said("DESCRIPTION", "window titled “");
    return {title.substr(0, title.find("”")), std::atoi(said("DESCRIPTION", "It opens one ").c_str())};
}

// Waits for the promised window of a program started as the page says, and
// checks its size and, where given, its place.
Window expectPromisedWindow(XConnection& x, const std::string& place = "")
{
    const Promised promised = promisedWindow();
    const Window window = waitForViewableWindow(x.get(), promised.title, Milliseconds(10000));
    EXPECT_NE(window, None) << "no window titled " << promised.title;
    if (window != None) {
        const WindowPlacement at = placementOf(x.get(), window);
        EXPECT_EQ(std::make_pair(at.width, at.height), std::make_pair(promised.size, promised.size));
        if (!place.empty()) {
            EXPECT_EQ(std::to_string(at.x) + "," + std::to_string(at.y), place);
        }
    }
    return window;
}

// Closes the window as a person does, and returns how the program ended.
std::optional<int> closeWindow(XConnection& x, Window window, RunningProgram& program)
{
    EXPECT_TRUE(window != None && askToClose(x.get(), window));
    return program.waitForExit(Milliseconds(5000));
}

// What a person types for each option as the page writes it: the value for
// its placeholder ("DISPLAY" for the test display, which the environment
// then does not name). An option the page names that is not here fails.
const std::map<std::string, std::string> optionValues = {
    {"-display display", "DISPLAY"},
    {"-geometry WxH+X+Y", "300x200+50+60"},
};

TEST(ManualPage, EachOptionAsWrittenDoesWhatItSays)
{
    for (const auto& [term, meaning] : items("OPTIONS")) {
        SCOPED_TRACE(term);
        ASSERT_EQ(optionValues.count(term), 1u) << "morvane(6) names " << term << ", which no check gives the program";
        std::string value = optionValues.at(term);
        const bool namesDisplay = value == "DISPLAY";
        if (namesDisplay) {
            value = testDisplay();
        }
        RunningProgram program({MORVANE_EXECUTABLE, term.substr(0, term.find(' ')), value},
                               namesDisplay ? "" : testDisplay());
        XConnection x(testDisplay());
        std::string place = saidAfter(meaning, " at ");
        while (!place.empty() && !std::isdigit(static_cast<unsigned char>(place.back()))) {
            place.pop_back();
        }
        const Window window = expectPromisedWindow(x, place);
        EXPECT_TRUE(closeWindow(x, window, program).has_value());
    }
}

TEST(ManualPage, EndsAsItsExitStatusSays)
{
    const int onClose = std::atoi(said("EXIT STATUS", "window is closed, and then ends with status ").c_str());
    RunningProgram program(withoutLeakCheck({MORVANE_EXECUTABLE}), testDisplay());
    XConnection x(testDisplay());
    const Window window = expectPromisedWindow(x);
    ASSERT_GE(program.readLines(3, Milliseconds(5000)).size(), 3u);
    const std::optional<int> closed = closeWindow(x, window, program);
    ASSERT_TRUE(closed.has_value()) << "still running after its window was closed";
    EXPECT_TRUE(WIFEXITED(*closed) && WEXITSTATUS(*closed) == onClose)
        << "status " << *closed << " (a wait status), where morvane(6) says it ends with " << onClose;

    const int notOpened = std::atoi(said("EXIT STATUS", "a status other than ").c_str());
    RunningProgram unreachable({MORVANE_EXECUTABLE}, ":4095");
    const std::optional<int> failed = unreachable.waitForExit(Milliseconds(5000));
    ASSERT_TRUE(failed.has_value()) << "still running without a reachable display";
    EXPECT_TRUE(WIFEXITED(*failed) && WEXITSTATUS(*failed) != notOpened) << "status " << *failed;
}

// Each variable the page names, set to the test display with no other
// display named anywhere, opens the window there.
TEST(ManualPage, ReadsTheEnvironmentItNames)
{
    for (const auto& [variable, meaning] : items("ENVIRONMENT")) {
        SCOPED_TRACE(variable);
        RunningProgram program({"env", variable + "=" + testDisplay(), MORVANE_EXECUTABLE}, "");
        XConnection x(testDisplay());
        EXPECT_TRUE(closeWindow(x, expectPromisedWindow(x), program).has_value());
    }
}

// Each example typed at a shell, with the program on its PATH and any
// display it names taken for the test display: the window opens, what it
// prints is the trace from its start (as many lines as `head -n` lets
// through), and the window animates on after.
TEST(ManualPage, ExamplesDoWhatTheySay)
{
    const std::string path = std::filesystem::path(MORVANE_EXECUTABLE).parent_path().string() + ":" + getenv("PATH");
    for (const auto& [purpose, typed] : items("EXAMPLES")) {
        SCOPED_TRACE(purpose + " " + typed);
        // A display named as :N is the test display.
        std::string command = typed;
        const size_t display = command.find(" :");
        if (display != std::string::npos) {
            command.replace(display + 1, command.find_first_not_of("0123456789", display + 2) - display - 1,
                            testDisplay());
        }
        RunningProgram shell({"env", "PATH=" + path, "sh", "-c", command}, testDisplay());
        XConnection x(testDisplay());
        const Window window = expectPromisedWindow(x);
        const std::string head = saidAfter(typed, "| head -n ");
        const bool cut = !head.empty();
        const size_t lines = cut ? std::stoul(head) : 20;
        shell.readLines(lines, Milliseconds(30000));
        if (cut) {
            shell.readLines(lines + 1, Milliseconds(500));
        }
        expectTraceFromTheStart(shell.lines());
        EXPECT_EQ(cut ? shell.lines().size() : std::min(shell.lines().size(), lines), lines);
        const Image before = captureDrawable(x.get(), window);
        std::this_thread::sleep_for(Milliseconds(300));
        EXPECT_NE(before.rgb, captureDrawable(x.get(), window).rgb) << "the window stopped changing";
        EXPECT_TRUE(closeWindow(x, window, shell).has_value());
    }
}

// The squares the program draws for a state, each as its corners in the
// window from its centre: its drawing code in GL's feedback mode, the view
// widened four times so that no square is cut. Mesa gives a square as two
// triangles on a diagonal, the first beginning with its first side.
using Square = std::vector<std::complex<double>>;
std::vector<Square> squaresDrawn(const AnimationState& state)
{
    std::vector<GLfloat> feedback(4096);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_2D, feedback.data());
    glMatrixMode(GL_PROJECTION);
    glScalef(0.25f, 0.25f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glRenderMode(GL_FEEDBACK);
    drawFrame(state);
    const GLint size = glRenderMode(GL_RENDER);
    reshapeView(windowWidth, windowHeight);
    std::vector<Square> squares;
    for (GLint at = 0; at + 1 < size; at += 2 + 2 * static_cast<GLint>(feedback[at + 1])) {
        if (squares.empty() || squares.back().size() != 3) {
            squares.emplace_back();
        }
        for (GLint corner = at + 2; corner < at + 2 + 2 * feedback[at + 1]; corner += 2) {
            squares.back().emplace_back(feedback[corner] - windowWidth / 2.0,
                                        feedback[corner + 1] - windowHeight / 2.0);
        }
    }
    return squares;
}

// Directions counter-clockwise from the right; a square's own turn, from its
// first side; its centre, the mean of its corners (a diagonal's counted as
// often as the others).
double degrees(std::complex<double> direction)
{
    return std::fmod(std::arg(direction) * 180.0 / M_PI + 360.0, 360.0);
}
long turnOf(const Square& square)
{
    return std::lround(std::fmod(degrees(square.at(1) - square.at(0)) + 270.0, 90.0)) % 90;
}
std::complex<double> centreOf(const Square& square)
{
    return std::accumulate(square.begin(), square.end(), std::complex<double>()) / double(square.size());
}

// NAME and DESCRIPTION as people read them, against what the program draws
// tick by tick: how many squares, their own turns, what they do (the first
// one's motions), which way and how far a cycle turns them, how many ticks
// it takes, and the tick's period.
TEST(ManualPage, SaysWhatTheProgramDraws)
{
    openProgramWindow();
    keepTestDisplayUntilExit();
    std::vector<std::vector<Square>> frames;
    for (AnimationState state = initialAnimationState; frames.size() <= 2 * ticksPerCycle; advanceAnimation(state)) {
        frames.push_back(squaresDrawn(state));
    }
    std::map<std::string, bool> does;
    size_t cycle = 0;
    long spin = 0;
    for (size_t tick = 1; tick < frames.size(); ++tick) {
        const Square &before = frames[tick - 1].at(0), &now = frames[tick].at(0);
        const double side = std::abs(now[1] - now[0]) - std::abs(before[1] - before[0]);
        does["slide in"] |= std::abs(centreOf(now)) < std::abs(centreOf(before)) - 1.0 && side > -1.0;
        does["merge"] |= std::abs(centreOf(frames[tick].at(1)) - centreOf(now)) < 1.0;
        does["shrink"] |= side < -1.0;
        does["spin"] |= turnOf(now) != turnOf(before);
        spin = spin != 0 ? spin : std::lround(std::remainder(turnOf(now) - turnOf(before), 90.0));
        cycle = cycle > 0 || std::abs(std::abs(centreOf(now)) - std::abs(centreOf(frames[0][0]))) > 0.5 ? cycle : tick;
    }
    const auto number = [](std::string word) {
        const std::vector<std::string> words{"no", "one", "two", "three", "four", "five", "six", "seven", "eight"};
        word[0] = static_cast<char>(std::tolower(word[0]));
        return static_cast<size_t>(std::find(words.begin(), words.end(), word) - words.begin());
    };
    std::smatch said;
    const std::string name = sectionText("NAME");
    ASSERT_TRUE(std::regex_search(name, said, std::regex("(\\w+) squares that (.*)\n"))) << name;
    EXPECT_EQ(number(said[1]), frames[1].size()) << name;
    const std::string motions = std::regex_replace(said[2].str(), std::regex(",? and |, "), ",") + ",";
    for (size_t at = 0, end; (end = motions.find(',', at)) != std::string::npos; at = end + 1) {
        EXPECT_TRUE(does[motions.substr(at, end - at)]) << name << "the program does not do that";
    }

    std::string turns;
    for (const Square& square : frames[1]) {
        turns += ", " + std::to_string(turnOf(square));
    }
    const std::string description = sectionText("DESCRIPTION");
    ASSERT_TRUE(std::regex_search(description, said, std::regex("(\\w+) black squares, each turned by its own angle "
        "\\(([^)]*) degrees\\), slide in.* spin (\\S+) .*turned (\\d+) "
        "degrees further.*One cycle takes (\\d+) ticks of (\\d+) ms"))) << description;
    EXPECT_EQ(number(said[1]), frames[1].size()) << "squares";
    EXPECT_EQ(std::regex_replace(", " + said[2].str(), std::regex(" and "), ", "), turns) << "their own turns";
    EXPECT_EQ(said[3], std::string(spin > 0 ? "counter-clockwise" : "clockwise")) << spin << " degrees a tick";
    const double turned = degrees(centreOf(frames[cycle][0])) - degrees(centreOf(frames[0][0]));
    EXPECT_EQ(std::stol(said[4]), std::lround(std::fmod(turned + 360.0, 360.0))) << "a cycle's turn";
    EXPECT_EQ(std::stoul(said[5]), cycle) << "ticks a cycle";
    EXPECT_EQ(std::stoi(said[6]), tickPeriodMilliseconds) << "a tick, in ms";
}

// The sample of the trace in OUTPUT is the trace's own lines, in order,
// "..." standing for any lines between.
TEST(ManualPage, ItsSampleOfTheTraceIsTheTrace)
{
    std::vector<std::string> sample;
    for (const Paragraph& paragraph : manualPage().at("OUTPUT")) {
        if (paragraph.indent > manualPage().at("OUTPUT").front().indent) {
            std::istringstream words(paragraph.text);
            sample.insert(sample.end(), std::istream_iterator<std::string>(words), {});
        }
    }
    ASSERT_GT(sample.size(), 3u) << "morvane(6) shows no trace";
    RunningProgram program({MORVANE_EXECUTABLE}, testDisplay());
    const std::vector<std::string>& trace = program.readLines(40, Milliseconds(20000));
    ASSERT_GE(trace.size(), 40u);
    expectTraceFromTheStart(trace);
    size_t at = 0;
    bool gap = false;
    for (const std::string& line : sample) {
        if (line == "...") {
            gap = true;
            continue;
        }
        while (gap && at < trace.size() && trace[at] != line) {
            ++at;
        }
        ASSERT_LT(at, trace.size()) << "the trace has no " << line << " where morvane(6) shows it";
        EXPECT_EQ(trace[at], line) << "line " << at + 1;
        ++at;
        gap = false;
    }
}

}  // namespace
