#include "authoring/version_compare.h"

#include "base/headless_host.h"
#include "base/msg_table.h"
#include "compose/arrangement.h"
#include "compose/drawing_copy.h"

#include <filesystem>
#include <utility>

namespace {

// A version taken off the view holds no pointer state: no hover look, no drag.
void ForgetPointer(Viewer& viewer) {
    viewer.HotWindow = -1;
    viewer.HotElement = -1;
    viewer.HotActive = false;
    viewer.DragWindow = -1;
    viewer.DragBackground.reset();
}

} // namespace

KeptVersion KeepVersion(const Viewer& viewer, const LoadRecord& load) {
    return {DrawingCopy(viewer), load};
}

std::vector<int64_t> VersionComparison::ArrangementOf(const Viewer& viewer) {
    std::vector<int64_t> key = {viewer.OptionalShown, viewer.View.width(), viewer.View.height(),
                                viewer.BackBitmap.cacheKey(),
                                int64_t(viewer.Layout.Windows.size())};
    for (const vWindow& w : viewer.Layout.Windows) {
        key.insert(key.end(), {w.Left, w.Top, w.Visible});
    }
    key.insert(key.end(), viewer.ZOrder.begin(), viewer.ZOrder.end());
    return key;
}

void VersionComparison::Arrange(const Viewer& shown, const LayoutSet* set) {
    Viewer& held = held_.viewer;
    held.BackBitmap = shown.BackBitmap;
    held.OptionalShown = shown.OptionalShown;
    KeepArrangement(held, shown, set);
    ForgetPointer(held);
    HeadlessHost quiet;
    RedrawView(held, quiet, BuiltInMessages());
    heldDrawn_ = true;
}

void VersionComparison::FindViewChanges(const Viewer& shown) {
    const QImage normal = NormalView(shown);
    changes_.view = ComparePictures(normal, held_.viewer.View);
    outlines_ = ChangedRegions(normal, held_.viewer.View);
    arrangedFrom_ = ArrangementOf(shown);
}

void VersionComparison::FindChanges(const Viewer& shown, const LoadRecord& shownLoad) {
    const SkinVersion onView{&shown, &shownLoad};
    const SkinVersion held{&held_.viewer, &held_.load};
    changes_ = otherShown_ ? CompareVersions(held, onView) : CompareVersions(onView, held);
    optionalShown_ = shown.OptionalShown;
    FindViewChanges(shown);
}

void VersionComparison::Start(KeptVersion other, QString otherName, const Viewer& shown,
                              const LoadRecord& shownLoad, const LayoutSet* set) {
    held_ = std::move(other);
    otherName_ = std::move(otherName);
    active_ = true;
    otherShown_ = false;
    Arrange(shown, set);
    FindChanges(shown, shownLoad);
}

void VersionComparison::End(Viewer& shown, LoadRecord& shownLoad) {
    if (OtherShown()) {
        std::swap(shown, held_.viewer);
        std::swap(shownLoad, held_.load);
        ForgetPointer(shown);
        // The current version's arrangement follows what was done to the other one.
        KeepArrangement(shown, held_.viewer, nullptr);
        HeadlessHost quiet;
        RedrawView(shown, quiet, BuiltInMessages());
    }
    active_ = false;
    otherShown_ = false;
    held_ = {};
    changes_ = {};
    outlines_.clear();
    arrangedFrom_.clear();
}

void VersionComparison::Exchange(Viewer& shown, LoadRecord& shownLoad, const LayoutSet* set) {
    if (!active_) {
        return;
    }
    if (!Follow(shown, shownLoad, set) && !heldDrawn_) {
        Arrange(shown, set);
    }
    std::swap(shown, held_.viewer);
    std::swap(shownLoad, held_.load);
    otherShown_ = !otherShown_;
    ForgetPointer(held_.viewer);
    // The version taken off the view may show a hover look: drawn again before it returns.
    heldDrawn_ = false;
    arrangedFrom_ = ArrangementOf(shown);
}

bool VersionComparison::Follow(const Viewer& shown, const LoadRecord& shownLoad,
                               const LayoutSet* set) {
    if (!active_ || ArrangementOf(shown) == arrangedFrom_) {
        return false;
    }
    Arrange(shown, set);
    if (shown.OptionalShown != optionalShown_) {
        // Optional images and texts change the windows' pictures themselves.
        FindChanges(shown, shownLoad);
    } else {
        FindViewChanges(shown);
    }
    return true;
}

void VersionComparison::CurrentReloaded(const Viewer& shown, const LoadRecord& shownLoad,
                                        const LayoutSet* set) {
    if (!active_) {
        return;
    }
    Arrange(shown, set);
    FindChanges(shown, shownLoad);
}
