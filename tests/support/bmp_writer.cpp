/*
 * Serialises a QImage into the bytes of a BMP file, in memory first and on disk only in WriteBmp.
 * BmpBytes checks the format, brings the image to 32-bit pixels, settles the palette, encodes the
 * rows and hands them to Assemble, which puts headers, masks and palette in front.
 * BmpBytesWithPixelData shares the check and Assemble but skips the encoding, so malformed pixel
 * data can sit behind consistent headers. The encoding helpers rely on Check having run: they do
 * not reject a bad depth themselves.
 */
#include "support/bmp_writer.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <stdexcept>

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

// Shifting bytes out keeps the stored order little-endian on any host: 0x1234 becomes 34 12. Bits
// above the low 16 are dropped.
void Put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Reads the row as 32-bit words, so the image must already be in a 32-bit format; BmpBytes
// converts it before any helper runs. The mask drops the top byte, so colours compare equal
// whatever it holds.
uint32_t PixelWord(const QImage& image, int x, int y) {
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x] & 0xFFFFFF;
}

bool IsPaletteDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8;
}

// Assemble calls this for every depth but writes the mask values only with `bitfields`, which
// Check limits to 16 and 32 bits.
std::array<uint32_t, 3> ColourMasks(const BmpFormat& f) {
    if (f.bitsPerPixel == 16) {
        return f.bitfields ? std::array<uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                           : std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F};
    }
    return f.masks32;
}

void Check(const BmpFormat& f) {
    const int bpp = f.bitsPerPixel;
    if (!IsPaletteDepth(bpp) && bpp != 16 && bpp != 24 && bpp != 32) {
        throw std::invalid_argument("no BMP depth of " + std::to_string(bpp) + " bits");
    }
    if (f.rle && bpp != 4 && bpp != 8) {
        throw std::invalid_argument("RLE needs 4 or 8 bits");
    }
    if (f.rle && f.topDown) {
        throw std::invalid_argument("RLE files are bottom-up");
    }
    // Core headers have no compression field and store the height in 16 bits without a sign, so
    // neither RLE nor the negative height of top-down rows can be expressed.
    if (f.header == BmpHeaderKind::Core && (f.topDown || f.rle || bpp == 16 || bpp == 32)) {
        throw std::invalid_argument("the OS/2 core header holds only plain 1, 4, 8 or 24 bits");
    }
    if (f.bitfields && bpp != 16 && bpp != 32) {
        throw std::invalid_argument("BITFIELDS needs 16 or 32 bits");
    }
    if (!IsPaletteDepth(bpp) && !f.palette.empty()) {
        throw std::invalid_argument("a palette is written only for 1, 4 and 8 bits");
    }
    // The non-palette depths have an empty palette by now, and the cap at 8 keeps the shift below
    // 32. A 4-bit file may have up to 16 entries.
    if (f.palette.size() > (1u << std::min(bpp, 8))) {
        throw std::invalid_argument("the palette is longer than the depth allows");
    }
}

uint32_t HeaderSize(BmpHeaderKind kind) {
    switch (kind) {
    case BmpHeaderKind::Core:
        return 12;
    case BmpHeaderKind::V4:
        return 108;
    case BmpHeaderKind::V5:
        return 124;
    case BmpHeaderKind::Info:
        break;
    }
    return 40;
}

// Run-length encodes one row of indexes: runs of two or more as encoded runs, other stretches
// of three or more as absolute runs (padded to whole 16-bit words), single pixels as runs of 1.
void EncodeRleRow(std::string& out, const std::vector<uint8_t>& row, int bpp) {
    const size_t n = row.size();
    // Length of the run of equal indexes starting at i, capped at 255 because the count is stored
    // in one byte.
    auto runAt = [&](size_t i) {
        size_t r = 1;
        while (i + r < n && r < 255 && row[i + r] == row[i]) {
            ++r;
        }
        return r;
    };
    // In RLE4 the index byte holds two alternating pixels, so the same index goes into both
    // halves: index 5 gives 0x55.
    auto encoded = [&](size_t count, uint8_t index) {
        out.push_back(char(count));
        out.push_back(char(bpp == 8 ? index : (index << 4) | index));
    };
    size_t i = 0;
    while (i < n) {
        const size_t run = runAt(i);
        if (run >= 2) {
            encoded(run, row[i]);
            i += run;
            continue;
        }
        size_t literal = 1;
        // The stretch stops where a run of two or more begins, which the next round stores as an
        // encoded run. For RLE8 the row 5 5 5 1 2 3 becomes 03 05, then 00 03 01 02 03 and a
        // padding 00.
        while (i + literal < n && literal < 255 && runAt(i + literal) < 2) {
            ++literal;
        }
        // A zero byte followed by 0, 1 or 2 is an escape code (end of line, end of bitmap, move),
        // so absolute runs cannot be shorter than three.
        if (literal < 3) {
            for (size_t k = 0; k < literal; ++k) {
                encoded(1, row[i + k]);
            }
        } else {
            out.push_back(0);
            out.push_back(char(literal));
            size_t bytes = 0;
            if (bpp == 8) {
                for (size_t k = 0; k < literal; ++k, ++bytes) {
                    out.push_back(char(row[i + k]));
                }
            } else {
                for (size_t k = 0; k < literal; k += 2, ++bytes) {
                    // An odd count leaves the low half of the last byte at zero; the stored count
                    // tells the reader to ignore it.
                    const uint8_t lo = k + 1 < literal ? row[i + k + 1] : 0;
                    out.push_back(char((row[i + k] << 4) | lo));
                }
            }
            // The padding byte is not part of the count. Five RLE4 pixels take three bytes and get
            // one more.
            if (bytes % 2) {
                out.push_back(0);
            }
        }
        i += literal;
    }
}

