// The skin session: the program's interface to a loaded skin. It holds the skin's place, the
// options every load takes (file check, optional images, checked layout set, background) as
// plain values, the loaded version and, during a comparison, the other version beside it. Every
// load goes through one recipe, Stage, and each committed load is announced once. The main form
// binds its menus to it; kelvane-render, the soak and the benchmarks use it directly.
#pragma once

#include "base/host.h"
#include "base/menu.h"
#include "base/msg_table.h"
#include "compose/interaction.h"
#include "compose/viewer.h"
#include "session/skin_session.h"
#include "skin/skin_place.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// A version of the skin: a viewer a load staged and what that load found.
struct KeptVersion {
    Viewer viewer;
    LoadRecord load;
};

// A copy of a loaded version to keep; its bitmaps share their pixels with the original.
KeptVersion KeepVersion(const Viewer& viewer, const LoadRecord& load);

// A load that stopped outside its own messages, for example at a package that cannot be read:
// what() is its English words, Stop() the rest, for a text in another language.
class LoadStopped : public std::runtime_error {
public:
    explicit LoadStopped(LoadStop stop)
        : std::runtime_error(stop.message.toStdString()), stop_(std::move(stop)) {}
    const LoadStop& Stop() const { return stop_; }

private:
    LoadStop stop_;
};

class SkinSession {
public:
    // `host` hears the loads' messages and questions and the announcements.
    SkinSession(Host& host, std::filesystem::path programDir, std::filesystem::path settingsFile);
    SkinSession(const SkinSession&) = delete;
    SkinSession& operator=(const SkinSession&) = delete;

    const std::filesystem::path& ProgramDir() const { return programDir_; }
    const std::filesystem::path& SettingsFile() const { return settingsFile_; }
    // The messages the loads and the drawing show, in the chosen language.
    const MsgTable& Messages() const { return msg_; }
    void SetMessages(MsgTable msg) { msg_ = std::move(msg); }

    // The view of `width` x `height` pixels before the first load draws the background into it.
    void StartView(int width, int height);

    // Where the skin lies; empty before the first is chosen.
    const SkinPlace& Place() const { return place_; }
    // Another skin: ends a comparison, and the next whole load is the version at open.
    void SetPlace(SkinPlace place);

    // The options each load takes. None of them redraws.
    bool FileCheck() const { return fileCheck_; }
    void SetFileCheck(bool on) { fileCheck_ = on; }
    bool OptionalShown() const { return optionalShown_; }
    void SetOptionalShown(bool shown);
    // The layout set (0 to 8 the user's, kPresetUsual, kPresetFried) the windows take their
    // places from.
    int CheckedSet() const { return set_; }
    void CheckSet(int set) { set_ = set; }
    // Live reload: a change of the skin's files loads it again (authoring/live_reload.h). It
    // watches the files of the current version, which goes back on the view.
    bool LiveReloadOn() const { return liveReload_; }
    void SetLiveReload(bool on);

    // What a load keeps of the loaded version.
    enum class Keep {
        // Open and Reload: the windows take the checked set's places, the file check asks its
        // questions and the user's sets are read again.
        Options,
        // Live reload and another version: every window keeps its place, visibility and
        // stacking, nothing is asked, and the loaded version stays whole until a commit.
        Arrangement,
    };
    // The one load recipe: stages the skin at `place` into `next` with this session's program
    // folder, description, options and background. `lines`: the description's lines when read
    // again. Messages and questions go to `host`.
    LoadOutcome Stage(Viewer& next, const SkinPlace& place, Keep keep, Host& host,
                      const std::vector<AnsiString>* lines = nullptr) const;
    // Loads the skin at its place with the questions of the file check, and commits what came
    // of it. A failure that is none of the load's own messages is raised afterwards, as
    // LoadStopped.
    void Load();
    // Reads the package at `place` for the next Load at that place while the loaded version is
    // still whole, so that a package that cannot be read changes nothing; why it cannot, which
    // becomes the last attempt's stop. Nothing for a folder.
    std::optional<LoadStop> ReadPackageFirst(const SkinPlace& place);
    // Why the last load attempt stopped when it committed nothing (a package that could not be
    // read, a live reload whose load stopped); the loaded version is the last good one. Cleared
    // by the next commit.
    const std::optional<LoadStop>& AttemptStop() const { return attemptStop_; }
    // Loads the skin again without a question or a message box, rereading setting.txt first
    // when `descriptionChanged`, and commits the new load only when it is whole (see
    // QuietLoadFailure). Nothing when it committed, else why not.
    std::optional<QuietFailure> ReloadQuietly(bool descriptionChanged);
    // Another version of the skin at `place`, staged as a comparison holds it; nothing is asked.
    LoadOutcome StageVersion(Viewer& next, const SkinPlace& place, Host& host) const;

