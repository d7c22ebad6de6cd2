/*
 * Builds the comparison in two steps: MarkedChanges paints the third panel, then ComparisonPicture
 * measures all three panels and lays them out in one row. The marks and the count in the label
 * come from separate passes over the same two images, so both must agree on what a changed pixel
 * is.
 */
#include "authoring/compare_picture.h"

#include "authoring/compare.h"
#include "authoring/labels.h"
#include "base/bitmap.h"
#include "skin/quantise.h"

#include <algorithm>

namespace {

// Space around the panels and between a label and its panel.
constexpr int kMargin = 8;
constexpr int kLabelGap = 2;

// The mask drops the bit that the shift pushes from one channel into the next. A halved channel is
// at most 0x7F, so adding 0x40 cannot carry: 0xFF gives 0xBF and 0 gives 0x40.
constexpr uint32_t Dimmed(uint32_t pixel) {
    return QuantisePixel(((pixel >> 1) & 0x7F7F7F) + 0x404040) & 0xFFFFFF;
}
static_assert(Dimmed(0xFFFFFF) >> 16 < (kChangeMark >> 16) &&
              QuantisePixel(kChangeMark) != (0xFF000000u | kChangeMark));

} // namespace

QImage MarkedChanges(const QImage& newer, const QImage& older) {
    const int width = std::max(newer.width(), older.width());
    const int height = std::max(newer.height(), older.height());
    // Every pixel starts as changed and only equal ones are painted over, so with widths 100 and
    // 80, columns 80 to 99 keep the mark.
    QImage out = NewBitmap(width, height, kChangeMark);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        if (y >= newer.height()) {
            continue;
        }
        const auto* n = reinterpret_cast<const uint32_t*>(newer.constScanLine(y));
        const auto* o = y < older.height()
                            ? reinterpret_cast<const uint32_t*>(older.constScanLine(y))
                            : nullptr;
        const int common = o ? std::min(newer.width(), older.width()) : 0;
        for (int x = 0; x < common; ++x) {
            // The top byte is masked out: pixels that differ in alpha alone count as equal.
            if (((n[x] ^ o[x]) & 0xFFFFFF) == 0) {
                row[x] = 0xFF000000u | Dimmed(n[x]);
            }
        }
    }
    return out;
}

QImage ComparisonPicture(const QImage& newer, const QImage& older, const QString& newerName,
                         const QString& olderName) {
    const QImage marked = MarkedChanges(newer, older);
    const PixelDifference changed = ComparePictures(newer, older);
    const struct {
        const QImage& picture;
        QString label;
    } panels[] = {
        {older, "old: " + olderName},
        {newer, "new: " + newerName},
        {marked,
         QString("changes: %1 pixel%2").arg(changed.count).arg(changed.count == 1 ? "" : "s")},
    };
    const int labelHeight = LabelHeight();
    int width = kMargin;
    int height = 0;
    for (const auto& p : panels) {
        width += p.picture.width() + kMargin;
        height = std::max(height, p.picture.height());
    }
    const int top = kMargin + labelHeight + kLabelGap;
    QImage out = NewBitmap(width, top + height + kMargin, kSheetBackground);
    int x = kMargin;
    for (const auto& p : panels) {
        DrawLabel(out, x, kMargin, p.picture.width(), p.label);
        CopyRect(out, x, top, p.picture, {0, 0, p.picture.width(), p.picture.height()});
        x += p.picture.width() + kMargin;
    }
    return out;
}
