/*
 * Draws a bitmap's usage as a picture with a legend, and maps a point of that picture back to a
 * file pixel. UsageMapPicture works in layers, each painted over the last: unread pixels dimmed,
 * the bitmap enlarged, outlines, number boxes, then the legend below. FilePointOnMap undoes the
 * same placement, so both must keep using kMargin and UsageMapScale alike. The legend's words come
 * from the caller's UsageLegend, by default from UsedRectLine.
 */
#include "authoring/usage_map.h"

#include "authoring/contact_sheet.h"
#include "authoring/labels.h"
#include "base/ansi.h"
#include "base/bitmap.h"

#include <QStringList>
#include <algorithm>

namespace {

// Space around the map and between it and the legend.
constexpr int kMargin = 8;
constexpr int kLongestSide = 256;
constexpr int kMostScale = 16;
// The outline of a rectangle: black outside, white inside, so that it shows on any bitmap.
constexpr uint32_t kOutlineOuter = 0x000000;
constexpr uint32_t kOutlineInner = 0xFFFFFF;
constexpr uint32_t kNumberBox = 0xFFFFFF;

// A pixel nothing reads: washed out towards grey, each channel between 0x60 and 0x9F.
constexpr uint32_t Dimmed(uint32_t pixel) {
    // The mask drops the bits that the shift carries in from the neighbouring channel, and the
    // alpha with them. A channel is then at most 0x3F, so adding 0x60 never carries: 0xFF00FF
    // becomes 0x3F003F, then 0x9F609F.
    return ((pixel >> 2) & 0x3F3F3F) + 0x606060;
}

// Paints four strips one pixel thick just inside r, whose right and bottom edges are exclusive.
void Frame(QImage& picture, Rect r, uint32_t pixel) {
    FillRect(picture, {r.Left, r.Top, r.Right, r.Top + 1}, pixel);
    FillRect(picture, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, pixel);
    FillRect(picture, {r.Left, r.Top, r.Left + 1, r.Bottom}, pixel);
    FillRect(picture, {r.Right - 1, r.Top, r.Right, r.Bottom}, pixel);
}

// "4" for one column or row, "4..9" for more.
QString Span(int32_t from, int32_t to) {
    // The end is exclusive: 0 and 16 give "0..15".
    return to - from == 1 ? QString::number(from) : QString("%1..%2").arg(from).arg(to - 1);
}

} // namespace

int UsageMapScale(int width, int height) {
    // The 1 keeps an empty bitmap from dividing by zero.
    const int longest = std::max({width, height, 1});
    // Whole division, then the limits: a longest side of 100 gives 2, 300 gives 0 raised to 1, and
    // 10 gives 25 cut to 16.
    return std::clamp(kLongestSide / longest, 1, kMostScale);
}

std::optional<Point> FilePointOnMap(const BitmapUsage& usage, int x, int y) {
    const int scale = UsageMapScale(usage.width, usage.height);
    const int mapX = x - kMargin;
    const int mapY = y - kMargin;
    // Negative offsets must go before the division, which rounds towards zero and would turn -3 /
    // 4 into pixel 0. An empty bitmap has no point that passes.
    if (mapX < 0 || mapY < 0 || mapX >= usage.width * scale || mapY >= usage.height * scale) {
        return std::nullopt;
    }
    // With a 32 pixel bitmap the scale is 8, so x = 20 is 12 past the margin and shows file column
    // 1.
    return Point{mapX / scale, mapY / scale};
}

QString UsedRectText(const Viewer& viewer, const UsedRect& used) {
    const WindowList& windows = viewer.Layout.Windows;
    QString text = used.window >= 0 && size_t(used.window) < windows.size()
                       ? DecodeSjis(windows[size_t(used.window)].Name)
                       : QString();
    if (used.line > 0) {
        text += QString(" line %1").arg(used.line);
    }
    text += QString(", %1 look, ").arg(LookName(used.look));
    text += used.reader == UsageReader::PaletteCell
                ? QString("palette cell %1").arg(used.paletteIndex)
                : QString(ReaderName(used.reader));
    if (!used.shown) {
        text += ", hidden";
    }
    if (used.optional) {
        text += ", optional";
    }
    if (!used.sharedWith.empty()) {
        QStringList others;
        for (const int n : used.sharedWith) {
            others << QString::number(n);
        }
        text += "; also read by " + others.join(", ");
    }
    return text;
}

