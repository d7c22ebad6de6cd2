#include "zoom/magnify.h"

#include "base/bitmap.h"

#include <algorithm>
#include <cstdint>

QPoint ZoomOrigin(QSize picture, QSize view, int x, int y, int factor) {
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
    return {int(sx), int(sy)};
}

void ZoomAt(QImage& picture, const QImage& view, int x, int y, int factor) {
    const int z = std::max(factor, 1);
    const QPoint origin = ZoomOrigin(picture.size(), view.size(), x, y, z);
    // Whole enlarged pixels, the last ones cut off at the right and bottom.
    const int32_t sw = (picture.width() + z - 1) / z;
    const int32_t sh = (picture.height() + z - 1) / z;
    EnlargeNearest(picture, view, {origin.x(), origin.y(), origin.x() + sw, origin.y() + sh}, z);
}
