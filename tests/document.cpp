/*
 * Turns a document into paragraphs grouped by section. shownLines gives the lines a person sees: a
 * manual page as man lays it out, any other file as read, without carriage returns. readDocument
 * walks those lines once, keeping the current section and whether the next line may join the last
 * paragraph. saidAfter and expectSaid then pick single words out of the joined text.
 */
#include "document.h"

#include "running_program.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::vector<std::string> shownLines(const std::string& path)
{
    // Any path containing ".6", so both *.6 and *.6.in, is laid out by man rather than read.
    if (path.find(".6") != std::string::npos) {
        // Wide enough that no paragraph wraps, and in UTF-8, as a terminal shows it.
        return runToCompletion({"env", "LC_ALL=C.UTF-8", "MANWIDTH=2000", "man", "--no-hyphenation",
                                "--no-justification", "-l", path},
                               Milliseconds(30000))
            .lines;
    }
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        // Dropping a CRLF file's carriage return lets trailing-space trimming and text comparisons
        // behave as for LF files.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Where a line's text begins; npos for a blank line.
size_t indentOf(const std::string& line)
{
    return line.find_first_not_of(' ');
}

}  // namespace

std::string saidAfter(const std::string& text, const std::string& words)
{
    const size_t at = text.find(words);
    if (at == std::string::npos) {
        return "";
    }
    const size_t from = at + words.size();
    // Where no space or newline follows, npos minus from still reaches the end: in "status 0",
    // after "status " this yields "0".
    return text.substr(from, text.find_first_of(" \n", from) - from);
}

std::string expectSaid(const std::string& text, const std::string& words, const std::string& from)
{
    EXPECT_NE(text.find(words), std::string::npos) << from << " no longer says \"" << words << "\":\n" << text;
    return saidAfter(text, words);
}

Document readDocument(const std::string& path)
{
    const std::vector<std::string> lines = shownLines(path);
    Document document;
    std::string section;
    bool continues = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t indent = indentOf(lines[i]);
        std::string text = lines[i].substr(indent == std::string::npos ? 0 : indent);
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        // A blank line ends the paragraph, so the next line starts a new one even at the same
        // indent.
        if (indent == std::string::npos) {
            continues = false;
        } else if (indent == 0 && i + 1 < lines.size() && indentOf(lines[i + 1]) != std::string::npos &&
                   indentOf(lines[i + 1]) > 0) {
            section = text;
            continues = false;
        } else if (continues && document[section].back().indent == indent) {
            document[section].back().text += " " + text;
        } else {
            document[section].push_back({indent, text});
            continues = true;
        }
    }
    return document;
}