// A given palette keeps its order, length and duplicates. Otherwise the colours are gathered by a
// linear search, top row first, and the limit is tested only once all are known, so the message
// can name the full count.
std::vector<uint32_t> PaletteFor(const QImage& image, const BmpFormat& f) {
    if (!f.palette.empty()) {
        std::vector<uint32_t> palette;
        for (uint32_t c : f.palette) {
            palette.push_back(c & 0xFFFFFF);
        }
        return palette;
    }
    std::vector<uint32_t> palette;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t c = PixelWord(image, x, y);
            if (std::find(palette.begin(), palette.end(), c) == palette.end()) {
                palette.push_back(c);
            }
        }
    }
    if (palette.size() > (1u << f.bitsPerPixel)) {
        throw std::invalid_argument("the image has " + std::to_string(palette.size()) +
                                    " colours, too many for " + std::to_string(f.bitsPerPixel) +
                                    " bits");
    }
    return palette;
}

std::vector<uint8_t> IndexRow(const QImage& image, int y, const std::vector<uint32_t>& palette) {
    std::vector<uint8_t> row(size_t(image.width()));
    for (int x = 0; x < image.width(); ++x) {
        const auto it = std::find(palette.begin(), palette.end(), PixelWord(image, x, y));
        if (it == palette.end()) {
            throw std::invalid_argument("a pixel colour is not in the palette");
        }
        // The first match wins when the palette repeats a colour. The index fits a byte because no
        // palette here exceeds 256 entries.
        row[size_t(x)] = uint8_t(it - palette.begin());
    }
    return row;
}

// One row as stored, padded to four bytes.
std::string PackRow(const QImage& image, int y, const BmpFormat& f,
                    const std::vector<uint32_t>& palette) {
    std::string out;
    const int bpp = f.bitsPerPixel;
    if (IsPaletteDepth(bpp)) {
        const std::vector<uint8_t> idx = IndexRow(image, y, palette);
        uint32_t acc = 0;
        int bits = 0;
        for (uint8_t i : idx) {
            // Earlier pixels move up, so the leftmost one ends in the highest bits. At 4 bits the
            // indexes 1 2 3 give 0x12 and then 0x30, whose lower half is filled by the shift after
            // the loop.
            acc = (acc << bpp) | i;
            bits += bpp;
            if (bits == 8) {
                out.push_back(char(acc));
                acc = 0, bits = 0;
            }
        }
        if (bits) {
            out.push_back(char(acc << (8 - bits)));
        }
    } else {
        const auto masks = ColourMasks(f);
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = PixelWord(image, x, y);
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (bpp == 24) {
                out.push_back(char(b));
                out.push_back(char(g));
                out.push_back(char(r));
                continue;
            }
            // Keep the top bits of each channel, placed where its mask says.
            uint32_t v = 0;
            const uint32_t channels[3] = {r, g, b};
            for (int c = 0; c < 3; ++c) {
                // The mask's bit count says how many top bits survive and its trailing zeros where
                // they go; a mask wider than 8 bits would make the right shift negative. With
                // 5-6-5, 0xFF8040 gives 31, 32 and 8, packed as 0xFC08.
                const int width = std::popcount(masks[size_t(c)]);
                const int shift = std::countr_zero(masks[size_t(c)]);
                v |= (channels[c] >> (8 - width)) << shift;
            }
            if (bpp == 16) {
                Put16(out, v);
            } else {
                // The multiplication copies the alpha byte into all four positions and the mask
                // keeps the uncovered one. With the default masks an alpha of 0x80 adds
                // 0x80000000.
                const uint32_t spare = ~(masks[0] | masks[1] | masks[2]);
                Put32(out, v | (spare & (0x01010101u * f.alpha)));
            }
        }
    }
    while (out.size() % 4) {
        out.push_back(0);
    }
    return out;
}

