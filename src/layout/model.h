// The window model that a layout description becomes: windows with their drawing elements,
// text styles, the three file lists, the colorchip index and the eleven layout sets.
#pragma once

#include "base/ansi.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// File codes of the layout description; 0 and above index the skin file table.
constexpr int32_t NONFILE = -1;
constexpr int32_t BUFFEREXPORT = -2;
constexpr int32_t STRING = -3;
constexpr int32_t STRING2 = -4;

// One drawing element.
struct Data {
    int32_t File = NONFILE;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Mode = 0;
    int32_t Arg1 = 0;
    int32_t Arg2 = 0;
    int32_t Arg3 = 0;
    int32_t Arg4 = 0;

    bool operator==(const Data&) const = default;
};

// One interface window.
struct vWindow {
    AnsiString Name;
    std::vector<Data> DataList;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Visible = false;
    // The line of the description (1-based) that made each element, same index as DataList.
    std::vector<int32_t> DataLines;
};

// One text style, made by exactly one text element.
struct StrFontData {
    AnsiString FontName;
    AnsiString Text;
    int32_t Color = 0; // colour value 0x00BBGGRR (STRING elements)
    int32_t ChipX = 0; // colorchip pixel giving the colour (STRING2 elements)
    int32_t ChipY = 0;

    bool operator==(const StrFontData&) const = default;
};

// One entry of a file list: the bitmap's name without folder and ".bmp", and the size it must
// have (0 in either disables the size rule).
struct FileNameSize {
    AnsiString Name;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const FileNameSize&) const = default;
};

// One window's entry in a layout set; a missing entry reads as {0, 0, false}.
struct WindowDataSet {
    int32_t Left = 0;
    int32_t Top = 0;
    bool Visible = false;

    bool operator==(const WindowDataSet&) const = default;
};

using WindowList = std::vector<vWindow>;
using FontList = std::vector<StrFontData>;
using FileLists = std::array<std::vector<FileNameSize>, 3>;
// Layout sets, indexed by the Tag of their Set-menu item: 0..8 the user's sets 1..9,
// 9 the preset "the usual", 10 the preset "fried rice noodles".
using LayoutSet = std::map<AnsiString, WindowDataSet>;
using LayoutSets = std::array<LayoutSet, 11>;
constexpr int kUserSetCount = 9;
constexpr int kPresetUsual = 9;
constexpr int kPresetFried = 10;

// What the reading pass rebuilds, held by the main form for the whole run.
struct LayoutModel {
    WindowList Windows;
    FontList Fonts;
    FileLists FileList;
    // The line of the description (1-based) that made each entry of FileList, same indexes.
    std::array<std::vector<int32_t>, 3> FileLines;
    int32_t ColorChipIndex = -1; // -1: no description has been read successfully
    LayoutSets Sets;
    // The lines of the description last read, as in the file.
    std::vector<AnsiString> Lines;
};

// The three file lists: the skin folder's, its basic_interface folder's and the program's img
// folder's. A file index (a drawing element's File) counts through them in this order.
enum FileListId : size_t { kSkinList = 0, kBasicInterfaceList = 1, kImgList = 2 };
// The lists' letters in reports: A, B and C.
constexpr const char* kFileListLetters[3] = {"A", "B", "C"};

// An entry of the file lists.
struct FileSlot {
    size_t list = 0;
    size_t entry = 0;
};

// The entry a file index names; nothing for a keyword or an index beyond the lists.
std::optional<FileSlot> SlotOfFile(const FileLists& lists, int64_t index);
// The file index of an entry.
int32_t FileIndexOf(const FileLists& lists, FileSlot slot);
// How many entries the lists hold together: the file indexes they name.
size_t FileCount(const FileLists& lists);
