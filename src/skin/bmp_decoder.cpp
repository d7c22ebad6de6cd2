#include "skin/bmp_decoder.h"

#include "base/bitmap.h"
#include "base/limits.h"
#include "skin/quantise.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
constexpr uint32_t kOpaque = 0xFF000000;

using Fault = ReadFault::Kind;

[[noreturn]] void Fail(const std::string& why, Fault kind, int64_t a = 0, int64_t b = 0) {
    throw BMPFileError(why, {kind, a, b});
}

uint32_t U16(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// Header sizes of the known kinds: OS/2 1.x core (12), OS/2 2.x (16 and 64), Windows info (40),
// its V2 and V3 extensions (52, 56), V4 (108) and V5 (124).
bool KnownHeaderSize(uint32_t size) {
    switch (size) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

bool IsOs2V2(uint32_t headerSize) {
    return headerSize == 16 || headerSize == 64;
}

bool Contiguous(uint32_t mask) {
    const uint32_t m = mask >> std::countr_zero(mask | 0x80000000u);
    return (m & (m + 1)) == 0;
}

int64_t RowBytes(int64_t width, int bpp) {
    return (width * bpp + 31) / 32 * 4;
}

// One colour channel of a 16- or 32-bit pixel, widened to 8 bits by repeating its top bits
// (a 5-bit 31 becomes 255); channels wider than 8 bits keep their top 8.
class Channel {
public:
    explicit Channel(uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), bits_(std::popcount(mask)) {
        for (uint32_t v = 0; bits_ <= 8 && v < (1u << bits_); ++v) {
            uint32_t r = v << (8 - bits_);
            for (int filled = bits_; filled > 0 && filled < 8; filled *= 2) {
                r |= r >> filled;
            }
            widen_[v] = uint8_t(r);
        }
    }
    uint32_t operator()(uint32_t p) const {
        const uint32_t v = (p & mask_) >> shift_;
        return bits_ > 8 ? v >> (bits_ - 8) : widen_[v];
    }

private:
    uint32_t mask_;
    int shift_;
    int bits_;
    std::array<uint8_t, 256> widen_{};
};

class Canvas {
public:
    Canvas(QImage& img, bool topDown)
        : bits_(img.bits()), stride_(img.bytesPerLine()), height_(img.height()), topDown_(topDown) {
    }
    // The image row of the file's i-th stored row.
    uint32_t* Row(int64_t i) const {
        const int64_t y = topDown_ ? i : height_ - 1 - i;
        return reinterpret_cast<uint32_t*>(bits_ + y * stride_);
    }

private:
    uchar* bits_;
    int64_t stride_;
    int64_t height_;
    bool topDown_;
};

using Palette = std::array<uint32_t, 256>;

Palette ReadPalette(std::span<const uint8_t> file, const BmpHeader& h) {
    // Indexes beyond the file's palette read as black.
    Palette lut;
    lut.fill(kOpaque);
    const size_t entrySize = h.CoreHeader ? 3 : 4;
    for (size_t i = 0; i < h.PaletteEntries; ++i) {
        const size_t at = h.PaletteOffset + i * entrySize;
        lut[i] = kOpaque | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 1]) << 8 | file[at];
    }
    return lut;
}

void DecodePaletteRow(const uint8_t* src, uint32_t* dst, int64_t width, int bpp,
                      const Palette& lut) {
    if (bpp == 8) {
        // Four at a time: the lookups of a group do not wait on one another.
        int64_t x = 0;
        for (; x + 4 <= width; x += 4) {
            const uint32_t a = lut[src[x]], b = lut[src[x + 1]];
            const uint32_t c = lut[src[x + 2]], d = lut[src[x + 3]];
            dst[x] = a;
            dst[x + 1] = b;
            dst[x + 2] = c;
            dst[x + 3] = d;
        }
        for (; x < width; ++x) {
            dst[x] = lut[src[x]];
        }
        return;
    }
    // 1, 2 and 4 bits: the leftmost pixel in the highest bits of each byte.
    const int perByte = 8 / bpp;
    const uint32_t mask = (1u << bpp) - 1;
    for (int64_t x = 0; x < width; ++x) {
        const int slot = int(x % perByte);
        dst[x] = lut[(src[x / perByte] >> (8 - bpp * (slot + 1))) & mask];
    }
}

