// Comparing the skin on the view with another version of it: another folder, or the skin as it
// was when it was opened. The skin session holds both versions side by side, the other one in
// the shown one's arrangement; this works out what changed between them, again whenever the
// session's versions or their arrangement changed.
#pragma once

#include "authoring/compare.h"
#include "session/session.h"

#include <QString>
#include <cstdint>
#include <vector>

class VersionComparison {
public:
    explicit VersionComparison(const SkinSession& session) : session_(session) {}

    bool Active() const { return session_.Comparing(); }
    // The other version is on the view, the current one held beside it.
    bool OtherShown() const { return session_.OtherShown(); }
    // How the other version is named to the person: a folder's name, or "the version at open".
    const QString& OtherName() const { return session_.OtherName(); }
    // From the current version to the other one; the view's part as last followed.
    const VersionChanges& Changes() const { return changes_; }
    // Boxes around the view's changed pixels in the arrangement last followed.
    const std::vector<Rect>& Outlines() const { return outlines_; }

    // Works the changes out again where the session's versions or their arrangement changed
    // since the last time: all of them for new versions or other optional images, the view's
    // part for another arrangement.
    void Update();

private:
    void FindViewChanges();

    const SkinSession& session_;
    uint64_t versions_ = 0;
    uint64_t arranged_ = 0;
    bool optionalShown_ = false;
    VersionChanges changes_;
    std::vector<Rect> outlines_;
};
