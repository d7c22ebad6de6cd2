// Where a file of the skin shows in the view: the elements of the shown windows that draw it,
// and where a finding's pixels of that file land. The shell draws these over the view; the
// view's own pixels never hold them.
#pragma once

#include "authoring/finding.h"
#include "base/bitmap.h"
#include "compose/viewer.h"

#include <vector>

struct ElementOutline {
    int window = -1;
    int element = -1;
    // In view pixels, cut to the window.
    Rect rect;
    // The file has no pixels (it is missing or unreadable): the rectangle is where it would
    // draw at the size setting.txt gives it.
    bool absent = false;
};

// Every element of a shown window that takes pixels from the file (in any of its looks) or,
// for the colorchip, its fill colour; in window order, then element order.
std::vector<ElementOutline> ElementsDrawingFile(const Viewer& viewer, int fileIndex);

// The view pixels where the file's pixels `points` (file coordinates) land, for every image
// element that draws the file; points outside their window are left out.
std::vector<Point> PointsInView(const Viewer& viewer, int fileIndex,
                                const std::vector<Point>& points);
