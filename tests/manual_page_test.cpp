// morvane(6) as a person reads it (`man -l`), each of its statements that
// the program can show tried on the program built here: what it opens, its
// options as the page writes them, what ends it and with which status, what
// it reads from its environment, its examples as typed, its sample of the
// trace. What it says that no check can try, docs/promises.md lists.
#include <gtest/gtest.h>

#include "display_environment.h"
#include "document.h"
#include "program_checks.h"
#include "running_program.h"
#include "x_window.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// The sample of the trace in OUTPUT is the trace's own lines, in order,
// "..." standing for any lines between.
TEST(ManualPage, ItsSampleOfTheTraceIsTheTrace)
{
    std::vector<std::string> sample;
    for (const Paragraph& paragraph : manualPage().at("OUTPUT")) {
        if (paragraph.indent > manualPage().at("OUTPUT").front().indent) {
            std::istringstream words(paragraph.text);
            for (std::string word; words >> word;) {
                sample.push_back(word);
            }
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
