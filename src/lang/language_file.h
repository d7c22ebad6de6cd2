// language.txt: sections of texts that replace the built-in Japanese captions and messages.
#pragma once

#include "base/ansi.h"

#include <map>
#include <vector>

// The number of texts a language replaces.
constexpr int kLanguageEntries = 51;

struct LanguageFile {
    // Section names in file order, repeats included: one menu item each.
    std::vector<AnsiString> Sections;
    // Section name directly followed by the decimal entry number -> text. Keys of different
    // sections can collide ("A1" entry 2 and "A" entry 12); the later line wins.
    std::map<AnsiString, AnsiString> Table;
};

// Reads the lines of a language file: "#" starts a section named by the rest of the line;
// every other non-empty line is the next entry's text, untrimmed; empty lines are skipped and
// not counted; lines before the first section belong to the section "non".
LanguageFile ParseLanguageFile(const std::vector<AnsiString>& lines);

// The text of entry `entry` of `section`; empty when the file lacks it.
AnsiString LanguageText(const LanguageFile& file, const AnsiString& section, int entry);
