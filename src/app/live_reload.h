// Live reload: while a skin is loaded and the option is checked, a change of its files loads it
// again at once, with no question and no message box, and keeps the arrangement of the view.
// The shell watches the files and calls FilesChanged once the writes have settled.
#pragma once

#include <QString>
#include <filesystem>
#include <vector>

class TKelvaneForm;
class Host;

class LiveReload {
public:
    LiveReload(TKelvaneForm& form, Host& host) : form_(form), host_(host) {}

    // Whether changes reload the skin now: the option is checked and a skin is loaded.
    bool Active();

    // What to watch while active: setting.txt, the three folders of the file lists (for files
    // that appear, disappear or are renamed over) and every bitmap the last load found on disk,
    // or the package file for a skin in a package. Empty while not active.
    std::vector<std::filesystem::path> WatchedPaths();

    // These files or folders changed: loads the skin again quietly (TKelvaneForm::ReloadQuietly),
    // reading setting.txt again when it is among them. When the new load fails, the view and
    // everything it was drawn from stay as they were and Status says why.
    void FilesChanged(const std::vector<std::filesystem::path>& changed);

    // Why the last live reload failed, for the status line; empty after one that worked.
    const QString& Status() const { return status_; }

private:
    void SetStatus(const QString& status);

    TKelvaneForm& form_;
    Host& host_;
    QString status_;
};
