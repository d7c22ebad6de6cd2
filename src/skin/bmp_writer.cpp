/*
 * Builds a BMP file in memory from an image of 32-bit pixel words, and tells whether its colours
 * fit a palette of 256. Both use the same palette scan, which gives up at the 257th colour. At 8
 * bits the scan runs before anything is written, because the palette's length decides where the
 * pixels start; the pixel loop then looks each colour up again. At 24 bits the palette stays
 * empty.
 */
#include "skin/bmp_writer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kMostPaletteColours = 256;

void Put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The image must have 32 bits per pixel, since its scan line is read as whole words.
const uint32_t* Row(const QImage& image, int y) {
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}

// Looks colours up in a palette; a run of one colour, as flat pictures are made of, costs one
// look-up.
class PaletteIndex {
public:
    // The colour's index, added at the end when new; nothing when the palette is full.
    std::optional<uint8_t> Find(uint32_t colour) {
        // Before the first colour, last_ is 0, which is also black; the empty check keeps a black
        // first pixel from skipping its insertion.
        if (colour == last_ && !colours.empty()) {
            return lastIndex_;
        }
        auto it = index_.find(colour);
        if (it == index_.end()) {
            if (colours.size() == kMostPaletteColours) {
                return std::nullopt;
            }
            // At most 255 here, as a full palette has returned above, so the index fits a byte.
            it = index_.emplace(colour, uint8_t(colours.size())).first;
            colours.push_back(colour);
        }
        last_ = colour;
        lastIndex_ = it->second;
        return lastIndex_;
    }

    std::vector<uint32_t> colours;

private:
    std::unordered_map<uint32_t, uint8_t> index_;
    uint32_t last_ = 0;
    uint8_t lastIndex_ = 0;
};

// The image's colours in the order they first appear; false when there are more than 256.
bool Palette(const QImage& image, PaletteIndex& palette) {
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uint32_t* row = Row(image, y);
        for (int x = 0; x < width; ++x) {
            // Without the mask, pixels differing only in the top byte would take separate entries.
            if (!palette.Find(row[x] & 0xFFFFFF)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool FitsEightBits(const QImage& image) {
    PaletteIndex palette;
    return Palette(image, palette);
}

std::string SkinBmpBytes(const QImage& image, int bitsPerPixel) {
    if (bitsPerPixel != 8 && bitsPerPixel != 24) {
        throw std::invalid_argument("a skin bitmap has 8 or 24 bits per pixel");
    }
    PaletteIndex palette;
    if (bitsPerPixel == 8 && !Palette(image, palette)) {
        throw std::invalid_argument("more than 256 colours for an 8-bit file");
    }
    const size_t width = size_t(std::max(0, image.width()));
    const size_t height = size_t(std::max(0, image.height()));
    // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 9 bytes, stored as 12.
    const size_t rowBytes = (width * size_t(bitsPerPixel) / 8 + 3) / 4 * 4;
    const std::vector<uint32_t>& colours = palette.colours;
    const size_t paletteBytes = colours.size() * 4;
    const size_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes;
    const size_t fileBytes = pixelOffset + rowBytes * height;

    std::string out;
    out.reserve(fileBytes);
    out += "BM";
    Put32(out, uint32_t(fileBytes));
    Put32(out, 0);
    Put32(out, uint32_t(pixelOffset));
    Put32(out, kInfoHeaderBytes);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, uint32_t(bitsPerPixel));
    Put32(out, 0); // no compression
    Put32(out, uint32_t(rowBytes * height));
    Put32(out, 3780); // 96 dots per inch
    Put32(out, 3780);
    Put32(out, uint32_t(colours.size()));
    Put32(out, 0);
    for (const uint32_t c : colours) {
        Put32(out, c); // blue, green, red, then a zero byte
    }
    const size_t pixelStart = out.size();
    // The zero fill also supplies the row padding, which the loop below never writes.
    out.resize(fileBytes, '\0');
    // The image's last row goes first in the file: with height 3, y = 2 lands at pixelStart.
    for (size_t y = height; y-- > 0;) {
        const uint32_t* row = Row(image, int(y));
        char* to = out.data() + pixelStart + (height - 1 - y) * rowBytes;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t c = row[x] & 0xFFFFFF;
            // Find cannot come back empty here: the scan above has already entered every colour
            // under the same mask.
            if (bitsPerPixel == 8) {
                *to++ = char(*palette.Find(c));
            } else {
                *to++ = char(c & 0xFF);
                *to++ = char((c >> 8) & 0xFF);
                *to++ = char(c >> 16);
            }
        }
    }
    return out;
}
