// Watches files and folders and reports them once the writes have settled: editors save in
// several steps, some by writing a new file and renaming it over the old one.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

class SkinWatcher : public QObject {
    Q_OBJECT
public:
    using Changed = std::function<void(const std::vector<std::filesystem::path>&)>;

    // `changed` gets every path that changed, once `settleMs` passed without another change.
    SkinWatcher(Changed changed, int settleMs);

    // Watches exactly these paths from now on. Also adds again a file that a rename replaced or
    // a folder that went away and came back, whose old watches the system dropped; a path that
    // is not there is left out (watch its folder to notice it come).
    void Watch(const std::vector<std::filesystem::path>& paths);

private:
    void Note(const QString& path);
    void Settled();

    Changed changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::set<QString> pending_;
};
