// Loads one skin bitmap into its slot of the skin file table: decoded to 32-bit pixel words,
// its colours reduced to 5-6-5 bits and widened back, and checked against the depth and size
// rules.
#pragma once

#include "skin/skin_file.h"

#include <QImage>
#include <cstdint>
#include <filesystem>

// Keeps the top 5 bits of red and blue and the top 6 of green and fills the freed low bits with
// copies of the channel's top bits: 0x808080 becomes 0x848284, fuchsia, white and black stay.
constexpr uint32_t QuantisePixel(uint32_t p) {
    return 0xFF000000u | (p & 0xF8FCF8) | ((p & 0xE000E0) >> 5) | ((p & 0xC000) >> 6);
}

// Quantises every pixel of a Format_RGB32 image in place.
void QuantiseBitmap(QImage& img);

// Deletes the slot's bitmap, stores a new one at once and loads `path` into it. Raises
// BMPFileError when the file cannot be read (the slot keeps an empty bitmap and its Bounds stay
// as they were); else quantises the bitmap, writes Bounds and raises the check code (an int of
// BadDepth and BadSize) when the file is neither 8 nor 24 bits per pixel or differs from the
// expected size (0 in either disables the size rule).
void LoadSkinBitmap(SkinFile& slot, const std::filesystem::path& path, int expectedWidth,
                    int expectedHeight);