    // Hears every committed load before it is announced (Aspect::SkinLoaded), and every change
    // of the comparison (before Aspect::ShownVersion): `viewChanged` when another version went
    // on the view.
    std::function<void(const LoadOutcome&)> onCommitted;
    std::function<void(bool viewChanged)> onShownVersion;
    // Counts the committed loads, so that what follows them can tell a new one.
    uint64_t LoadCount() const { return loadCount_; }

    // The loaded version: what the commands act on.
    const Viewer& Current() const { return current_.viewer; }
    const LoadRecord& CurrentLoad() const { return current_.load; }
    // The version on the view: the current one, or during a comparison maybe the other.
    const Viewer& Shown() const { return OtherShown() ? other_->viewer : current_.viewer; }
    const LoadRecord& ShownLoad() const { return OtherShown() ? other_->load : current_.load; }
    // The view's pixels, wherever the version shown keeps them.
    const QImage& View() const { return Shown().View; }

    // Commands on the current version; the current version goes on the view first.
    // Lays a picture, tiled, as the background, then applies the checked set.
    void LayBackground(const QImage& picture);
    // Places, shows and hides every window as layout set `set` says, checks it and redraws.
    void ApplySet(int set);
    void ApplyCheckedSet();
    // Keeps the windows' places in the checked set and writes it into the settings file; false
    // when the checked set is a preset, which cannot be saved.
    bool SaveCheckedSet();
    // Shows or hides the window of a Show-menu item.
    void ToggleWindow(MenuItem& item);
    // Frees the bitmaps of every version.
    void Free();

    // The pointer on the view acts on the version shown.
    void MouseDown(MouseButton button, int x, int y);
    void MouseMove(bool leftHeld, int x, int y);
    void MouseUp(MouseButton button, int x, int y);

    // A comparison of the current version with another.
    bool Comparing() const { return other_.has_value(); }
    bool OtherShown() const { return other_ && otherShown_; }
    const QString& OtherName() const { return otherName_; }
    const Viewer& Other() const { return other_->viewer; }
    const LoadRecord& OtherLoad() const { return other_->load; }
    // The version the view shows not: drawn in the shown one's arrangement.
    const Viewer& Hidden() const { return OtherShown() ? current_.viewer : other_->viewer; }
    // The skin as this place's first whole load found it, if it did.
    const std::optional<KeptVersion>& Opened() const { return opened_; }
    // Loads the version of the skin at `place` as StageVersion does, asking nothing and showing
    // no message box, and compares with it, named so; why it did not load, when it did not (an
    // empty stop when the load said nothing).
    std::optional<LoadStop> CompareWith(const SkinPlace& place, QString name);
    // Starts comparing with `other`, which takes the current version's arrangement.
    void StartComparison(KeptVersion other, QString name);
    void EndComparison();
    // Puts the other version on the view, or the current one back.
    void ExchangeVersions();
    // The hidden version takes the shown one's arrangement, background and options when any of
    // them changed since it last did; true when it did.
    bool FollowShown();
    // Counts the times the hidden version was arranged after the shown one, and the times the
    // versions themselves changed (a comparison began, the current version was loaded again),
    // so that what compares them can tell when to look again.
    uint64_t ArrangeCount() const { return arrangeCount_; }
    uint64_t VersionCount() const { return versionCount_; }

    // The current version, to change it: it goes back on the view first. Every command that
    // changes the skin on the view reaches it so.
    Viewer& Edit();

private:
    void Commit(Viewer&& next, LoadOutcome&& outcome);
    void Arrange(bool counted);
    void ShownVersionChanged(bool viewChanged);

    Host& host_;
    std::filesystem::path programDir_;
    std::filesystem::path settingsFile_;
    MsgTable msg_;
    SkinPlace place_;
    bool fileCheck_ = false;
    bool optionalShown_ = false;
    int set_ = kPresetUsual;
    bool liveReload_ = true;
    // A package read ahead of its load, and the place it was read for.
    std::shared_ptr<const Package> readPackage_;
    SkinPlace readPlace_;
    std::optional<LoadStop> attemptStop_;

    KeptVersion current_;
    uint64_t loadCount_ = 0;
    std::optional<KeptVersion> opened_;
    bool openedPending_ = false;

    std::optional<KeptVersion> other_;
    bool otherShown_ = false;
    QString otherName_;
    // What the hidden version was last arranged from, and whether it has been drawn since it
    // left the view (where the pointer may have left a hover look).
    std::vector<int64_t> arrangedFrom_;
    bool hiddenDrawn_ = false;
    uint64_t arrangeCount_ = 0;
    uint64_t versionCount_ = 0;
};
