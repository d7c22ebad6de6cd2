#include "base/bitmap.h"

#include "base/limits.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The rows of a bitmap, found once before a loop over them: the non-const QImage::scanLine()
// checks for a detach on every call, which costs more than copying a short row.
class Rows {
public:
    explicit Rows(QImage& img) : base_(img.bits()), stride_(img.bytesPerLine()) {}
    uint32_t* operator[](int64_t y) const {
        return reinterpret_cast<uint32_t*>(base_ + y * stride_);
    }

private:
    uchar* base_;
    qsizetype stride_;
};

class ConstRows {
public:
    explicit ConstRows(const QImage& img) : base_(img.constBits()), stride_(img.bytesPerLine()) {}
    const uint32_t* operator[](int64_t y) const {
        return reinterpret_cast<const uint32_t*>(base_ + y * stride_);
    }

private:
    const uchar* base_;
    qsizetype stride_;
};

// Clips a copy of a w x h block from (sx, sy) of src to (dx, dy) of dst against both images.
// Returns false when nothing is left.
bool ClipCopy(const QImage& dst, int64_t& dx, int64_t& dy, const QImage& src, int64_t& sx,
              int64_t& sy, int64_t& w, int64_t& h) {
    if (sx < 0) {
        dx -= sx, w += sx, sx = 0;
    }
    if (sy < 0) {
        dy -= sy, h += sy, sy = 0;
    }
    if (dx < 0) {
        sx -= dx, w += dx, dx = 0;
    }
    if (dy < 0) {
        sy -= dy, h += dy, dy = 0;
    }
    w = std::min({w, int64_t(src.width()) - sx, int64_t(dst.width()) - dx});
    h = std::min({h, int64_t(src.height()) - sy, int64_t(dst.height()) - dy});
    return w > 0 && h > 0;
}

// Copies n pixels of s to d except those whose colour (top byte ignored) is key.
void CopyRowExceptKey(uint32_t* d, const uint32_t* s, int64_t n, uint32_t key) {
    int64_t x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: where a block holds no key pixel it is stored whole, where it is
    // all key it is left alone, else the two are merged by a mask.
    const __m128i colourMask = _mm_set1_epi32(0xFFFFFF);
    const __m128i keys = _mm_set1_epi32(int(key));
    for (; x + 4 <= n; x += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(src, colourMask), keys);
        const int bits = _mm_movemask_epi8(isKey);
        if (bits == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), src);
        } else if (bits != 0xFFFF) {
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_and_si128(isKey, dst), _mm_andnot_si128(isKey, src)));
        }
    }
#endif
    for (; x < n; ++x) {
        if ((s[x] & 0xFFFFFF) != key) {
            d[x] = s[x];
        }
    }
}

} // namespace

// A stretch of memory mapped for bitmaps. `holds` counts its bitmaps, and the arena while the
// block is its newest.
struct BitmapBlock {
    uchar* base;
    size_t size;
    size_t used = 0;
    std::atomic<int64_t> holds = 1;
};

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Large enough for most skins at once; untouched parts of a block cost no memory.
constexpr size_t kArenaBlockBytes = size_t(32) << 20;
// Bitmaps from this size up get a block of their own.
constexpr size_t kOwnBlockBytes = size_t(1) << 20;
constexpr size_t kRowAlignment = 64;
// A last huge page used less than this is made of small pages: their faults cost less than
// filling the rest of the huge page.
constexpr size_t kSmallTailBytes = size_t(1) << 20;

// The last block of kArenaBlockBytes given up, kept for the next one asked for: a reload then
// writes into memory that is already there instead of faulting in fresh pages.
std::atomic<BitmapBlock*> spareBlock = nullptr;

// A block of at least `bytes` (a multiple of kHugePage), aligned to a huge page and marked for
// huge pages where the system gives them.
BitmapBlock* MapBlock(size_t bytes) {
    if (bytes == kArenaBlockBytes) {
        if (BitmapBlock* spare = spareBlock.exchange(nullptr)) {
            return spare;
        }
    }
    // The system aligns a large mapping to a huge page where it gives them; only elsewhere is a
    // larger one trimmed, as splitting a mapping costs more than making it.
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* base = static_cast<uchar*>(mapped);
    if (reinterpret_cast<uintptr_t>(base) % kHugePage != 0) {
        munmap(mapped, bytes);
        mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            throw std::bad_alloc();
        }
        auto* start = static_cast<uchar*>(mapped);
        const size_t head =
            (kHugePage - reinterpret_cast<uintptr_t>(start) % kHugePage) % kHugePage;
        if (head > 0) {
            munmap(start, head);
        }
        munmap(start + head + bytes, kHugePage - head);
        base = start + head;
    }
