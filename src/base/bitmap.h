// Bitmaps are QImages of Format_RGB32. A pixel word is 0xRRGGBB; QImage keeps 0xFF in the top
// byte, which no rule of ours reads. All operations clip to both images and work on whole rows.
#pragma once

#include <QImage>
#include <cstdint>
#include <stdexcept>

// Fuchsia, the transparent colour of skins and buffers: the same word as pixel and colour value.
constexpr uint32_t kFuchsia = 0xFF00FF;

// A rectangle with exclusive right and bottom edges.
struct Rect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    bool operator==(const Rect&) const = default;
};

// A colour value of the layout description has red in the low byte (0x00BBGGRR); a pixel word
// has blue there (0x00RRGGBB). These two convert between them; nothing else swaps bytes.
constexpr uint32_t ColorValueToPixel(uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
constexpr uint32_t PixelToColorValue(uint32_t pixel) {
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

// Raised when a bitmap larger than the limit of limits.h is asked for.
class BitmapSizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BitmapBlock;

// Pixels of bitmaps that are made together and freed together, such as a skin's bitmaps or a
// layout's window buffers, carved one after another from large blocks that the system may back
// with huge pages: a load then takes a few page faults instead of one for every 4 KiB. A block
// is returned to the system when the last bitmap in it is gone, whether or not the arena still
// exists; the arena only ever adds to its newest block.
class BitmapArena {
public:
    BitmapArena() = default;
    BitmapArena(const BitmapArena&) = delete;
    BitmapArena& operator=(const BitmapArena&) = delete;
    ~BitmapArena();

    // Memory for `bytes` bytes, aligned for any row, and the block that its bitmap must release
    // (ReleaseBitmapPixels) when it is gone. Raises std::bad_alloc when the system has none.
    uchar* Allocate(size_t bytes, void*& block);
    // Lets the newest allocation, `bytes` bytes at `at`, keep only its first `kept` bytes; the
    // rest goes to the next one. Any other allocation is left as it is.
    void Shrink(const uchar* at, size_t bytes, size_t kept);
    // Says that the next allocations add up to about `bytes`. A huge page that they would use
    // only a little of is then made of small pages, which cost a fault each but are filled only
    // as far as they are used: a huge page is filled whole on its first touch.
    void Expect(size_t bytes);

private:
    // Makes the newest block one with `bytes` bytes free.
    void MakeRoom(size_t bytes);

    BitmapBlock* block_ = nullptr;
};

// The cleanup function of a bitmap made on an arena's memory (QImageCleanupFunction).
void ReleaseBitmapPixels(void* block);

// A new bitmap of w x h pixels filled with `fill` (a pixel word). Negative sizes give an empty
// bitmap; sizes over the limit raise BitmapSizeError before anything is allocated. Its pixels
// come from `arena` when one is given; a bitmap of a megabyte or more gets memory of its own
// that the system may back with huge pages.
QImage NewBitmap(int64_t w, int64_t h, uint32_t fill = kFuchsia, BitmapArena* arena = nullptr);

// As NewBitmap, but the pixels are left as they are, for a caller that writes every one.
QImage NewUnfilledBitmap(int64_t w, int64_t h, BitmapArena* arena = nullptr);

// The pixel word at (x, y), without the top byte; the caller checks the bounds.
inline uint32_t PixelAt(const QImage& img, int x, int y) {
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x] & 0xFFFFFF;
}

// Fills r (clipped to the bitmap) with a pixel word.
void FillRect(QImage& dst, Rect r, uint32_t pixel);

// Copies src's rectangle sr unchanged to dst with its top-left corner at (dx, dy).
void CopyRect(QImage& dst, int64_t dx, int64_t dy, const QImage& src, Rect sr);

// Copies the whole of src to dst at (dx, dy), except the pixels that equal `key`.
void DrawTransparent(QImage& dst, int64_t dx, int64_t dy, const QImage& src,
                     uint32_t key = kFuchsia);

// Enlarges src's rectangle sr by the whole factor z onto dst at (0, 0): each source pixel
// becomes a z x z block; whatever lies beyond dst is cut off.
void EnlargeNearest(QImage& dst, const QImage& src, Rect sr, int z);
