// A starter skin from the layout description alone: every file of the skin's two lists at the
// size the layout requires, each used rectangle in a flat colour of its own (no two alike in the
// whole skin) and labelled with
// its number where it fits, fuchsia where the game shows nothing, and the colorchip's 16 palette
// cells laid out where the load samples them. Painted over, it becomes a real skin.
#pragma once

#include "authoring/usage.h"
#include "compose/viewer.h"
#include "layout/model.h"
#include "skin/load_pass.h"

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

struct StarterFile {
    // Relative to the skin folder: "a.bmp", "basic_interface/b.bmp".
    std::filesystem::path relative;
    QImage image;
    // 8 where the picture's colours fit a palette, else 24.
    int bitsPerPixel = 8;
    // The BMP file.
    std::string bytes;
};

struct StarterSkin {
    // The layout alone, no file loaded, and a load that names the folders only: what the
    // usage of each file was worked out from.
    Viewer viewer;
    LoadRecord load;
    // One per file written, in load order (list A, then list B).
    std::vector<BitmapUsage> usages;
    std::vector<StarterFile> files;
};

// The starter skin of a layout read whole (ColorChipIndex 0 or more), its windows shown as the
// preset "the usual" shows them. The program's own img
// folder (list C) is not the skin's, and is left out. Raises BitmapSizeError when a file would
// be larger than a bitmap may be.
StarterSkin MakeStarterSkin(const LayoutModel& layout);

// The flat colour of rectangle `number` (1 and up), as a pixel word: distinct for every number,
// unchanged by the colour reduction of skin bitmaps and far from fuchsia in green, so that the
// hand-out report finds no key colour in it.
uint32_t StarterColour(int number);
