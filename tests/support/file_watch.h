// Watches how a file is written, through inotify on its folder: whether it is put in place by a
// rename or changed where it stands.
#pragma once

#include <filesystem>
#include <string>

class FileWatch {
public:
    explicit FileWatch(const std::filesystem::path& file);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Since the watch began, or since the last call: how often a file was renamed onto the
    // watched name, and how often the file at that name was written in place.
    struct Counts {
        int replacements = 0;
        int writesInPlace = 0;
    };
    Counts Take();

private:
    int fd_ = -1;
    std::string name_;
};
