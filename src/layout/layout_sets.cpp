#include "layout/layout_sets.h"

#include "io/ini_file.h"
#include "io/text_file.h"
#include "layout/text.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace {

// The text before the first `sep`, which must be there; `rest` keeps what follows it.
std::string_view CutBefore(std::string_view& rest, char sep) {
    const size_t at = rest.find(sep);
    if (at == std::string_view::npos) {
        throw LayoutValueError("a separator is missing", {});
    }
    const std::string_view part = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return part;
}

void ReadSetSections(const std::vector<AnsiString>& lines, LayoutSets& sets) {
    int64_t current = -1;
    for (const AnsiString& raw : lines) {
        std::string_view line = StripCommentView(raw);
        if (line.empty()) {
            continue;
        }
        if (line.starts_with("[Set")) {
            line.remove_prefix(4);
            current = int64_t(ParseInt(CutBefore(line, ']'))) - 1;
        } else if (line.starts_with('[')) {
            current = -1;
        } else if (current >= 0 && current < kUserSetCount && line.find('=') != line.npos) {
            const AnsiString key(CutBefore(line, '='));
            LayoutSet& set = sets[size_t(current)];
            // Each value is stored as soon as it is read, so a later bad value keeps the
            // earlier ones of the same entry.
            const int32_t left = ParseInt(CutBefore(line, ','));
            set[key].Left = left;
            const int32_t top = ParseInt(CutBefore(line, ','));
            set[key].Top = top;
            const bool visible = ParseInt(line) != 0;
            set[key].Visible = visible;
        }
    }
}

} // namespace

void ReadLayoutSets(const std::filesystem::path& settingsFile, LayoutSets& sets) {
    try {
        std::vector<AnsiString> lines = ReadLines(settingsFile);
        DropUtf8Mark(lines);
        ReadSetSections(lines, sets);
    } catch (const std::exception&) {
        // A missing file or a malformed line ends the reading; what was stored stays.
    }
}

void SaveLayoutSet(const std::filesystem::path& settingsFile, int set, const WindowList& windows) {
    IniFile ini(settingsFile);
    const std::string section = "Set" + std::to_string(set + 1);
    for (const vWindow& w : windows) {
        ini.WriteString(section, w.Name,
                        std::to_string(w.Left) + "," + std::to_string(w.Top) + "," +
                            (w.Visible ? "1" : "0"));
    }
    ini.Commit();
}
