// Writes real BMP files from a grid of pixel words, in the layouts that skin tools produce:
// palette depths (also with short palettes), 5-5-5 and 5-6-5 16-bit, 24 and 32 bits (also with
// BITFIELDS and alpha bytes), bottom-up and top-down rows, the OS/2 core header, V4 and V5
// headers, RLE8 and RLE4. Rows are padded to four bytes, so any width works.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

enum class BmpHeaderKind {
    Info, // BITMAPINFOHEADER, 40 bytes
    Core, // OS/2 1.x BITMAPCOREHEADER, 12 bytes: 16-bit sizes, 3-byte palette entries
    V4,   // 108 bytes
    V5,   // 124 bytes
};

struct BmpFormat {
    int bitsPerPixel = 24; // 1, 4, 8, 16, 24 or 32
    BmpHeaderKind header = BmpHeaderKind::Info;
    bool topDown = false;
    // RLE8 for 8 bits, RLE4 for 4 bits.
    bool rle = false;
    // 16 bits: BITFIELDS 5-6-5 instead of the plain 5-5-5. 32 bits: BITFIELDS with `masks32`.
    bool bitfields = false;
    // Red, green and blue masks of a 32-bit BITFIELDS file; each one byte wide.
    std::array<uint32_t, 3> masks32 = {0xFF0000, 0xFF00, 0xFF};
    // The byte of every 32-bit pixel that no colour mask covers.
    uint8_t alpha = 0;
    // The palette of 1, 4 and 8 bits as pixel words, written with exactly this many entries.
    // Empty: the image's colours in the order they first appear (top row first).
    std::vector<uint32_t> palette;
};

// The bytes of a BMP file that holds `image` (pixel words 0xRRGGBB; the top byte is ignored).
// Palette depths look every pixel up in the palette; 16-bit files keep the top bits of each
// channel. Raises std::invalid_argument for what the format cannot hold.
std::string BmpBytes(const QImage& image, const BmpFormat& format = {});

// A BMP file of the given size whose pixel data is `pixelData` verbatim: hand-made RLE
// streams, cut-short rows, indexes beyond the palette.
std::string BmpBytesWithPixelData(int width, int height, const BmpFormat& format,
                                  std::string_view pixelData);

// BmpBytes written to `path`; returns the path.
std::filesystem::path WriteBmp(const std::filesystem::path& path, const QImage& image,
                               const BmpFormat& format = {});
