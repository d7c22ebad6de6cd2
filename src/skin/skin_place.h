// Where a skin lies: a folder on disk, or a package file (zip, LZH, 7z) read in memory. Decided
// once, where a path comes in (the command line, a dialog, a drop, the gallery's folder), and
// carried as a value from there on. In a package, the skin folder is the folder whose files
// match the skin list best.
#pragma once

#include "base/ansi.h"
#include "io/file_source.h"
#include "io/package.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SkinPlace {
public:
    enum class Kind { Folder, Package };

    SkinPlace() = default;
    static SkinPlace Folder(std::filesystem::path path) {
        return SkinPlace(Kind::Folder, std::move(path));
    }
    static SkinPlace Package(std::filesystem::path path) {
        return SkinPlace(Kind::Package, std::move(path));
    }

    Kind kind() const { return kind_; }
    bool IsPackage() const { return kind_ == Kind::Package; }
    bool empty() const { return path_.empty(); }
    // The folder or the package file, without a final separator.
    const std::filesystem::path& Path() const { return path_; }
    // The name a person knows the skin by: the folder's or the package file's own name.
    std::string Name() const;

    bool operator==(const SkinPlace&) const = default;

private:
    SkinPlace(Kind kind, std::filesystem::path path);

    Kind kind_ = Kind::Folder;
    std::filesystem::path path_;
};

// The place a path names: a folder, or a package file with a package's extension (.zip, .lzh,
// .lha, .7z). Nothing when it is neither, or not there.
std::optional<SkinPlace> SkinPlaceOf(const std::filesystem::path& path);
// Whether a path has a package's extension, in any letter case: what SkinPlaceOf takes for a
// package, and how a path that names no place is told ("not a package", "not a folder").
bool NamedAsPackage(const std::filesystem::path& path);

// The skin folder of a package: the folder at any depth, the top level included, whose files
// match the most of `entries` (the skin list's names, Shift-JIS bytes; each file found as Windows
// finds it); of several, the shallowest, then the first in byte order. The top level when none
// matches.
std::shared_ptr<const FileSource> BestFolder(const Package& package,
                                             const std::vector<AnsiString>& entries);
