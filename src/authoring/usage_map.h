// The usage map of a skin bitmap for people: the bitmap at its own size (magnified by a whole
// factor when small), each used rectangle outlined and numbered, the pixels nothing reads
// dimmed, and under it a legend of what each number is.
#pragma once

#include "authoring/finding.h"
#include "authoring/usage.h"
#include "compose/viewer.h"

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

// The whole factor a bitmap of w x h pixels is magnified by on its map: 1 for a bitmap of 256
// pixels or more on its longer side, at most 16.
int UsageMapScale(int width, int height);

// What one rectangle is, on one line: "Items line 52, hover look, image", with ", hidden" for a
// window the checked set does not show, ", optional" for what only the optional images and
// texts show, and "; also read by 2, 5" where others read some of its pixels.
QString UsedRectText(const Viewer& viewer, const UsedRect& used);

// The rectangle's number, its pixels and what it is: "3: x 0..15, y 4..7: Items line 52, ...".
QString UsedRectLine(const Viewer& viewer, const UsedRect& used);

// The words under a map: a line per rectangle, or one for a file nothing reads.
struct UsageLegend {
    std::function<QString(const Viewer&, const UsedRect&)> line = UsedRectLine;
    QString nothingReads = "nothing reads this file";
};

// The map of `usage` over `bitmap` (null, or empty, for a file without pixels: a fuchsia one
// is drawn), with `legend`'s words under it. The same input always gives the same pixels.
QImage UsageMapPicture(const Viewer& viewer, const QImage* bitmap, const BitmapUsage& usage,
                       const UsageLegend& legend = {});

// The pixel of the file that point (x, y) of the map of `usage` shows; none off the bitmap (on
// the margin or the legend).
std::optional<Point> FilePointOnMap(const BitmapUsage& usage, int x, int y);
