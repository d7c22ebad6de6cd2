#include "zoom/magnify.h"

#include "base/bitmap.h"

#include <algorithm>
#include <cstdint>

void ZoomAt(QImage& picture, const QImage& view, int x, int y, int factor) {
    const int64_t z = std::max(factor, 1);
    // The picture's size rounded up to whole enlarged pixels.
    const int64_t w = (picture.width() + z - 1) / z * z;
    const int64_t h = (picture.height() + z - 1) / z * z;
    const int64_t sw = w / z;
    const int64_t sh = h / z;
    int64_t sx = x - (w / 2) / z;
    int64_t sy = y - (h / 2) / z;
    // Held at the view's edges, left and top first, so that a region wider than the view
    // starts left of it.
    if (sx < 0) {
        sx = 0;
    }
    if (sy < 0) {
        sy = 0;
    }
    if (sx + sw > view.width()) {
        sx = view.width() - sw;
    }
    if (sy + sh > view.height()) {
        sy = view.height() - sh;
    }
    EnlargeNearest(picture, view, {int32_t(sx), int32_t(sy), int32_t(sx + sw), int32_t(sy + sh)},
                   int(z));
}
