// Pixels that the colour reduction of skin bitmaps treats badly, seen from the author's side:
// pixels that are not fuchsia in the file but become fuchsia (and so transparent) once reduced,
// and opaque pixels so close to fuchsia that they show as a magenta fringe.
#pragma once

#include "authoring/finding.h"

#include <QImage>
#include <cstdint>
#include <vector>

// Opaque pixels within this distance of fuchsia in every channel are near the key.
constexpr int kDefaultNearDistance = 32;

enum class KeyClass { None, BecomesKey, NearKey };

// `stored` is a pixel word 0xRRGGBB as the file holds it (the top byte is ignored); a distance
// of 0 finds no near-key pixel.
KeyClass ClassifyKeyPixel(uint32_t stored, int nearDistance);

struct KeyPixelScan {
    PixelSet becomesKey;
    PixelSet nearKey;
};

// Both rules over every pixel of a bitmap decoded with its colours as stored.
KeyPixelScan ScanKeyPixels(const QImage& asStored, int nearDistance);

// Every pixel of one class, row by row from the top (for marking them in the view).
std::vector<Point> KeyPixelPoints(const QImage& asStored, KeyClass wanted, int nearDistance);
