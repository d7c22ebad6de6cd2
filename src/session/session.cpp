/*
 * Keeps the loaded version of a skin and, during a comparison, a second one beside it, and runs
 * loads, commands and pointer input on them. A load is staged into a separate Viewer, which Commit
 * then moves into current_, counts and announces. Layout, background and reload commands reach the
 * current version through Edit, which first puts it back on the view, while pointer input goes to
 * the version shown. During a comparison arrangedFrom_ and hiddenDrawn_ tell whether the hidden
 * version still matches the shown one, so that it is drawn again only when needed.
 */
#include "session/session.h"

#include "base/bitmap.h"
#include "base/headless_host.h"
#include "compose/arrangement.h"
#include "compose/drawing_copy.h"
#include "compose/show_menu.h"
#include "io/ini_file.h"
#include "io/text_file.h"
#include "layout/layout_sets.h"

#include <stdexcept>

namespace {

// A version taken off the view holds no pointer state: no hover look, no drag.
void ForgetPointer(Viewer& viewer) {
    viewer.HotWindow = -1;
    viewer.HotElement = -1;
    viewer.HotActive = false;
    viewer.DragWindow = -1;
    viewer.DragBackground.reset();
}

// Everything of the shown version that the hidden one must follow.
std::vector<int64_t> ArrangementOf(const Viewer& viewer) {
    // Two keys are compared as whole vectors. With 2 windows the key holds 5 leading values, 6 for
    // the windows and then the stacking order; the window count keeps the last two parts from
    // being mistaken for each other. cacheKey stands for the background's pixels, so a new picture
    // counts as a change even if it looks the same.
    std::vector<int64_t> key = {viewer.OptionalShown, viewer.View.width(), viewer.View.height(),
                                viewer.BackBitmap.cacheKey(),
                                int64_t(viewer.Layout.Windows.size())};
    for (const vWindow& w : viewer.Layout.Windows) {
        key.insert(key.end(), {w.Left, w.Top, w.Visible});
    }
    key.insert(key.end(), viewer.ZOrder.begin(), viewer.ZOrder.end());
    return key;
}

// The loads that ask nothing tell this host, never a message box.
struct QuietHost : HeadlessHost {
    QuietHost() { defaultAnswer = false; }
};

} // namespace

KeptVersion KeepVersion(const Viewer& viewer, const LoadRecord& load) {
    return {DrawingCopy(viewer), load};
}

SkinSession::SkinSession(Host& host, std::filesystem::path programDir,
                         std::filesystem::path settingsFile)
    : host_(host), programDir_(std::move(programDir)), settingsFile_(std::move(settingsFile)),
      msg_(BuiltInMessages()) {}

void SkinSession::StartView(int width, int height) {
    current_.viewer.View = NewBitmap(width, height, 0xF0F0F0);
    current_.viewer.BackBitmap = NewBitmap(width, height, kFuchsia);
}

void SkinSession::SetPlace(SkinPlace place) {
    EndComparison();
    opened_.reset();
    // Stays set until a commit whose viewer is Loaded, so a load that stops does not use up the
    // chance to keep the version at open.
    openedPending_ = true;
    place_ = std::move(place);
}

void SkinSession::SetOptionalShown(bool shown) {
    optionalShown_ = shown;
    // The member serves later loads and the viewer's copy the loaded version. The copy is part of
    // ArrangementOf, so a comparison notices the change.
    Edit().OptionalShown = shown;
}

void SkinSession::SetLiveReload(bool on) {
    liveReload_ = on;
    Edit();
}

// Loading.

LoadOutcome SkinSession::Stage(Viewer& next, const SkinPlace& place, Keep keep, Host& host,
                               const std::vector<AnsiString>* lines) const {
    const Viewer& now = current_.viewer;
    // The staged viewer starts from the current version. Copied QImages share their pixels until
    // one side is drawn on, so staging leaves the shown view as it is.
    next.Layout = now.Layout;
    next.OptionalShown = optionalShown_;
    next.BackBitmap = now.BackBitmap;
    next.Scratch = now.Scratch;
    next.View = now.View;

    LoadRequest request;
    request.programDir = programDir_;
    request.settingsFile = settingsFile_;
    request.msg = &msg_;
    request.place = place;
    request.set = set_;
    // A package read ahead counts only for the place it was read for; a version staged from
    // elsewhere must not get its files.
    if (readPackage_ && place == readPlace_) {
        request.package = readPackage_;
    }
    if (keep == Keep::Options) {
        request.fileCheck = fileCheck_;
    } else {
        request.readUserSets = false;
        // A pointer into current_, so the loaded version must not be replaced before StageLoad
        // returns.
        request.keepArrangementOf = &now;
    }
    // Lines equal to the loaded ones are not passed on: a setting.txt that was saved again
    // unchanged does not cause its layout to be read again.
    if (lines && *lines != now.Layout.Lines) {
        request.readLayout = true;
        request.layoutLines = lines;
    }
    // At -1 the copied layout was not read whole, so no buffers are made from its windows here.
    if (!request.readLayout && next.Layout.ColorChipIndex != -1) {
        // The windows keep their buffers' sizes: fresh buffers, so that the shown view stays
        // whole until the new load is committed.
        try {
            next.WindowBuffers = NewWindowBuffers(next.Layout.Windows, programDir_ / "setting.txt");
        } catch (const std::exception& e) {
            LoadOutcome outcome;
            // The exception becomes a stop of kind Error, so that callers handle it like any other
            // stopped load; Load throws it again as LoadStopped.
            outcome.record.stop =
                LoadStop{LoadStop::Kind::Error, QString::fromStdString(e.what()), 0, {}};
            return outcome;
        }
        next.ZOrder = now.ZOrder;
    }
    return StageLoad(next, request, host);
}

