// Files beside the executable, and paths of skins made on Windows.
#pragma once

#include "base/ansi.h"

#include <QString>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder of the running executable.
std::filesystem::path ExecutableDir();

// The names of one folder, ready to be asked which of them Windows opens for a name. Skins are
// made on Windows: file names there ignore letter case, full-width and other non-ASCII letters
// included, and a skin unpacked here from a zip made on Japanese Windows keeps its names as
// Shift-JIS bytes.
class NameIndex {
public:
    // How a name was found.
    enum class Match {
        Exact,  // the name in UTF-8, or its own Shift-JIS bytes
        Folded, // only through another letter case
    };
    struct Found {
        std::string name; // as the folder holds it
        Match match;
    };

    NameIndex() = default;
    // `names` are the folder's entries as stored, in any order.
    explicit NameIndex(const std::vector<std::string>& names);

    // The entry that `name` (Shift-JIS bytes, as the program's texts are) opens. Tried in this
    // order: the name in UTF-8, the name's own bytes, then every entry whose name, read as UTF-8
    // or as Shift-JIS, equals the name after Unicode case folding; of several such entries the
    // one with the fewest characters in another case wins, then the first in byte order, never
    // the first listed. Nothing when none matches.
    std::optional<Found> Find(const AnsiString& name) const;

private:
    std::vector<std::string> names_; // in byte order
    // Each reading of each name, case-folded, to the names that read so.
    std::multimap<QString, std::pair<QString, size_t>> folded_;
};

// The texts a name on disk may stand for: its UTF-8 reading where the bytes are UTF-8, its
// Shift-JIS reading where they are Shift-JIS (both, for the few byte names that are both).
std::vector<QString> NameReadings(const std::string& bytes);

// The file of `dir` that `name` (Shift-JIS bytes, as the program's texts are) opens on Windows,
// where skins are made: file names there ignore letter case, full-width and other non-ASCII
// letters included, and a skin unpacked here from a zip made on Japanese Windows keeps its names
// as Shift-JIS bytes. Tried in this order: the name in UTF-8, the name's own bytes, then every
// entry whose name, read as UTF-8 or as Shift-JIS, equals the name after Unicode case folding;
// of several such entries the one with the fewest characters in another case wins, then the
// first in byte order, never the first listed. Without a match the name in UTF-8 is returned.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& dir, const AnsiString& name);

// Whether a name (bytes) ends in ".bmp" in any letter case.
bool EndsWithBmp(std::string_view name);

// The text behind the last "/" of a native path ("" for a path ending in "/").
std::string LastComponent(const std::string& path);

// What lies at a path now, to tell later whether it changed: whether anything is there, a folder
// or not, which file it is, its size and when it was last written (following links).
struct PathStamp {
    bool exists = false;
    bool folder = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;

    bool operator==(const PathStamp&) const = default;
};
PathStamp StampOf(const std::filesystem::path& path);
