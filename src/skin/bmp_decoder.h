// The BMP decoder, in two stages over a bounded byte span: the header (enough for the depth and
// size rules) and then the pixels. It reads what Windows opens: 1, 2, 4, 8, 16, 24 and 32 bits,
// RLE4 and RLE8 (with delta and early end), BITFIELDS, the OS/2 core and 2.x headers, V4 and V5
// headers, bottom-up and top-down rows, palettes shorter than the depth allows. Every size is
// checked against limits.h before anything is allocated; whatever it cannot read safely it
// refuses with BMPFileError and the reason.
#pragma once

#include "skin/skin_file.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <span>

// What a BMP header says, checked against the span it came from.
struct BmpHeader {
    int32_t Width = 0;
    int32_t Height = 0; // number of rows, always positive
    bool TopDown = false;
    int BitsPerPixel = 0; // as stored in the file
    uint32_t Compression = 0;
    bool CoreHeader = false; // OS/2 1.x: palette entries of three bytes
    uint32_t PaletteOffset = 0;
    uint32_t PaletteEntries = 0; // the entries that the file holds, at most 2^bpp
    uint32_t PixelOffset = 0;
    std::array<uint32_t, 3> Masks{}; // red, green, blue of 16 and 32 bits
};

// Whether the pixels are an RLE8 or RLE4 stream.
bool IsRle(const BmpHeader& header);

// Reads and checks the header. Raises BMPFileError when the bytes are not a BMP this decoder
// reads, when a size or offset lies, or when the picture is larger than the limits.
BmpHeader ReadBmpHeader(std::span<const uint8_t> file);
// The same from the file's start alone and the size of the whole: the start holds at least the
// file's first 138 bytes (its file header and the largest info header), or all of a shorter file.
BmpHeader ReadBmpHeader(std::span<const uint8_t> start, size_t fileBytes);

enum class BmpColours {
    AsStored,
    Quantised, // as QuantisePixel makes them, done while each row is at hand
};

// Decodes the pixels that `header` (read from the same span) describes into a Format_RGB32
// image of pixel words 0xFFRRGGBB, its pixels from `arena` when one is given. Alpha bytes are
// ignored, 16-bit channels are widened by repeating their top bits, pixels that an RLE stream
// leaves out take palette entry 0, and indexes beyond the palette are black. Raises
// std::bad_alloc when memory for the pixels runs short.
QImage DecodeBmpPixels(std::span<const uint8_t> file, const BmpHeader& header,
                       BmpColours colours = BmpColours::AsStored, BitmapArena* arena = nullptr);

// Both stages, colours as stored.
QImage DecodeBmp(std::span<const uint8_t> file);

// The size of the whole file that its file header gives; 0 when the bytes do not begin as a BMP
// file or are too few to tell. A file shorter than that was cut short, or is still being written.
int64_t BmpDeclaredBytes(std::span<const uint8_t> file);