void DecodeMaskedRow(const uint8_t* src, uint32_t* dst, int64_t width, int bpp, const Channel& r,
                     const Channel& g, const Channel& b) {
    for (int64_t x = 0; x < width; ++x) {
        uint32_t p;
        if (bpp == 16) {
            p = uint32_t(src[2 * x]) | uint32_t(src[2 * x + 1]) << 8;
        } else {
            const uint8_t* s = src + 4 * x;
            p = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
        }
        dst[x] = kOpaque | r(p) << 16 | g(p) << 8 | b(p);
    }
}

// Blue, green and red bytes into pixel words, quantised (QuantisePixel) when `quantise` says so:
// in the same pass, while the row is at hand.
template <bool quantise> void DecodeRgb24Row(const uint8_t* src, uint32_t* dst, int64_t width) {
    const auto finish = [](uint32_t p) { return quantise ? QuantisePixel(p) : kOpaque | p; };
    int64_t x = 0;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels from each 16 bytes, while at least 16 are left: pixel k lies 3k bytes in,
        // so the load shifted k bytes up puts it in word k. The top bytes are set below.
        const __m128i lanes[4] = {_mm_setr_epi32(-1, 0, 0, 0), _mm_setr_epi32(0, -1, 0, 0),
                                  _mm_setr_epi32(0, 0, -1, 0), _mm_setr_epi32(0, 0, 0, -1)};
        for (; x + 6 <= width; x += 4, src += 12) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            __m128i p = _mm_or_si128(_mm_or_si128(_mm_and_si128(v, lanes[0]),
                                                  _mm_and_si128(_mm_slli_si128(v, 1), lanes[1])),
                                     _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 2), lanes[2]),
                                                  _mm_and_si128(_mm_slli_si128(v, 3), lanes[3])));
            if constexpr (quantise) {
                const __m128i kept = _mm_and_si128(p, _mm_set1_epi32(0xF8FCF8));
                const __m128i redBlue =
                    _mm_srli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xE000E0)), 5);
                const __m128i green = _mm_srli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xC000)), 6);
                p = _mm_or_si128(_mm_or_si128(kept, redBlue), green);
            }
            p = _mm_or_si128(p, _mm_set1_epi32(int(kOpaque)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), p);
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Four bytes at a time for all but the last pixel, whose fourth byte may lie past the
        // data; the next pixel's blue byte lands in the top byte, which is then set.
        for (; x + 1 < width; ++x, src += 3) {
            uint32_t p;
            std::memcpy(&p, src, 4);
            dst[x] = finish(p & 0xFFFFFF);
        }
    }
    for (; x < width; ++x, src += 3) {
        dst[x] = finish(uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0]);
    }
}

// Blue, green, red and a fourth byte that is ignored whatever it holds.
void DecodeRgb32Row(const uint8_t* src, uint32_t* dst, int64_t width) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(dst, src, size_t(width) * 4);
        for (int64_t x = 0; x < width; ++x) {
            dst[x] |= kOpaque;
        }
        return;
    }
    for (int64_t x = 0; x < width; ++x, src += 4) {
        dst[x] = kOpaque | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    }
}

// RLE8 and RLE4 streams. Runs that reach past the right edge are cut there, a delta or an end of
// line that leaves the image ends the picture, and every pixel the stream never sets keeps
// palette entry 0. The stream ends at its end-of-bitmap code or at the end of the data.
void DecodeRle(std::span<const uint8_t> data, const BmpHeader& h, const Palette& lut,
               const Canvas& canvas) {
    const int64_t width = h.Width, rows = h.Height;
    const bool rle4 = h.Compression == kRle4;
    for (int64_t y = 0; y < rows; ++y) {
        std::fill(canvas.Row(y), canvas.Row(y) + width, lut[0]);
    }
    // Pixel k of a run: in RLE4 the nibbles of `v` alternate, high one first.
    auto pixel = [&](uint8_t v, int64_t k) { return rle4 ? lut[k % 2 ? v & 15 : v >> 4] : lut[v]; };

    size_t at = 0;
    int64_t x = 0, y = 0;
    while (y < rows && at + 2 <= data.size()) {
        const uint8_t count = data[at], code = data[at + 1];
        at += 2;
        if (count > 0) {
            uint32_t* row = canvas.Row(y);
            const int64_t n = std::clamp<int64_t>(width - x, 0, count);
            if (!rle4 || (code >> 4) == (code & 15)) {
                std::fill(row + x, row + x + n, pixel(code, 0));
            } else {
                for (int64_t k = 0; k < n; ++k) {
                    row[x + k] = pixel(code, k);
                }
            }
            x += count;
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            if (at + 2 > data.size()) {
                return;
            }
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            const size_t bytes = rle4 ? (code + 1) / 2 : code;
            if (at + bytes > data.size()) {
                return;
            }
            uint32_t* row = canvas.Row(y);
            const int64_t n = std::clamp<int64_t>(width - x, 0, code);
            for (int64_t k = 0; k < n; ++k) {
                row[x + k] = rle4 ? pixel(data[at + size_t(k / 2)], k) : lut[data[at + size_t(k)]];
            }
            x += code;
            at += bytes + (bytes & 1);
        }
    }
}

