// Comparing the skin on the view with another version of it: another folder, or the skin as it
// was when it was opened. One of the two versions is on the view, in the main form's viewer; the
// other is held here, with the same arrangement, background and options, ready to be exchanged
// with it (a blink comparison). Every version is a load staged through the one load path.
#pragma once

#include "authoring/compare.h"
#include "compose/viewer.h"
#include "io/file_source.h"
#include "skin/load_pass.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A version of the skin kept aside: a viewer a load staged and what that load found.
struct KeptVersion {
    Viewer viewer;
    LoadRecord load;
};

// A copy of a loaded version to keep; its bitmaps share their pixels with the original.
KeptVersion KeepVersion(const Viewer& viewer, const LoadRecord& load);

class VersionComparison {
public:
    bool Active() const { return active_; }
    // The other version is on the view, the current one held here.
    bool OtherShown() const { return active_ && otherShown_; }
    // How the other version is named to the person: a folder's name, or "the version at open".
    const QString& OtherName() const { return otherName_; }
    // From the other version to the current one; the view's part as last followed.
    const VersionChanges& Changes() const { return changes_; }
    // The version held while the other is on the view.
    const KeptVersion& Held() const { return held_; }
    // Boxes around the view's changed pixels in the arrangement last followed.
    const std::vector<Rect>& Outlines() const { return outlines_; }

    // Starts comparing the current version (`shown`, on the view, loaded by `shownLoad`) with
    // `other`, which takes the current one's arrangement. `set` is the checked layout set, for
    // windows only the other version has.
    void Start(KeptVersion other, QString otherName, const Viewer& shown,
               const LoadRecord& shownLoad, const LayoutSet* set);
    // Ends the comparison with the current version on the view.
    void End(Viewer& shown, LoadRecord& shownLoad);
    // Puts the held version on the view and holds the one that was there.
    void Exchange(Viewer& shown, LoadRecord& shownLoad, const LayoutSet* set);
    // The held version takes the shown one's arrangement, background and options when any of
    // them changed since it last did, and the changes are worked out again; true when they were.
    bool Follow(const Viewer& shown, const LoadRecord& shownLoad, const LayoutSet* set);
    // The current version (on the view) was loaded again: the changes are worked out anew.
    void CurrentReloaded(const Viewer& shown, const LoadRecord& shownLoad, const LayoutSet* set);

private:
    // Everything of the shown version that the held one must follow.
    static std::vector<int64_t> ArrangementOf(const Viewer& viewer);
    void Arrange(const Viewer& shown, const LayoutSet* set);
    void FindChanges(const Viewer& shown, const LoadRecord& shownLoad);
    void FindViewChanges(const Viewer& shown);

    bool active_ = false;
    bool otherShown_ = false;
    QString otherName_;
    KeptVersion held_;
    // What the held version was last arranged from, and whether it must be drawn again anyway
    // (it was on the view, where the pointer may have left a hover look).
    std::vector<int64_t> arrangedFrom_;
    bool heldDrawn_ = false;
    bool optionalShown_ = false;
    VersionChanges changes_;
    std::vector<Rect> outlines_;
};