#if defined(MADV_HUGEPAGE)
    madvise(base, bytes, MADV_HUGEPAGE);
#endif
    try {
        return new BitmapBlock{base, bytes};
    } catch (...) {
        munmap(base, bytes);
        throw;
    }
}

void DropHold(BitmapBlock* block) {
    if (block->holds.fetch_sub(1) != 1) {
        return;
    }
    if (block->size == kArenaBlockBytes) {
        block->used = 0;
        block->holds = 1;
#if defined(MADV_HUGEPAGE)
        // The next arena may need more than this one did.
        madvise(block->base, block->size, MADV_HUGEPAGE);
#endif
        BitmapBlock* none = nullptr;
        if (spareBlock.compare_exchange_strong(none, block)) {
            return;
        }
    }
    munmap(block->base, block->size);
    delete block;
}

size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

BitmapArena::~BitmapArena() {
    if (block_) {
        DropHold(block_);
    }
}

void BitmapArena::MakeRoom(size_t bytes) {
    if (!block_ || block_->size - block_->used < bytes) {
        BitmapBlock* fresh = MapBlock(std::max(kArenaBlockBytes, RoundUp(bytes, kHugePage)));
        if (block_) {
            DropHold(block_);
        }
        block_ = fresh;
    }
}

uchar* BitmapArena::Allocate(size_t bytes, void*& block) {
    bytes = RoundUp(std::max<size_t>(bytes, 1), kRowAlignment);
    MakeRoom(bytes);
    uchar* pixels = block_->base + block_->used;
    block_->used += bytes;
    block_->holds.fetch_add(1);
    block = block_;
    return pixels;
}

void BitmapArena::Shrink(const uchar* at, size_t bytes, size_t kept) {
    bytes = RoundUp(std::max<size_t>(bytes, 1), kRowAlignment);
    kept = RoundUp(std::max<size_t>(kept, 1), kRowAlignment);
    if (block_ && kept < bytes && at + bytes == block_->base + block_->used) {
        block_->used -= bytes - kept;
    }
}

void BitmapArena::Expect(size_t bytes) {
    bytes = RoundUp(bytes, kRowAlignment);
    if (bytes == 0) {
        return;
    }
    MakeRoom(bytes);
#if defined(MADV_NOHUGEPAGE)
    // Only a huge page that nothing has touched yet can still be made of small pages.
    const size_t untouched = RoundUp(block_->used, kHugePage);
    const size_t end = block_->used + bytes;
    const size_t tail = end / kHugePage * kHugePage;
    if (tail >= untouched && end > tail && end - tail < kSmallTailBytes) {
        // To the block's end, so that allocations beyond the expected ones are small pages too.
        madvise(block_->base + tail, block_->size - tail, MADV_NOHUGEPAGE);
    }
#endif
}

void ReleaseBitmapPixels(void* block) {
    DropHold(static_cast<BitmapBlock*>(block));
}