// Lays out file header, info header, masks, palette and pixel data in that order. The pixel data
// is taken as it is, and its length is never compared with the width and height.
std::string Assemble(int width, int height, const BmpFormat& f,
                     const std::vector<uint32_t>& palette, std::string_view pixelData) {
    const uint32_t headerSize = HeaderSize(f.header);
    const bool core = f.header == BmpHeaderKind::Core;
    const bool bitfields = f.bitfields;
    const uint32_t compression =
        f.rle ? (f.bitsPerPixel == 8 ? kRle8 : kRle4) : (bitfields ? kBitfields : kRgb);
    const auto masks = ColourMasks(f);

    std::vector<uint32_t> entries = palette;
    if (core && IsPaletteDepth(f.bitsPerPixel)) {
        // The core header has no colour count: its palette always has 2^bpp entries.
        entries.resize(size_t(1) << f.bitsPerPixel, 0);
    }
    // Only the 40-byte header has its masks behind it; V4 and V5 hold them inside their own size,
    // so counting them here would shift the pixel offset.
    const uint32_t maskBytes = (bitfields && f.header == BmpHeaderKind::Info) ? 12 : 0;
    const uint32_t paletteBytes = uint32_t(entries.size()) * (core ? 3 : 4);
    // The file header takes 14 bytes. A 16-bit BITFIELDS file with the Info header starts its
    // pixels at 14 + 40 + 12 = 66, an Info file with four palette entries at 14 + 40 + 16 = 70.
    const uint32_t offset = 14 + headerSize + maskBytes + paletteBytes;

    std::string out = "BM";
    Put32(out, offset + uint32_t(pixelData.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, headerSize);
    if (core) {
        Put16(out, uint32_t(width));
        Put16(out, uint32_t(height));
        Put16(out, 1);
        Put16(out, uint32_t(f.bitsPerPixel));
    } else {
        Put32(out, uint32_t(width));
        // A negative height marks rows stored from the top down.
        Put32(out, uint32_t(f.topDown ? -height : height));
        Put16(out, 1);
        Put16(out, uint32_t(f.bitsPerPixel));
        Put32(out, compression);
        Put32(out, uint32_t(pixelData.size()));
        Put32(out, 2835); // 72 dots per inch
        Put32(out, 2835);
        Put32(out, uint32_t(entries.size()));
        Put32(out, 0);
        if (f.header != BmpHeaderKind::Info) {
            for (uint32_t m : masks) {
                Put32(out, bitfields ? m : 0);
            }
            Put32(out, 0);          // alpha mask
            Put32(out, 0x73524742); // 'sRGB'
            // Zeroed colour endpoints (36 bytes) and gamma values (12). With the 40 bytes before,
            // 16 of masks and 4 of colour space this makes the 108 of V4; the 16 bytes below make
            // the 124 of V5. These sums must match HeaderSize.
            out.append(36 + 12, '\0');
            if (f.header == BmpHeaderKind::V5) {
                Put32(out, 4); // LCS_GM_IMAGES
                out.append(12, '\0');
            }
        } else if (bitfields) {
            for (uint32_t m : masks) {
                Put32(out, m);
            }
        }
    }
    // Entries are stored blue, green, red, with a fourth zero byte except in the core layout.
    for (uint32_t c : entries) {
        out.push_back(char(c & 0xFF));
        out.push_back(char((c >> 8) & 0xFF));
        out.push_back(char((c >> 16) & 0xFF));
        if (!core) {
            out.push_back(0);
        }
    }
    out.append(pixelData);
    return out;
}

} // namespace

std::string BmpBytes(const QImage& source, const BmpFormat& f) {
    Check(f);
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const std::vector<uint32_t> palette =
        IsPaletteDepth(f.bitsPerPixel) ? PaletteFor(image, f) : std::vector<uint32_t>{};
    std::string pixels;
    if (f.rle) {
        for (int y = image.height() - 1; y >= 0; --y) {
            EncodeRleRow(pixels, IndexRow(image, y, palette), f.bitsPerPixel);
            // Every row but the last stored one ends with the end-of-line code, the last with
            // end-of-bitmap. The explicit length is needed because the codes contain zero bytes.
            pixels.append(y > 0 ? std::string_view("\0\0", 2) : std::string_view("\0\1", 2));
        }
    } else {
        for (int i = 0; i < image.height(); ++i) {
            // Stored row i is image row i for top-down files, else counted from the bottom: of 3
            // rows, 2 comes first.
            pixels += PackRow(image, f.topDown ? i : image.height() - 1 - i, f, palette);
        }
    }
    return Assemble(image.width(), image.height(), f, palette, pixels);
}

std::string BmpBytesWithPixelData(int width, int height, const BmpFormat& f,
                                  std::string_view pixelData) {
    Check(f);
    return Assemble(width, height, f, f.palette, pixelData);
}

std::filesystem::path WriteBmp(const std::filesystem::path& path, const QImage& image,
                               const BmpFormat& format) {
    // The bytes are built before the disk is touched, so a rejected format leaves no folder or
    // file behind.
    const std::string bytes = BmpBytes(image, format);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}
