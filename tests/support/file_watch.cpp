/*
 * Counts renames onto a file name and writes to it by reading inotify events of its folder. The
 * constructor starts the watch, and each Take drains the queued events without blocking.
 */
#include "support/file_watch.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

FileWatch::FileWatch(const std::filesystem::path& file) : name_(file.filename().string()) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const std::filesystem::path dir = file.parent_path();
    // The folder is watched because a watch on the file would stay with the old inode after a
    // rename.
    if (fd_ < 0 || inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_MODIFY) < 0) {
        // Taken before close, which may change errno.
        const std::string why = std::strerror(errno);
        if (fd_ >= 0) {
            close(fd_);
        }
        throw std::runtime_error("cannot watch " + dir.string() + ": " + why);
    }
}

FileWatch::~FileWatch() {
    close(fd_);
}

FileWatch::Counts FileWatch::Take() {
    Counts counts;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            // EAGAIN: every event so far has been read.
            return counts;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name_ == event->name) {
                counts.replacements += (event->mask & IN_MOVED_TO) ? 1 : 0;
                counts.writesInPlace += (event->mask & IN_MODIFY) ? 1 : 0;
            }
            // Events vary in length: `len` counts the name's bytes with their padding.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}