QImage NewUnfilledBitmap(int64_t w, int64_t h, BitmapArena* arena) {
    w = std::max<int64_t>(w, 0);
    h = std::max<int64_t>(h, 0);
    if (w > limits::kMaxBitmapSide || h > limits::kMaxBitmapSide ||
        w * h > limits::kMaxBitmapPixels) {
        throw BitmapSizeError("a bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                              " pixels is larger than this program accepts");
    }
    const size_t bytes = size_t(w) * size_t(h) * 4;
    QImage img;
    if (w > 0 && h > 0 && (arena || bytes >= kOwnBlockBytes)) {
        try {
            void* block = nullptr;
            uchar* pixels = nullptr;
            if (arena) {
                pixels = arena->Allocate(bytes, block);
            } else {
                BitmapBlock* own = MapBlock(RoundUp(bytes, kHugePage));
                own->used = bytes;
                pixels = own->base;
                block = own;
            }
            img = QImage(pixels, int(w), int(h), qsizetype(w) * 4, QImage::Format_RGB32,
                         ReleaseBitmapPixels, block);
            if (img.isNull()) {
                ReleaseBitmapPixels(block);
            }
        } catch (const std::bad_alloc&) {
            img = QImage();
        }
    } else {
        img = QImage(int(w), int(h), QImage::Format_RGB32);
    }
    if (w > 0 && h > 0 && img.isNull()) {
        throw BitmapSizeError("out of memory for a bitmap of " + std::to_string(w) + " x " +
                              std::to_string(h) + " pixels");
    }
    return img;
}

QImage NewBitmap(int64_t w, int64_t h, uint32_t fill, BitmapArena* arena) {
    QImage img = NewUnfilledBitmap(w, h, arena);
    FillRect(img, {0, 0, img.width(), img.height()}, fill);
    return img;
}

void FillRect(QImage& dst, Rect r, uint32_t pixel) {
    const int64_t left = std::max<int64_t>(r.Left, 0);
    const int64_t top = std::max<int64_t>(r.Top, 0);
    const int64_t right = std::min<int64_t>(r.Right, dst.width());
    const int64_t bottom = std::min<int64_t>(r.Bottom, dst.height());
    if (left >= right || top >= bottom) {
        return;
    }
    // Fill one row, then copy it: the library's memcpy is much faster than a store loop.
    const uint32_t word = 0xFF000000u | pixel;
    const Rows rows(dst);
    const uint32_t* first = rows[top] + left;
    std::fill(rows[top] + left, rows[top] + right, word);
    for (int64_t y = top + 1; y < bottom; ++y) {
        std::memcpy(rows[y] + left, first, size_t(right - left) * 4);
    }
}

void CopyRect(QImage& dst, int64_t dx, int64_t dy, const QImage& src, Rect sr) {
    int64_t sx = sr.Left, sy = sr.Top;
    int64_t w = int64_t(sr.Right) - sr.Left, h = int64_t(sr.Bottom) - sr.Top;
    if (!ClipCopy(dst, dx, dy, src, sx, sy, w, h)) {
        return;
    }
    // The target first: should it share its pixels with the source, it gets its own here.
    const Rows to(dst);
    const ConstRows from(src);
    for (int64_t y = 0; y < h; ++y) {
        std::memcpy(to[dy + y] + dx, from[sy + y] + sx, size_t(w) * 4);
    }
}

void DrawTransparent(QImage& dst, int64_t dx, int64_t dy, const QImage& src, uint32_t key) {
    int64_t sx = 0, sy = 0, w = src.width(), h = src.height();
    if (!ClipCopy(dst, dx, dy, src, sx, sy, w, h)) {
        return;
    }
    key &= 0xFFFFFF;
    const Rows to(dst);
    const ConstRows from(src);
    for (int64_t y = 0; y < h; ++y) {
        CopyRowExceptKey(to[dy + y] + dx, from[sy + y] + sx, w, key);
    }
}

void EnlargeNearest(QImage& dst, const QImage& src, Rect sr, int z) {
    if (z < 1) {
        return;
    }
    // Rows of dst that come from one source row are identical: build the first, copy the rest.
    const Rows to(dst);
    const ConstRows from(src);
    const int64_t dstWidth = dst.width();
    const int64_t dstHeight = dst.height();
    const int64_t srcWidth = src.width();
    const int64_t srcHeight = src.height();
    for (int64_t sy = sr.Top, dy = 0; sy < sr.Bottom && dy < dstHeight; ++sy, dy += z) {
        uint32_t* d = to[dy];
        const bool rowInside = sy >= 0 && sy < srcHeight;
        const uint32_t* s = rowInside ? from[sy] : nullptr;
        int64_t dx = 0;
        for (int64_t sx = sr.Left; sx < sr.Right && dx < dstWidth; ++sx) {
            if (z == 1 && s && sx >= 0 && sx < srcWidth) {
                // Unmagnified, the run of source pixels inside the row is copied as it is.
                const int64_t run = std::min({sr.Right - sx, srcWidth - sx, dstWidth - dx});
                std::memcpy(d + dx, s + sx, size_t(run) * 4);
                dx += run;
                sx += run - 1;
                continue;
            }
            const uint32_t word =
                (s && sx >= 0 && sx < srcWidth) ? s[sx] : (0xFF000000u | kFuchsia);
            const int64_t end = std::min<int64_t>(dx + z, dstWidth);
            std::fill(d + dx, d + end, word);
            dx = end;
        }
        const int64_t lastRow = std::min<int64_t>(dy + z, dstHeight);
        for (int64_t y = dy + 1; y < lastRow; ++y) {
            std::memcpy(to[y], d, size_t(dx) * 4);
        }
    }
}
