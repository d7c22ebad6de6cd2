/*
 * Turns reports of changed paths into quiet reloads of the session. FilesChanged, WaitEnded and
 * CatchUp do nothing while live reload is not active; otherwise they go through Attempt, which
 * records the stamps, runs the load and sorts the result into committed, waiting or failed.
 * `shown_` is the failure the status line reports and `waiting_` one held back from it; while
 * either is set, the next change reads setting.txt again.
 */
#include "authoring/live_reload.h"

#include "skin/skin_names.h"

#include <algorithm>

bool LiveReload::Active() const {
    return session_.LiveReloadOn() && session_.Current().Loaded;
}

std::vector<std::filesystem::path> LiveReload::WatchedPaths() const {
    std::vector<std::filesystem::path> paths;
    if (!Active()) {
        return paths;
    }
    paths.push_back(session_.ProgramDir() / "setting.txt");
    paths.push_back(session_.ProgramDir());
    const std::filesystem::path skin = session_.Place().Path();
    paths.push_back(skin);
    paths.push_back(skin.parent_path());
    const LoadRecord& load = session_.CurrentLoad();
    if (load.package) {
        // Read whole at each load: any change of the package file counts.
        paths.push_back(load.package->Path());
    }
    for (const ListedFolder& folder : load.folders) {
        if (folder.source && !folder.source->DiskPath().empty()) {
            paths.push_back(folder.source->DiskPath());
        }
    }
    for (const FileOfLoad& f : FilesOfLoad(load, session_.Current().Layout.FileList)) {
        const ListedFolder& folder = load.folders[f.slot.list];
        if (f.file.onDisk && folder.source && !folder.source->DiskPath().empty()) {
            paths.push_back(folder.source->DiskPath() / *f.file.onDisk);
        }
    }
    // Sorted first because unique drops only neighbouring duplicates; a folder of the lists can
    // repeat the skin folder added above.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::array<PathStamp, 4> LiveReload::Stamps() const {
    const std::filesystem::path skin = session_.Place().Path();
    const std::array<std::filesystem::path, 3> named = {skin, skin / kBasicInterfaceFolder,
                                                        session_.ProgramDir() / kImgFolder};
    std::array<PathStamp, 4> stamps;
    stamps[0] = StampOf(session_.ProgramDir() / "setting.txt");
    const LoadRecord& load = session_.CurrentLoad();
    // Slot 0 is setting.txt, so list 0 goes to slot 1 and list 2 to slot 3; `named` must keep the
    // order of the lists. A list that had no folder on disk is stamped at its expected path, so
    // that the folder's appearing can be noticed.
    for (size_t list = 0; list < 3; ++list) {
        const ListedFolder& folder = load.folders[list];
        // The folder as the last load found it, in whatever letter case.
        const bool found = folder.source && !folder.source->DiskPath().empty();
        stamps[list + 1] = StampOf(found ? folder.source->DiskPath() : named[list]);
    }
    return stamps;
}

LiveReload::Outcome LiveReload::FilesChanged(const std::vector<std::filesystem::path>& changed) {
    if (!Active()) {
        return Outcome::Idle;
    }
    const std::filesystem::path setting = session_.ProgramDir() / "setting.txt";
    const std::filesystem::path skin = session_.Place().Path();
    // Folders watched only for what comes and goes in them: a change there alone (another skin
    // beside this one, the settings file beside setting.txt) matters only when one of the
    // folders the skin is read from came or went.
    const bool onlyAround = std::all_of(changed.begin(), changed.end(), [&](const auto& p) {
        // Paths are compared as spelled, so they must arrive in the form WatchedPaths gives them.
        // An empty `changed` also passes all_of and is then judged by the stamps alone.
        return p == skin.parent_path() || p == session_.ProgramDir();
    });
    const std::array<PathStamp, 4> stamps = Stamps();
    if (onlyAround && !shown_ && !waiting_ && stamps == stamps_) {
        return Outcome::Unchanged;
    }
    // After a failure the description is read again too: it may be what failed.
    const bool descriptionChanged =
        shown_ || waiting_ || std::find(changed.begin(), changed.end(), setting) != changed.end();
    return Attempt(descriptionChanged, true, stamps);
}

// A wait that a later attempt or Forget has already ended leaves nothing to do here. The retry is
// not patient: a file still cut short ends as Failed instead of starting another wait.
LiveReload::Outcome LiveReload::WaitEnded() {
    if (!waiting_) {
        return Outcome::Idle;
    }
    if (!Active()) {
        waiting_.reset();
        return Outcome::Idle;
    }
    return Attempt(true, false, Stamps());
}

LiveReload::Outcome LiveReload::CatchUp() {
    if (!Active()) {
        return Outcome::Idle;
    }
    return Attempt(true, true, Stamps());
}

void LiveReload::Forget() {
    if (attempting_) {
        return;
    }
    waiting_.reset();
    Show(std::nullopt);
}

LiveReload::Outcome LiveReload::Attempt(bool descriptionChanged, bool patient,
                                        const std::array<PathStamp, 4>& stamps) {
    // Kept whatever the load's result, and taken before it began: a folder that changes during the
    // load then differs from these stamps at the next comparison.
    stamps_ = stamps;
    attempting_ = true;
    std::optional<QuietFailure> failure;
    try {
        failure = session_.ReloadQuietly(descriptionChanged);
    } catch (...) {
        // The flag must be cleared before the exception goes on, or Forget would keep returning
        // early as if this load were still running.
        attempting_ = false;
        throw;
    }
    attempting_ = false;
    if (!failure) {
        waiting_.reset();
        Show(std::nullopt);
        return Outcome::Committed;
    }
    if (patient && failure->midWrite) {
        // `shown_` is not touched, so an older failure stays on the status line while this one
        // waits.
        waiting_ = std::move(failure);
        return Outcome::Waiting;
    }
    waiting_.reset();
    Show(std::move(failure));
    return Outcome::Failed;
}

void LiveReload::Show(std::optional<QuietFailure> failure) {
    // The host is told only of a real change, so the same failure twice in a row causes one
    // notice. `shown_` is set first, so a host that asks for Failure() during the call gets the
    // new state.
    if (failure != shown_) {
        shown_ = std::move(failure);
        host_.StateChanged(Aspect::StatusLine);
    }
}
