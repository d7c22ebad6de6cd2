/*
 * Flattens the lines into one map whose keys join section and entry number; lookups build the same
 * key.
 */
#include "lang/language_file.h"

#include <string>

LanguageFile ParseLanguageFile(const std::vector<AnsiString>& lines) {
    LanguageFile file;
    AnsiString section = "non";
    int entry = 0;
    for (const AnsiString& line : lines) {
        if (line.empty()) {
            continue;
        }
        if (line[0] == '#') {
            section = line.substr(1);
            // A repeated section counts from 0 again, so its texts overwrite the earlier ones
            // entry by entry.
            entry = 0;
            file.Sections.push_back(section);
            continue;
        }
        file.Table[section + std::to_string(entry)] = line;
        ++entry;
    }
    return file;
}

AnsiString LanguageText(const LanguageFile& file, const AnsiString& section, int entry) {
    const auto it = file.Table.find(section + std::to_string(entry));
    return it == file.Table.end() ? AnsiString() : it->second;
}