void SkinSession::Load() {
    // The old skin's bitmaps go first.
    Viewer& now = Edit();
    // Unlike ReloadQuietly, this load does not keep the old version when it fails: whatever Stage
    // returns is committed, stopped or not.
    now.Loaded = false;
    now.SkinFiles.clear();
    Viewer next;
    LoadOutcome outcome = Stage(next, place_, Keep::Options, host_);
    // Dropped whether or not it was used, so that a later Load does not take files from an old
    // reading.
    readPackage_.reset();
    // Copied before the outcome is moved into Commit. The throw comes last, when the session's
    // state is settled and its listeners have been told.
    const std::optional<LoadStop> stop = outcome.record.stop;
    Commit(std::move(next), std::move(outcome));
    if (stop && stop->kind == LoadStop::Kind::Error) {
        // Not one of the load's own messages: the standard error display shows it.
        throw LoadStopped(*stop);
    }
}

std::optional<LoadStop> SkinSession::ReadPackageFirst(const SkinPlace& place) {
    readPackage_.reset();
    if (!place.IsPackage()) {
        return std::nullopt;
    }
    auto read = ReadPackage(place.Path(), host_);
    if (LoadStop* stop = std::get_if<LoadStop>(&read)) {
        attemptStop_ = *stop;
        host_.StateChanged(Aspect::LoadAttempt);
        return attemptStop_;
    }
    readPackage_ = std::get<std::shared_ptr<const Package>>(std::move(read));
    readPlace_ = place;
    return std::nullopt;
}

std::optional<QuietFailure> SkinSession::ReloadQuietly(bool descriptionChanged) {
    Edit();
    QuietHost quiet;
    std::vector<AnsiString> lines;
    if (descriptionChanged) {
        const std::filesystem::path setting = programDir_ / "setting.txt";
        try {
            lines = ReadLines(setting);
        } catch (const std::exception& e) {
            std::error_code ec;
            // The overload with an error code does not throw, which would otherwise escape from
            // this handler.
            if (!std::filesystem::exists(setting, ec)) {
                // Some editors delete the old file before they write the new one.
                QuietFailure gone{QuietFailure::Kind::FileGone, "setting.txt", {}};
                gone.midWrite = true;
                return gone;
            }
            QuietFailure failure{QuietFailure::Kind::Error, {}, QString::fromStdString(e.what())};
            // Only a FileReadError carries a fault to pass on; any other exception leaves just its
            // message.
            if (const auto* read = dynamic_cast<const FileReadError*>(&e)) {
                failure.name = "setting.txt";
                failure.fault = read->Fault();
            }
            return failure;
        }
    }
    Viewer next;
    LoadOutcome outcome =
        Stage(next, place_, Keep::Arrangement, quiet, descriptionChanged ? &lines : nullptr);
    // The staged load is judged against the loaded one before anything is replaced. On a failure
    // `next` is simply discarded, and the current version remains as it was.
    if (std::optional<QuietFailure> failure =
            QuietLoadFailure(outcome, next.Layout.FileList, next.SkinFiles, current_.load,
                             current_.viewer.Layout.FileList, lines)) {
        // Announced only when the stop differs, so repeated reloads that fail the same way tell
        // the host once. A failure without a stop clears the earlier one.
        if (attemptStop_ != outcome.record.stop) {
            attemptStop_ = outcome.record.stop;
            host_.StateChanged(Aspect::LoadAttempt);
        }
        return failure;
    }
    // The file check asked nothing: it stays as the person left it.
    outcome.fileCheck = fileCheck_;
    Commit(std::move(next), std::move(outcome));
    return std::nullopt;
}

