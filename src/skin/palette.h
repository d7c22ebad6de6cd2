// The colorchip's palette: 16 colours in a grid of 8 x 2 cells of 4 x 4 pixels. The load reads
// each colour at one point of its cell, and the pixel provenance names that point.
#pragma once

#include <cstdint>

constexpr int kPaletteSize = 16;

// A pixel of the colorchip bitmap.
struct ChipPoint {
    int32_t X = 0;
    int32_t Y = 0;

    bool operator==(const ChipPoint&) const = default;
};

// The point of palette cell `index` (0 to 15) that gives its colour.
constexpr ChipPoint PaletteCellCentre(int32_t index) {
    return {(index % 8) * 4 + 2, (index / 8) * 4 + 2};
}
