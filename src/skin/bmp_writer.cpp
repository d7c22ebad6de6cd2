#include "skin/bmp_writer.h"

#include <algorithm>
#include <cstdint>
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

const uint32_t* Row(const QImage& image, int y) {
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}

// The image's colours in the order they first appear, and each colour's index; false when
// there are more than 256.
bool Palette(const QImage& image, std::vector<uint32_t>& colours,
             std::unordered_map<uint32_t, uint8_t>& index) {
    for (int y = 0; y < image.height(); ++y) {
        const uint32_t* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t c = row[x] & 0xFFFFFF;
            if (index.contains(c)) {
                continue;
            }
            if (colours.size() == kMostPaletteColours) {
                return false;
            }
            index.emplace(c, uint8_t(colours.size()));
            colours.push_back(c);
        }
    }
    return true;
}

} // namespace

bool FitsEightBits(const QImage& image) {
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, uint8_t> index;
    return Palette(image, colours, index);
}

std::string SkinBmpBytes(const QImage& image, int bitsPerPixel) {
    if (bitsPerPixel != 8 && bitsPerPixel != 24) {
        throw std::invalid_argument("a skin bitmap has 8 or 24 bits per pixel");
    }
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, uint8_t> index;
    if (bitsPerPixel == 8 && !Palette(image, colours, index)) {
        throw std::invalid_argument("more than 256 colours for an 8-bit file");
    }
    const size_t width = size_t(std::max(0, image.width()));
    const size_t height = size_t(std::max(0, image.height()));
    const size_t rowBytes = (width * size_t(bitsPerPixel) / 8 + 3) / 4 * 4;
    const size_t paletteBytes = bitsPerPixel == 8 ? colours.size() * 4 : 0;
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
    for (size_t y = height; y-- > 0;) {
        const uint32_t* row = Row(image, int(y));
        const size_t start = out.size();
        for (size_t x = 0; x < width; ++x) {
            const uint32_t c = row[x] & 0xFFFFFF;
            if (bitsPerPixel == 8) {
                out.push_back(char(index.at(c)));
            } else {
                out.push_back(char(c & 0xFF));
                out.push_back(char((c >> 8) & 0xFF));
                out.push_back(char(c >> 16));
            }
        }
        out.append(rowBytes - (out.size() - start), '\0');
    }
    return out;
}
