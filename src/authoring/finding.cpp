/*
 * Gives finding kinds their fixed report names and gathers picked pixels into a count, a bounding
 * box and a short sample.
 */
#include "authoring/finding.h"

#include <algorithm>

std::string_view KindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::Unreadable:
        return "unreadable";
    case FindingKind::Missing:
        return "missing";
    case FindingKind::Depth:
        return "depth";
    case FindingKind::Size:
        return "size";
    case FindingKind::BecomesKey:
        return "becomes-key";
    case FindingKind::NearKey:
        return "near-key";
    case FindingKind::Unused:
        return "unused";
    case FindingKind::CaseOnly:
        return "case-only";
    case FindingKind::CaseDuplicate:
        return "case-duplicate";
    case FindingKind::SameName:
        return "same-name";
    case FindingKind::Litter:
        return "litter";
    case FindingKind::Img:
        return "img";
    case FindingKind::Layout:
        return "layout";
    case FindingKind::UnsafeName:
        return "unsafe-name";
    case FindingKind::Collision:
        return "collision";
    case FindingKind::Encoding:
        return "encoding";
    case FindingKind::CutShort:
        return "cut-short";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "layout";
}

void PixelSet::Add(int32_t x, int32_t y) {
    // The first pixel sets the box outright; merging it with the initial zeros would stretch the
    // box to the corner. Adding (3,4) gives 3,4 to 4,5, and then (1,6) gives 1,4 to 4,7.
    if (count == 0) {
        left = x;
        top = y;
        right = x + 1;
        bottom = y + 1;
    } else {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    ++count;
    // The sample stops at five while the count and box go on, and it keeps the caller's order.
    if (first.size() < kFirstShown) {
        first.push_back({x, y});
    }
}
