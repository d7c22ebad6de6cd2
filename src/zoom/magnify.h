// The magnifier's picture: the view around a point, enlarged by a whole factor.
#pragma once

#include <QImage>

// Fills `picture` (already of the magnifier's client size) with the view around (x, y)
// enlarged `factor` times (below 1 counts as 1), each view pixel a factor x factor block. The
// region is centred on the point but stops at the view's edges; enlarged pixels that do not
// fit at the right and bottom are cut off. Where a view smaller than the region leaves part of
// it outside, that part shows fuchsia.
void ZoomAt(QImage& picture, const QImage& view, int x, int y, int factor);

// The view point that ZoomAt shows at the picture's top left for the same arguments.
QPoint ZoomOrigin(QSize picture, QSize view, int x, int y, int factor);