QString UsedRectLine(const Viewer& viewer, const UsedRect& used) {
    const Rect& r = used.rect;
    // The descriptive text goes in last, so that a percent sign and digit in a window's name is
    // not taken for a placeholder by a later arg.
    return QString("%1: x %2, y %3: %4")
        .arg(used.number)
        .arg(Span(r.Left, r.Right))
        .arg(Span(r.Top, r.Bottom))
        .arg(UsedRectText(viewer, used));
}

QImage UsageMapPicture(const Viewer& viewer, const QImage* bitmap, const BitmapUsage& usage,
                       const UsageLegend& words) {
    const int scale = UsageMapScale(usage.width, usage.height);
    // A deep copy, so the dimming below leaves the caller's bitmap as it was. A bitmap of another
    // size is not used, because the counts are indexed by the usage's width and height.
    QImage pixels = bitmap && bitmap->size() == QSize(usage.width, usage.height)
                        ? bitmap->copy()
                        : NewBitmap(usage.width, usage.height, kFuchsia);
    const std::vector<uint16_t> counts = UseCounts(usage);
    for (int y = 0; y < usage.height; ++y) {
        // Rows are handled as 32-bit words, so the bitmap must have a 32-bit format.
        auto* row = reinterpret_cast<uint32_t*>(pixels.scanLine(y));
        const uint16_t* used = counts.data() + size_t(y) * size_t(usage.width);
        for (int x = 0; x < usage.width; ++x) {
            if (used[x] == 0) {
                // Dimmed returns no alpha, so it is put back as opaque.
                row[x] = 0xFF000000u | Dimmed(row[x]);
            }
        }
    }

    QStringList legend;
    int width = usage.width * scale;
    for (const UsedRect& used : usage.rects) {
        legend << words.line(viewer, used);
        // The legend is measured before the picture is made: its longest line may be wider than
        // the map and then sets the picture's width.
        width = std::max(width, LabelWidth(legend.back()));
    }
    if (usage.rects.empty()) {
        legend << words.nothingReads;
        width = std::max(width, LabelWidth(legend.back()));
    }
    const int lineHeight = LabelHeight();
    const int mapHeight = usage.height * scale;
    QImage out = NewBitmap(width + 2 * kMargin,
                           kMargin + mapHeight + kMargin + legend.size() * lineHeight + kMargin,
                           kSheetBackground);
    // Enlarged straight into its place in the picture, every pixel of it written.
    QImage map(out.bits() + kMargin * out.bytesPerLine() + kMargin * 4, usage.width * scale,
               mapHeight, out.bytesPerLine(), out.format());
    // The map image owns no memory: it wraps out's buffer with out's stride, starting kMargin rows
    // down and kMargin pixels of four bytes in, so the enlarged pixels land in out itself.
    EnlargeNearest(map, pixels, {0, 0, usage.width, usage.height}, scale);

    for (const UsedRect& used : usage.rects) {
        const Rect r{kMargin + used.rect.Left * scale, kMargin + used.rect.Top * scale,
                     kMargin + used.rect.Right * scale, kMargin + used.rect.Bottom * scale};
        Frame(out, r, kOutlineOuter);
        // The white line needs at least 3 pixels each way; a rectangle 2 pixels wide at scale 1
        // gets the black one alone.
        if (r.Right - r.Left > 2 && r.Bottom - r.Top > 2) {
            Frame(out, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, kOutlineInner);
        }
    }
    // Numbers after every outline, so that no outline crosses one; inside a rectangle where
    // they fit, else just right of it. A rectangle that an earlier one equals keeps that one's
    // number alone: the legend says which others read it.
    for (const UsedRect& used : usage.rects) {
        if (RepeatsAnEarlierRect(usage, used)) {
            continue;
        }
        const QString number = QString::number(used.number);
        const int w = LabelWidth(number) + 2;
        const Rect r{kMargin + used.rect.Left * scale, kMargin + used.rect.Top * scale,
                     kMargin + used.rect.Right * scale, kMargin + used.rect.Bottom * scale};
        // The box starts one pixel in and must end one pixel short of the far edge, hence the 2:
        // it may cover the white line but leaves the black one whole.
        const bool inside = r.Right - r.Left >= w + 2 && r.Bottom - r.Top >= lineHeight + 2;
        const int x = inside ? r.Left + 1 : r.Right;
        const int y = inside ? r.Top + 1 : r.Top;
        FillRect(out, {x, y, x + w, y + lineHeight}, kNumberBox);
        DrawLabel(out, x + 1, y, w, number);
    }
    int y = kMargin + mapHeight + kMargin;
    for (const QString& line : legend) {
        DrawLabel(out, kMargin, y, width, line);
        y += lineHeight;
    }
    return out;
}
