#pragma once

// The documents that ship with Morvane as a person reads them: the manual
// page as `man` lays it out, a text file as it stands. The checks that try a
// document's statements against the program all read it through here.
#include <map>
#include <string>
#include <vector>

// A paragraph: its lines joined by single spaces, and how far in it starts.
// A change of indentation starts a new paragraph, so that a manual page's
// item is two (the term, then what it means) and an example or a command to
// type is one of its own.
struct Paragraph {
    size_t indent;
    std::string text;
};

// A document's paragraphs by section. A line at the left margin with an
// indented line right under it heads a section (a manual page's OPTIONS, EXIT
// STATUS ...); what comes before the first heading is in the section "".
using Document = std::map<std::string, std::vector<Paragraph>>;

// A manual page (a roff file, *.6 or *.6.in) as `man -l` shows it, one line a
// paragraph; any other file as its text.
Document readDocument(const std::string& path);

// What a text says right after the given words, up to the next space; ""
// where it does not say them.
std::string saidAfter(const std::string& text, const std::string& words);
// The same, with a test failure, naming where the text is from, where it
// no longer says them.
std::string expectSaid(const std::string& text, const std::string& words, const std::string& from);
