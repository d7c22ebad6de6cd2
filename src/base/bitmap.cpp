#include "base/bitmap.h"

#include "base/limits.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint32_t* Row(QImage& img, int64_t y) {
    return reinterpret_cast<uint32_t*>(img.scanLine(int(y)));
}
const uint32_t* Row(const QImage& img, int64_t y) {
    return reinterpret_cast<const uint32_t*>(img.constScanLine(int(y)));
}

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

QImage NewBitmap(int64_t w, int64_t h, uint32_t fill) {
    w = std::max<int64_t>(w, 0);
    h = std::max<int64_t>(h, 0);
    if (w > limits::kMaxBitmapSide || h > limits::kMaxBitmapSide ||
        w * h > limits::kMaxBitmapPixels) {
        throw BitmapSizeError("a bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                              " pixels is larger than this program accepts");
    }
    QImage img(int(w), int(h), QImage::Format_RGB32);
    if (w > 0 && h > 0 && img.isNull()) {
        throw BitmapSizeError("out of memory for a bitmap of " + std::to_string(w) + " x " +
                              std::to_string(h) + " pixels");
    }
    FillRect(img, {0, 0, int32_t(w), int32_t(h)}, fill);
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
    const uint32_t* first = Row(dst, top) + left;
    std::fill(Row(dst, top) + left, Row(dst, top) + right, word);
    for (int64_t y = top + 1; y < bottom; ++y) {
        std::memcpy(Row(dst, y) + left, first, size_t(right - left) * 4);
    }
}

void CopyRect(QImage& dst, int64_t dx, int64_t dy, const QImage& src, Rect sr) {
    int64_t sx = sr.Left, sy = sr.Top;
    int64_t w = int64_t(sr.Right) - sr.Left, h = int64_t(sr.Bottom) - sr.Top;
    if (!ClipCopy(dst, dx, dy, src, sx, sy, w, h)) {
        return;
    }
    for (int64_t y = 0; y < h; ++y) {
        std::memcpy(Row(dst, dy + y) + dx, Row(src, sy + y) + sx, size_t(w) * 4);
    }
}

void DrawTransparent(QImage& dst, int64_t dx, int64_t dy, const QImage& src, uint32_t key) {
    int64_t sx = 0, sy = 0, w = src.width(), h = src.height();
    if (!ClipCopy(dst, dx, dy, src, sx, sy, w, h)) {
        return;
    }
    key &= 0xFFFFFF;
    for (int64_t y = 0; y < h; ++y) {
        CopyRowExceptKey(Row(dst, dy + y) + dx, Row(src, sy + y) + sx, w, key);
    }
}

void EnlargeNearest(QImage& dst, const QImage& src, Rect sr, int z) {
    if (z < 1) {
        return;
    }
    // Rows of dst that come from one source row are identical: build the first, copy the rest.
    for (int64_t sy = sr.Top, dy = 0; sy < sr.Bottom && dy < dst.height(); ++sy, dy += z) {
        uint32_t* d = Row(dst, dy);
        const bool rowInside = sy >= 0 && sy < src.height();
        const uint32_t* s = rowInside ? Row(src, sy) : nullptr;
        int64_t dx = 0;
        for (int64_t sx = sr.Left; sx < sr.Right && dx < dst.width(); ++sx) {
            const uint32_t word =
                (s && sx >= 0 && sx < src.width()) ? s[sx] : (0xFF000000u | kFuchsia);
            const int64_t end = std::min<int64_t>(dx + z, dst.width());
            std::fill(d + dx, d + end, word);
            dx = end;
        }
        const int64_t lastRow = std::min<int64_t>(dy + z, dst.height());
        for (int64_t y = dy + 1; y < lastRow; ++y) {
            std::memcpy(Row(dst, y), d, size_t(dx) * 4);
        }
    }
}