// The file header: "BM", the file size, two reserved words, where the pixels start; the
// picture's header follows it and begins with its own size.
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kPixelOffsetAt = 10;
constexpr size_t kHeaderSizeAt = 14;
constexpr uint32_t kCoreHeaderSize = 12;

// Fields of the OS/2 1.x core header, from the start of the file: 16-bit sizes.
namespace core {
constexpr size_t kWidth = 18, kHeight = 20, kPlanes = 22, kBitCount = 24;
}
// Fields of the Windows info header and the OS/2 2.x header, from the start of the file. A
// 2.x header may stop early: it holds a field only when it reaches past the field's end.
namespace info {
constexpr size_t kWidth = 18, kHeight = 22, kPlanes = 26, kBitCount = 28, kCompression = 30,
                 kClrUsed = 46;
// The colour masks follow the 40-byte header or lie in the larger ones, always from here on.
constexpr size_t kMasks = 54;
constexpr uint32_t kSize = 40;
} // namespace info

bool HeaderHolds(uint32_t headerSize, size_t fieldAt) {
    return kFileHeaderSize + headerSize >= fieldAt + 4;
}

// What the header says that the BmpHeader does not keep.
struct HeaderFields {
    int64_t width = 0;
    int64_t height = 0; // negative for top-down rows
    uint32_t planes = 0;
    uint32_t clrUsed = 0;
};

// Checks the file header of a file of `fileBytes` bytes; returns the size of the picture's
// header.
uint32_t CheckFileHeader(std::span<const uint8_t> file, size_t fileBytes) {
    if (fileBytes < kFileHeaderSize + 4) {
        Fail("too short for a BMP file (" + std::to_string(fileBytes) + " bytes)", Fault::TooShort,
             int64_t(fileBytes));
    }
    if (file[0] != 'B' || file[1] != 'M') {
        Fail("not a BMP file (it does not start with \"BM\")", Fault::NotBmp);
    }
    const uint32_t headerSize = U32(file, kHeaderSizeAt);
    if (!KnownHeaderSize(headerSize)) {
        Fail("unknown BMP header size " + std::to_string(headerSize), Fault::HeaderSize,
             headerSize);
    }
    if (kFileHeaderSize + headerSize > fileBytes) {
        Fail("the BMP header is cut short", Fault::HeaderCutShort);
    }
    return headerSize;
}

HeaderFields ReadCoreHeader(std::span<const uint8_t> file, BmpHeader& h) {
    h.CoreHeader = true;
    h.BitsPerPixel = int(U16(file, core::kBitCount));
    return {U16(file, core::kWidth), U16(file, core::kHeight), U16(file, core::kPlanes), 0};
}

HeaderFields ReadInfoHeader(std::span<const uint8_t> file, uint32_t headerSize, BmpHeader& h) {
    h.BitsPerPixel = int(U16(file, info::kBitCount));
    if (HeaderHolds(headerSize, info::kCompression)) {
        h.Compression = U32(file, info::kCompression);
    }
    return {int32_t(U32(file, info::kWidth)), int32_t(U32(file, info::kHeight)),
            U16(file, info::kPlanes),
            HeaderHolds(headerSize, info::kClrUsed) ? U32(file, info::kClrUsed) : 0};
}

