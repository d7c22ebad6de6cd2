/*
 * Gathers change notices in pending_ and hands them on in one call after a quiet spell: Note
 * restarts the timer, and Settled runs when it ends.
 */
#include "shell/skin_watcher.h"

#include <QStringList>

SkinWatcher::SkinWatcher(Changed changed, int settleMs) : changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(settleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { Settled(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
            [this](const QString& p) { Note(p); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& p) { Note(p); });
}

void SkinWatcher::Watch(const std::vector<std::filesystem::path>& paths) {
    std::set<QString> wanted;
    for (const std::filesystem::path& p : paths) {
        wanted.insert(QString::fromStdString(p.string()));
    }
    QStringList stale;
    for (const QString& p : watcher_.files() + watcher_.directories()) {
        // What is left in wanted after this loop is not watched yet. With a and b watched and b
        // and c wanted, a is stale and c gets added.
        if (!wanted.erase(p)) {
            stale << p;
        }
    }
    if (!stale.isEmpty()) {
        watcher_.removePaths(stale);
    }
    if (!wanted.empty()) {
        watcher_.addPaths(QStringList(wanted.begin(), wanted.end()));
    }
}

void SkinWatcher::Note(const QString& path) {
    pending_.insert(path);
    // Every change starts the wait again: the reload comes after the last write.
    settle_.start();
}

void SkinWatcher::Settled() {
    std::vector<std::filesystem::path> changed;
    for (const QString& p : pending_) {
        changed.emplace_back(p.toStdString());
    }
    // Emptied before the call, so that a change noted during it is kept for the next round.
    pending_.clear();
    changed_(changed);
}
