// Live reload: while a skin is loaded and the option is checked, a change of its files loads it
// again at once, with no question and no message box, and keeps the arrangement of the view.
// The shell watches the files and calls FilesChanged once the writes have settled; it keeps the
// time while a load waits for the rest of a save.
#pragma once

#include "base/paths.h"
#include "session/session.h"

#include <QString>
#include <array>
#include <filesystem>
#include <optional>
#include <vector>

class LiveReload {
public:
    LiveReload(SkinSession& session, Host& host) : session_(session), host_(host) {}

    // What came of a change.
    enum class Outcome {
        Idle,      // not active: nothing was done
        Unchanged, // nothing the skin is drawn from changed: nothing was loaded
        Committed, // the new load replaced the last one
        Failed,    // the last load stays; Status says why
        Waiting,   // the last load stays; the load found a save under way and waits for more
    };

    // Whether changes reload the skin now: the session's option is on and a skin is loaded.
    bool Active() const;

    // What to watch while active: setting.txt and the program folder that holds it, the skin
    // folder and the folder it lies in (so that a folder renamed away and back, or a file deleted
    // and restored, is noticed), the three folders of the file lists and every bitmap the last
    // load found, or the package file for a skin in a package. Empty while not active.
    std::vector<std::filesystem::path> WatchedPaths() const;

    // These files or folders changed: loads the skin again quietly (SkinSession::ReloadQuietly),
    // reading setting.txt again when it is among them. When the new load fails, the view and
    // everything it was drawn from stay as they were. A failure that looks like a save under way
    // (a file cut short or not there yet) waits: Waiting, and Status keeps what it said, until
    // the next change or WaitEnded. Any other failure shows in Status at once.
    Outcome FilesChanged(const std::vector<std::filesystem::path>& changed);
    // Nothing more was written for a while since a load that waited: tries once more, and when
    // that fails too, Status says why.
    Outcome WaitEnded();
    // The option was switched on again: loads what changed while it was off.
    Outcome CatchUp();
    // A load the person started was committed: what live reload said of the one before no
    // longer holds. One of live reload's own loads changes nothing here: its attempt says what
    // came of it.
    void Forget();
    // A load of live reload's own is under way.
    bool Attempting() const { return attempting_; }

    bool Waiting() const { return waiting_.has_value(); }
    // Why the last live reload failed, for the status line (QuietFailureText); nothing after one
    // that worked.
    const std::optional<QuietFailure>& Failure() const { return shown_; }

private:
    // The paths whose stamps tell whether the skin may have changed: setting.txt and the
    // folders of the lists.
    std::array<PathStamp, 4> Stamps() const;
    // Loads again; `patient`: a failure that looks like a save under way waits. `stamps`: the
    // paths' stamps now, before the load reads them.
    Outcome Attempt(bool descriptionChanged, bool patient, const std::array<PathStamp, 4>& stamps);
    void Show(std::optional<QuietFailure> failure);

    SkinSession& session_;
    Host& host_;
    bool attempting_ = false;
    std::optional<QuietFailure> shown_;
    std::optional<QuietFailure> waiting_;
    // The stamps at the last attempt.
    std::array<PathStamp, 4> stamps_;
};