LoadOutcome SkinSession::StageVersion(Viewer& next, const SkinPlace& place, Host& host) const {
    return Stage(next, place, Keep::Arrangement, host);
}

void SkinSession::Commit(Viewer&& next, LoadOutcome&& outcome) {
    current_.viewer = std::move(next);
    current_.load = std::move(outcome.record);
    attemptStop_.reset();
    ++loadCount_;
    fileCheck_ = outcome.fileCheck;
    if (current_.viewer.Loaded && openedPending_) {
        opened_ = KeepVersion(current_.viewer, current_.load);
        openedPending_ = false;
    }
    // Taken before other_ may be reset below, so that the end of a comparison is still announced.
    const bool comparing = Comparing();
    if (comparing && current_.viewer.Loaded) {
        ++versionCount_;
        Arrange(true);
    } else if (comparing) {
        // A load that did not succeed leaves nothing to compare with. EndComparison is not used,
        // since the current version was just replaced and has no arrangement to take over.
        other_.reset();
        otherShown_ = false;
        arrangedFrom_.clear();
    }
    if (onCommitted) {
        // The record has already been moved into current_.load by now; a listener finds it through
        // CurrentLoad.
        onCommitted(outcome);
    }
    if (comparing) {
        ShownVersionChanged(false);
    }
    host_.StateChanged(Aspect::SkinLoaded);
}

// Commands on the current version.

Viewer& SkinSession::Edit() {
    // The exchange first carries over any change made on the other version, so a command starts
    // from the arrangement the person was looking at.
    if (OtherShown()) {
        ExchangeVersions();
    }
    return current_.viewer;
}

void SkinSession::LayBackground(const QImage& picture) {
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0) {
        // Tiling steps by the picture's size; an empty picture leaves the background.
        return;
    }
    Viewer& viewer = Edit();
    QImage back = NewBitmap(viewer.View.width(), viewer.View.height(), kFuchsia);
    // Tiles start at multiples of the picture's size: a view 1000 wide and a picture 400 wide give
    // copies at 0, 400 and 800, the last reaching past the edge.
    for (int y = 0; y < back.height(); y += h) {
        for (int x = 0; x < back.width(); x += w) {
            CopyRect(back, x, y, picture, {0, 0, w, h});
        }
    }
    viewer.BackBitmap = std::move(back);
    // This also does the redraw, and it moves the windows back to the set's places. When set_ is
    // below 0, nothing is redrawn here.
    ApplyCheckedSet();
}

void SkinSession::ApplySet(int set) {
    Viewer& viewer = Edit();
    set_ = set;
    // `set` must be an index into Layout.Sets: at() throws for anything else, including a negative
    // number, which becomes a huge size_t.
    PlaceWindows(viewer.Layout.Windows, viewer.Layout.Sets.at(size_t(set)));
    RedrawView(viewer, host_, msg_);
    host_.ViewChanged(0, 0, viewer.View.width(), viewer.View.height());
}

void SkinSession::ApplyCheckedSet() {
    if (set_ >= 0) {
        ApplySet(set_);
    }
}

bool SkinSession::SaveCheckedSet() {
    Viewer& viewer = Edit();
    // Without a checked set there is nothing to save, which counts as success. Sets 0 to 8 are
    // written; from 9 on the answer is false.
    if (set_ < 0) {
        return true;
    }
    if (set_ > 8) {
        return false;
    }
    LayoutSet& set = viewer.Layout.Sets.at(size_t(set_));
    for (const vWindow& w : viewer.Layout.Windows) {
        // The set in memory is updated before the file is written and keeps the new places even
        // when writing fails. The result is still true then, as it tells only whether the set is
        // one that can be saved.
        set[w.Name] = {w.Left, w.Top, w.Visible};
    }
    try {
        SaveLayoutSet(settingsFile_, set_, viewer.Layout.Windows);
    } catch (const IniWriteError&) {
        host_.ShowMessage("ini Write Error");
    }
    return true;
}

void SkinSession::ToggleWindow(MenuItem& item) {
    NShowWindowClick(Edit(), host_, msg_, item);
}

void SkinSession::Free() {
    // Drops the other version directly instead of through EndComparison, so nothing is redrawn or
    // announced.
    other_.reset();
    otherShown_ = false;
    current_.viewer.SkinFiles.clear();
    current_.viewer.WindowBuffers.clear();
    current_.viewer.BackBitmap = QImage();
}

void SkinSession::MouseDown(MouseButton button, int x, int y) {
    // Only the shown version changes here. The hidden one catches up at the next FollowShown or
    // ExchangeVersions, which see that the arrangement differs from arrangedFrom_.
    ViewMouseDown(OtherShown() ? other_->viewer : current_.viewer, host_, msg_, button, x, y);
}

