/*
 * Compares images pixel by pixel for gtest and builds small ones from literal grids. Both
 * comparisons check the dimensions first, then stop at the first pixel that differs and report its
 * position with the actual and expected colours in hex.
 */
#include "support/image_compare.h"

#include "base/bitmap.h"

#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace {

std::string Hex(uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << std::setw(6) << std::setfill('0') << v;
    return s.str();
}

// Compares the three low bytes one by one and ignores the top one. The casts to int let the
// difference go negative. With a tolerance of 2, 0x102030 is near 0x122030 but not 0x132030.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace

::testing::AssertionResult PixelsAre(const QImage& img, int x, int y, int w, int h,
                                     std::initializer_list<uint32_t> expected) {
    // A grid of the wrong length would run the iterator past its end or leave pixels unchecked.
    if (int(expected.size()) != w * h) {
        return ::testing::AssertionFailure()
               << "the grid holds " << expected.size() << " pixels, not " << w * h;
    }
    if (x < 0 || y < 0 || x + w > img.width() || y + h > img.height()) {
        return ::testing::AssertionFailure()
               << "block " << w << "x" << h << " at " << x << "," << y << " leaves the "
               << img.width() << "x" << img.height() << " image";
    }
    auto it = expected.begin();
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i, ++it) {
            const uint32_t got = PixelAt(img, x + i, y + j);
            // The top byte of the expected word is dropped, so 0xFF102030 and 0x102030 mean the
            // same.
            if (got != (*it & 0xFFFFFF)) {
                return ::testing::AssertionFailure()
                       << "pixel " << x + i << "," << y + j << " is " << Hex(got) << ", expected "
                       << Hex(*it & 0xFFFFFF);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected, int tolerance) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << ", expected "
               << expected.width() << "x" << expected.height();
    }
    // Both go to one format, so images stored differently can still be equal.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!Near(PixelAt(a, x, y), PixelAt(e, x, y), tolerance)) {
                return ::testing::AssertionFailure()
                       << "first difference at " << x << "," << y << ": " << Hex(PixelAt(a, x, y))
                       << ", expected " << Hex(PixelAt(e, x, y));
            }
        }
    }
    return ::testing::AssertionSuccess();
}

QImage ImageFromGrid(int w, int h, std::initializer_list<uint32_t> pixels) {
    QImage img = NewBitmap(w, h, 0);
    auto it = pixels.begin();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        // Stops when the grid runs out, leaving the remaining pixels as NewBitmap made them;
        // surplus words are ignored. The top byte is set to 0xFF whatever the grid holds.
        for (int x = 0; x < w && it != pixels.end(); ++x, ++it) {
            row[x] = 0xFF000000u | *it;
        }
    }
    return img;
}
