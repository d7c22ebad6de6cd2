// Where a file of a load lies, for what hands it to the desktop: the bitmap on disk, or the
// package that holds it, which is as near as a file manager gets to a file inside it.
#pragma once

#include "authoring/finding.h"
#include "layout/model.h"
#include "skin/load_record.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>

struct FileLocation {
    std::filesystem::path path;
    // `path` is the package the file lies in.
    bool inPackage = false;

    bool operator==(const FileLocation&) const = default;
};

// File index `index` of `load`: its file on disk, or its package; nothing for a file that is
// not there.
std::optional<FileLocation> LocateFile(const LoadRecord& load, const FileLists& lists,
                                       int64_t index);

// The file a finding is about: a file of the lists, or one the skin folder holds besides them
// (an unused file, litter); nothing for a finding about no file of the skin.
std::optional<FileLocation> LocateFinding(const LoadRecord& load, const FileLists& lists,
                                          const Finding& finding);

// The file index whose label (skin_names.h FileLabel) is `label`, as pixel info names the file
// a pixel came from; -1 for none.
int64_t FileIndexOfLabel(const LoadRecord& load, const FileLists& lists, const QString& label);