// The depth must be one that the compression allows.
void CheckDepth(const BmpHeader& h, uint32_t headerSize) {
    const int bpp = h.BitsPerPixel;
    bool depthFits;
    if (IsOs2V2(headerSize) && (h.Compression == 3 || h.Compression == 4)) {
        Fail("OS/2 Huffman and RLE24 compression are not supported", Fault::Compression,
             h.Compression);
    }
    switch (h.Compression) {
    case kRgb:
        depthFits =
            bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
        break;
    case kRle8:
        depthFits = bpp == 8;
        break;
    case kRle4:
        depthFits = bpp == 4;
        break;
    case kBitfields:
    case kAlphaBitfields:
        depthFits = bpp == 16 || bpp == 32;
        break;
    default:
        Fail("BMP compression " + std::to_string(h.Compression) + " is not supported",
             Fault::Compression, h.Compression);
    }
    if (!depthFits) {
        Fail(std::to_string(bpp) + " bits per pixel with compression " +
                 std::to_string(h.Compression),
             Fault::DepthCompression, bpp, h.Compression);
    }
}

// Sets the picture's size and row order after checking them against the limits.
void CheckPictureSize(BmpHeader& h, int64_t width, int64_t height) {
    if (width <= 0 || height == 0) {
        Fail("the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels",
             Fault::NoPicture, width, height);
    }
    h.TopDown = height < 0;
    height = height < 0 ? -height : height;
    if (width > limits::kMaxBitmapSide || height > limits::kMaxBitmapSide ||
        width * height > limits::kMaxBitmapPixels) {
        Fail("the picture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is larger than this program accepts",
             Fault::TooLarge, width, height);
    }
    h.Width = int32_t(width);
    h.Height = int32_t(height);
    if (IsRle(h) && h.TopDown) {
        Fail("an RLE picture cannot be stored top-down", Fault::RleTopDown);
    }
}

// Reads or assumes the colour masks of 16 and 32 bits; returns how many bytes of masks follow
// the header.
uint32_t ReadMasks(std::span<const uint8_t> file, size_t fileBytes, uint32_t headerSize,
                   BmpHeader& h) {
    const int bpp = h.BitsPerPixel;
    if (h.Compression == kBitfields || h.Compression == kAlphaBitfields) {
        const uint32_t maskBytes = h.Compression == kAlphaBitfields ? 16 : 12;
        if (info::kMasks + maskBytes > fileBytes) {
            Fail("the colour masks are cut short", Fault::MasksCutShort);
        }
        h.Masks = {U32(file, info::kMasks), U32(file, info::kMasks + 4),
                   U32(file, info::kMasks + 8)};
        for (uint32_t m : h.Masks) {
            if (!Contiguous(m)) {
                Fail("a colour mask has gaps", Fault::MaskGaps);
            }
        }
        return headerSize < info::kSize + maskBytes ? info::kSize + maskBytes - headerSize : 0;
    }
    if (bpp == 16) {
        h.Masks = {0x7C00, 0x03E0, 0x001F};
    } else if (bpp == 32) {
        h.Masks = {0xFF0000, 0xFF00, 0xFF};
    }
    return 0;
}

// Places the palette and the pixels: the palette follows the header and its masks and ends
// where the pixels start; the pixels must fit in the file.
void PlaceData(std::span<const uint8_t> file, size_t fileBytes, uint32_t headerAndMaskBytes,
               uint32_t clrUsed, BmpHeader& h) {
    const int bpp = h.BitsPerPixel;
    h.PaletteOffset = kFileHeaderSize + headerAndMaskBytes;
    h.PixelOffset = U32(file, kPixelOffsetAt);
    if (h.PixelOffset < h.PaletteOffset) {
        Fail("the pixel data would start inside the header", Fault::PixelsInHeader);
    }
    if (h.PixelOffset > fileBytes) {
        Fail("the pixel data would start after the end of the file", Fault::PixelsPastEnd);
    }
    if (bpp <= 8) {
        // The palette ends where the pixels start, whatever the header claims.
        const uint32_t entrySize = h.CoreHeader ? 3 : 4;
        const uint32_t most = 1u << bpp;
        h.PaletteEntries = (h.CoreHeader || clrUsed == 0) ? most : std::min(clrUsed, most);
        h.PaletteEntries =
            std::min(h.PaletteEntries, (h.PixelOffset - h.PaletteOffset) / entrySize);
    }
    if (!IsRle(h)) {
        const int64_t width = h.Width;
        const int64_t needed = RowBytes(width, bpp) * (h.Height - 1) + (width * bpp + 7) / 8;
        const int64_t available = int64_t(fileBytes) - h.PixelOffset;
        if (needed > available) {
            Fail("the pixel data is cut short: it needs " + std::to_string(needed) +
                     " bytes, the file has " + std::to_string(available),
                 Fault::PixelsCutShort, needed, available);
        }
    }
}

} // namespace

