// Where every pixel of a skin bitmap is used: each rectangle of the file that an element reads,
// in which look and for what, worked out from the window model and what the load found, by the
// drawing rules of draw_mode.h. Nothing is drawn.
#pragma once

#include "base/bitmap.h"
#include "compose/viewer.h"
#include "skin/load_pass.h"

#include <cstdint>
#include <vector>

// What an element reads the pixels for.
enum class UsageReader {
    Image,       // laid straight onto its window (modes 0 and 4)
    Piece,       // a piece of a group gathered in the scratch image (modes 1 to 3, negative)
    PaletteCell, // the cell's pixel that gives a palette colour of a fill (modes 5 to 7)
    ChipPixel,   // the colorchip pixel a fill takes its colour from (modes 8 and 9)
    ChipText,    // the colorchip pixel a text takes its colour from (mode 11)
};

// "image", "piece", "palette-cell", "chip-pixel", "chip-text"; stable.
const char* ReaderName(UsageReader reader);

struct UsedRect {
    // 1 and up, in the order of the list.
    int number = 0;
    // In the file's own coordinates (0,0 = top left), cut to what the window can show.
    Rect rect;
    int window = -1;
    int element = -1;
    // The element's line of setting.txt; 0 when unknown.
    int32_t line = 0;
    // kLookNormal, kLookHover or kLookPressed.
    int look = 0;
    UsageReader reader = UsageReader::Image;
    // The palette index of a palette cell; -1 for the others.
    int paletteIndex = -1;
    // The window is shown in the checked set.
    bool shown = false;
    // Drawn only while the optional images and texts are shown (mode 4, texts).
    bool optional = false;
    // The numbers of the other rectangles that read some of the same pixels.
    std::vector<int> sharedWith;
};

struct BitmapUsage {
    int fileIndex = -1;
    int width = 0;
    int height = 0;
    // The size is the one setting.txt gives (or, where it gives none, as much as the layout
    // reads), not the file's: the file was not read.
    bool sizeFromLayout = false;
    // Window by window in the window list, each window's elements in order, each element's
    // normal look before its hover and pressed looks.
    std::vector<UsedRect> rects;
    // Pixels of the bitmap that no rectangle holds.
    int64_t unusedPixels = 0;
};

// The usage of skin file `fileIndex` (an index into the three file lists) for the loaded
// `viewer`, whose files `load` found. Every element of every window counts, shown or not, in
// every look it has, optional ones included (each says so).
BitmapUsage UsageOfBitmap(const Viewer& viewer, const LoadRecord& load, int fileIndex);

// Whether a rectangle before `used` in `usage` holds exactly its pixels: pictures number and
// colour such a rectangle as that one, and the legend says who else reads it.
bool RepeatsAnEarlierRect(const BitmapUsage& usage, const UsedRect& used);

// For each pixel of the bitmap, row by row, how many rectangles of `usage` hold it.
std::vector<uint16_t> UseCounts(const BitmapUsage& usage);
