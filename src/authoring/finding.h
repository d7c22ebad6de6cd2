// One problem of a skin that the hand-out report tells its author about, with the details of
// its kind.
#pragma once

#include "base/read_fault.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

enum class FindingKind {
    Unreadable,    // the file is there but cannot be read as a bitmap
    Missing,       // no such file in the folder
    Depth,         // neither 8 nor 24 bits per pixel
    Size,          // not the size that the layout description expects
    BecomesKey,    // pixels that the colour reduction turns into fuchsia
    NearKey,       // opaque pixels close to fuchsia: a magenta fringe
    Unused,        // a BMP of the skin that no file line of its folder's list names
    CaseOnly,      // found only through another letter case
    CaseDuplicate, // names in one folder that differ only in letter case
    SameName,      // names in one folder whose bytes differ but read the same once decoded
    Litter,        // files that file managers and zip tools leave behind
    Img,           // a file of the program's img folder that cannot be opened
    Layout,        // the load stopped
    // Of a skin in a package:
    UnsafeName, // a name that unpacks outside the folder it is unpacked in; never used
    Collision,  // entries that unpack onto the same file on Windows
    Encoding,   // a name neither flagged UTF-8 nor valid Shift-JIS: it unpacks garbled
    CutShort,   // a zip whose end record or central directory is missing or damaged
};

// The kind's name in the report's text and JSON ("becomes-key"); stable.
std::string_view KindName(FindingKind kind);

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const Point&) const = default;
};

// Pixels of one file that a rule picked, in the file's own coordinates (0,0 = top left).
struct PixelSet {
    int64_t count = 0;
    // Bounding box: left, top and the exclusive right and bottom.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // The first few, row by row from the top.
    std::vector<Point> first;

    static constexpr size_t kFirstShown = 5;
    void Add(int32_t x, int32_t y);
};

struct Finding {
    FindingKind kind = FindingKind::Layout;
    // The file as found on disk, relative to the skin folder ("basic_interface/a.bmp"; files of
    // the program's img folder as "img/a.bmp"); empty for a finding about no file.
    std::optional<QString> file;
    // The same as the bytes on disk (the folder's and the file's name), which `file` shows
    // decoded; empty for a finding about no file.
    std::string fileBytes;
    // The line of setting.txt that names the file, or the bad line of a stopped load; 0: none.
    int32_t line = 0;
    // The entry of the skin file table (the load order) the finding is about; -1: none.
    int32_t fileIndex = -1;

    // unreadable, img, layout, unsafe-name, encoding, cut-short: what went wrong; layout, img: the
    // message the viewer shows.
    QString reason;
    // unsafe-name, encoding: the reason as a code, for texts in other languages.
    enum class NameFault { None, Absolute, DriveLetter, ClimbsOut, NotUtf8, NotShiftJis };
    NameFault nameFault = NameFault::None;
    // unreadable, img, layout, cut-short: the reason as a code, for texts in other languages.
    ReadFault readFault = {};
    QString message;
    // depth
    int32_t bitsPerPixel = 0;
    // size
    int32_t expectedWidth = 0, expectedHeight = 0, width = 0, height = 0;
    // becomes-key, near-key
    PixelSet pixels;
    // unused: the list whose folder holds the file ("A" or "B")
    QString list;
    // case-only: the name as setting.txt gives it; case-duplicate, same-name, collision: the
    // other names.
    std::vector<QString> names;
};
