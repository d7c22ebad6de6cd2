// Questions asked of a bitmap's usage while the author looks at the view or at a map: which
// rectangles hold a pixel of the file, and which other places read the pixel that made a point
// of the view. Worked out when asked, from the usage and the pixel's provenance.
#pragma once

#include "authoring/usage.h"
#include "compose/viewer.h"
#include "skin/load_pass.h"

#include <vector>

// The rectangles of `usage` that hold pixel (x, y) of the file, in list order.
std::vector<const UsedRect*> RectsHolding(const BitmapUsage& usage, int x, int y);

// The rectangle that pixel (x, y) of the file is most plainly part of: the smallest that holds
// it, the first of those as small; null where nothing reads it.
const UsedRect* InnermostRectAt(const BitmapUsage& usage, int x, int y);

// Every place but the one on the view that reads the file pixel which made view point (x, y):
// the rectangles holding it of every element and look other than the element, in the look it
// is drawn in, that wrote the point. Empty where the point's colour comes from no file.
std::vector<UsedRect> OthersReadingViewPixel(const Viewer& viewer, const LoadRecord& load, int x,
                                             int y);