void SkinSession::MouseMove(bool leftHeld, int x, int y) {
    ViewMouseMove(OtherShown() ? other_->viewer : current_.viewer, host_, msg_, leftHeld, x, y);
}

void SkinSession::MouseUp(MouseButton button, int x, int y) {
    ViewMouseUp(OtherShown() ? other_->viewer : current_.viewer, host_, msg_, button, x, y);
}

// Comparing two versions.

void SkinSession::Arrange(bool counted) {
    // Needs a comparison in progress, as other_ is read in either case. The direction follows the
    // view: the shown version gives its arrangement and the hidden one takes it.
    Viewer& hidden = OtherShown() ? current_.viewer : other_->viewer;
    const Viewer& shown = Shown();
    hidden.BackBitmap = shown.BackBitmap;
    hidden.OptionalShown = shown.OptionalShown;
    KeepArrangement(hidden, shown, set_ >= 0 ? &shown.Layout.Sets.at(size_t(set_)) : nullptr);
    ForgetPointer(hidden);
    QuietHost quiet;
    RedrawView(hidden, quiet, BuiltInMessages());
    hiddenDrawn_ = true;
    arrangedFrom_ = ArrangementOf(shown);
    // Uncounted when the hidden version is only drawn afresh and its arrangement is the same, so
    // that those who watch ArrangeCount need not look again.
    if (counted) {
        ++arrangeCount_;
    }
}

void SkinSession::ShownVersionChanged(bool viewChanged) {
    if (onShownVersion) {
        onShownVersion(viewChanged);
    }
    host_.StateChanged(Aspect::ShownVersion);
}

std::optional<LoadStop> SkinSession::CompareWith(const SkinPlace& place, QString name) {
    QuietHost quiet;
    KeptVersion other;
    // Staged into a local version first: if it does not load, a comparison already running goes on
    // untouched.
    LoadOutcome outcome = StageVersion(other.viewer, place, quiet);
    if (!outcome.loaded) {
        return outcome.record.stop.value_or(LoadStop{});
    }
    other.load = std::move(outcome.record);
    StartComparison(std::move(other), std::move(name));
    return std::nullopt;
}

void SkinSession::StartComparison(KeptVersion other, QString name) {
    // If an earlier other version is on the view, its arrangement passes to the current version
    // here, and Arrange below hands it on to the new one.
    EndComparison();
    other_ = std::move(other);
    otherName_ = std::move(name);
    otherShown_ = false;
    ++versionCount_;
    Arrange(true);
    ShownVersionChanged(false);
}

void SkinSession::EndComparison() {
    if (!other_) {
        return;
    }
    const bool otherShown = otherShown_;
    if (otherShown) {
        // The current version's arrangement follows what was done to the other one.
        Viewer& current = current_.viewer;
        ForgetPointer(current);
        // Must come before other_ is reset, because the arrangement is read from it.
        KeepArrangement(current, other_->viewer, nullptr);
        QuietHost quiet;
        RedrawView(current, quiet, BuiltInMessages());
    }
    other_.reset();
    otherShown_ = false;
    arrangedFrom_.clear();
    // Announced once the state is settled, so a listener already finds Comparing() false. The view
    // changed only if the other version was on it, hence the saved flag.
    ShownVersionChanged(otherShown);
}

void SkinSession::ExchangeVersions() {
    if (!other_) {
        return;
    }
    // The hidden version must be ready before it goes on the view. A changed arrangement is
    // carried over and counted; an unchanged one needs only a redraw, and only if the version was
    // not drawn since it left the view. So the first exchange after StartComparison draws nothing,
    // while the exchange back calls Arrange(false).
    if (ArrangementOf(Shown()) != arrangedFrom_) {
        Arrange(true);
    } else if (!hiddenDrawn_) {
        Arrange(false);
    }
    otherShown_ = !otherShown_;
    // The flag has flipped, so this picks the version that just left the view.
    ForgetPointer(OtherShown() ? current_.viewer : other_->viewer);
    // The version taken off the view may show a hover look: drawn again before it returns.
    hiddenDrawn_ = false;
    // Taken again from the version now shown: the two may differ in their number of windows, and
    // the old key would then report a change that nobody made.
    arrangedFrom_ = ArrangementOf(Shown());
    ShownVersionChanged(true);
}

bool SkinSession::FollowShown() {
    // With an unchanged arrangement this ends without drawing or announcing, so it can be called
    // repeatedly.
    if (!other_ || ArrangementOf(Shown()) == arrangedFrom_) {
        return false;
    }
    Arrange(true);
    ShownVersionChanged(false);
    return true;
}
