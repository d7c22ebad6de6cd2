/*
 * Keeps the differences between the session's two versions, using remembered counters to choose
 * between a full comparison, the view's part alone, or no work.
 */
#include "authoring/version_compare.h"

void VersionComparison::FindViewChanges() {
    const QImage normal = NormalView(session_.Shown());
    changes_.view = ComparePictures(normal, session_.Hidden().View);
    outlines_ = ChangedRegions(normal, session_.Hidden().View);
    arranged_ = session_.ArrangeCount();
}

void VersionComparison::Update() {
    if (!session_.Comparing()) {
        // The remembered counters stay, so a later comparison is worked out only once one differs.
        changes_ = {};
        outlines_.clear();
        return;
    }
    const bool optionalShown = session_.Shown().OptionalShown;
    if (session_.VersionCount() != versions_ || optionalShown != optionalShown_) {
        changes_ = CompareVersions({&session_.Current(), &session_.CurrentLoad()},
                                   {&session_.Other(), &session_.OtherLoad()});
        versions_ = session_.VersionCount();
        // Optional images and texts change the windows' pictures themselves.
        optionalShown_ = optionalShown;
        // Must follow the assignment above, which replaces all of changes_, its view part
        // included.
        FindViewChanges();
    } else if (session_.ArrangeCount() != arranged_) {
        FindViewChanges();
    }
}