bool IsRle(const BmpHeader& h) {
    return h.Compression == kRle8 || h.Compression == kRle4;
}

BmpHeader ReadBmpHeader(std::span<const uint8_t> file) {
    return ReadBmpHeader(file, file.size());
}

BmpHeader ReadBmpHeader(std::span<const uint8_t> file, size_t fileBytes) {
    // `file` may be only the start: every field lies there, and each is looked at only once the
    // whole is known to hold it.
    const uint32_t headerSize = CheckFileHeader(file, fileBytes);
    BmpHeader h;
    const HeaderFields fields = headerSize == kCoreHeaderSize ? ReadCoreHeader(file, h)
                                                              : ReadInfoHeader(file, headerSize, h);
    if (fields.planes != 1) {
        Fail("a BMP has one plane, this header says " + std::to_string(fields.planes),
             Fault::Planes, fields.planes);
    }
    CheckDepth(h, headerSize);
    CheckPictureSize(h, fields.width, fields.height);
    const uint32_t maskBytesAfterHeader = ReadMasks(file, fileBytes, headerSize, h);
    PlaceData(file, fileBytes, headerSize + maskBytesAfterHeader, fields.clrUsed, h);
    return h;
}

QImage DecodeBmpPixels(std::span<const uint8_t> file, const BmpHeader& h, BmpColours colours,
                       BitmapArena* arena) {
    QImage img;
    try {
        // Unfilled: every pixel is written below.
        img = NewUnfilledBitmap(h.Width, h.Height, arena);
    } catch (const BitmapSizeError&) {
        // The header is within the same limits: only memory can have run short.
        throw std::bad_alloc();
    }
    const Canvas canvas(img, h.TopDown);
    const bool quantise = colours == BmpColours::Quantised;
    Palette lut = h.BitsPerPixel <= 8 ? ReadPalette(file, h) : Palette{};
    if (quantise) {
        // Palette pictures are quantised through their palette.
        QuantiseRow(lut.data(), int64_t(lut.size()));
    }
    if (h.Compression == kRle8 || h.Compression == kRle4) {
        DecodeRle(file.subspan(h.PixelOffset), h, lut, canvas);
        return img;
    }

    const int bpp = h.BitsPerPixel;
    const int64_t rowBytes = RowBytes(h.Width, bpp);
    const bool plain32 = bpp == 32 && h.Masks == std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    const Channel red(h.Masks[0]), green(h.Masks[1]), blue(h.Masks[2]);
    for (int64_t i = 0; i < h.Height; ++i) {
        const uint8_t* src = file.data() + h.PixelOffset + i * rowBytes;
        uint32_t* dst = canvas.Row(i);
        if (bpp <= 8) {
            DecodePaletteRow(src, dst, h.Width, bpp, lut);
        } else if (bpp == 24) {
            if (quantise) {
                DecodeRgb24Row<true>(src, dst, h.Width);
            } else {
                DecodeRgb24Row<false>(src, dst, h.Width);
            }
        } else if (plain32) {
            DecodeRgb32Row(src, dst, h.Width);
        } else {
            DecodeMaskedRow(src, dst, h.Width, bpp, red, green, blue);
        }
        // 24-bit rows are quantised as they are decoded.
        if (quantise && bpp > 8 && bpp != 24) {
            QuantiseRow(dst, h.Width);
        }
    }
    return img;
}

QImage DecodeBmp(std::span<const uint8_t> file) {
    return DecodeBmpPixels(file, ReadBmpHeader(file));
}

int64_t BmpDeclaredBytes(std::span<const uint8_t> file) {
    constexpr size_t kFileSizeAt = 2;
    if (file.size() < kFileSizeAt + 4 || file[0] != 'B' || file[1] != 'M') {
        return 0;
    }
    return U32(file, kFileSizeAt);
}
