#include "authoring/key_pixels.h"

#include "base/bitmap.h"
#include "skin/quantise.h"

#include <algorithm>

KeyClass ClassifyKeyPixel(uint32_t stored, int nearDistance) {
    stored &= 0xFFFFFF;
    if ((QuantisePixel(stored) & 0xFFFFFF) == kFuchsia) {
        return stored == kFuchsia ? KeyClass::None : KeyClass::BecomesKey;
    }
    const int r = int(stored >> 16), g = int((stored >> 8) & 0xFF), b = int(stored & 0xFF);
    if (nearDistance > 0 && 255 - r <= nearDistance && g <= nearDistance &&
        255 - b <= nearDistance) {
        return KeyClass::NearKey;
    }
    return KeyClass::None;
}

namespace {

// Calls `found(x, y, class)` for every pixel of a class, row by row. Most pixels are far from
// fuchsia: three compares send them on before the exact rules run.
template <typename Found> void ForEachKeyPixel(const QImage& image, int nearDistance, Found found) {
    // Reduction keeps the top 5 bits of red and blue and 6 of green: what becomes fuchsia has
    // red and blue of at least 0xF8 and green of at most 3.
    const uint32_t low = uint32_t(255 - std::max(nearDistance, 7));
    const uint32_t greenMax = uint32_t(std::max(nearDistance, 3));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = row[x];
            if (((p >> 16) & 0xFF) < low || (p & 0xFF) < low || ((p >> 8) & 0xFF) > greenMax) {
                continue;
            }
            if (const KeyClass c = ClassifyKeyPixel(p, nearDistance); c != KeyClass::None) {
                found(x, y, c);
            }
        }
    }
}

} // namespace

KeyPixelScan ScanKeyPixels(const QImage& asStored, int nearDistance) {
    KeyPixelScan scan;
    ForEachKeyPixel(asStored, nearDistance, [&](int x, int y, KeyClass c) {
        (c == KeyClass::BecomesKey ? scan.becomesKey : scan.nearKey).Add(x, y);
    });
    return scan;
}

std::vector<Point> KeyPixelPoints(const QImage& asStored, KeyClass wanted, int nearDistance) {
    std::vector<Point> points;
    ForEachKeyPixel(asStored, nearDistance, [&](int x, int y, KeyClass c) {
        if (c == wanted) {
            points.push_back({x, y});
        }
    });
    return points;
}
