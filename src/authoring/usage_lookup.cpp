/*
 * Finds the rectangles holding a file pixel by one scan over a usage's rects, and builds two
 * narrower answers on that scan: the smallest holder, and the other readers of the pixel behind a
 * view point. The first two hand out pointers into the caller's BitmapUsage, good only while its
 * rects stay unchanged. The view query makes its own usage on each call, so it returns copies.
 */
#include "authoring/usage_lookup.h"

#include "compose/compositor.h"
#include "compose/provenance.h"

#include <algorithm>

std::vector<const UsedRect*> RectsHolding(const BitmapUsage& usage, int x, int y) {
    std::vector<const UsedRect*> holding;
    for (const UsedRect& used : usage.rects) {
        const Rect& r = used.rect;
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
            holding.push_back(&used);
        }
    }
    return holding;
}

const UsedRect* InnermostRectAt(const BitmapUsage& usage, int x, int y) {
    const UsedRect* best = nullptr;
    auto area = [](const UsedRect* u) {
        // Widened before multiplying: 65536 x 65536 is 2^32, more than 32 bits hold.
        return int64_t(u->rect.Right - u->rect.Left) * int64_t(u->rect.Bottom - u->rect.Top);
    };
    for (const UsedRect* used : RectsHolding(usage, x, y)) {
        // Strictly smaller, so of equal areas the earlier in list order stays.
        if (!best || area(used) < area(best)) {
            best = used;
        }
    }
    return best;
}

std::vector<UsedRect> OthersReadingViewPixel(const Viewer& viewer, const LoadRecord& load, int x,
                                             int y) {
    const std::optional<PixelOrigin> origin = FindPixelOrigin(viewer, x, y);
    if (!origin || origin->File < 0 || origin->Source == PixelSourceKind::None ||
        origin->Source == PixelSourceKind::Text) {
        return {};
    }
    // The hot element shows its hover or pressed look; every other element its normal one.
    const bool hot = viewer.HotActive && viewer.HotWindow == origin->Window &&
                     viewer.HotElement == origin->Element;
    const int look = hot ? viewer.HotLook : kLookNormal;
    const BitmapUsage usage = UsageOfBitmap(viewer, load, origin->File);
    std::vector<UsedRect> others;
    for (const UsedRect* used : RectsHolding(usage, origin->SourceX, origin->SourceY)) {
        // All three must match: the same element's other looks stay in the answer when they read
        // this pixel too.
        if (used->window == origin->Window && used->element == origin->Element &&
            used->look == look) {
            continue;
        }
        others.push_back(*used);
    }
    return others;
}
