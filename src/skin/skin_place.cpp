/*
 * Decides whether a path is a skin folder or a package, and picks the folder of a package that
 * best fits a list of file entries. The choice first walks the whole package, noting which folders
 * hold each file name, then scores the folders against the entries and takes the best.
 */
#include "skin/skin_place.h"

#include "base/paths.h"
#include "skin/skin_names.h"

#include <QString>
#include <algorithm>
#include <map>

namespace {

// "Blue/" and "Blue" are one folder.
std::filesystem::path WithoutFinalSeparator(std::filesystem::path path) {
    // Without this, filename() of "Blue/" would be empty and so would Name(). A lone "/" is left
    // alone.
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

} // namespace

SkinPlace::SkinPlace(Kind kind, std::filesystem::path path)
    : kind_(kind), path_(WithoutFinalSeparator(std::move(path))) {}

std::string SkinPlace::Name() const {
    return path_.filename().string();
}

std::optional<SkinPlace> SkinPlaceOf(const std::filesystem::path& path) {
    std::error_code ec;
    // Asked first, so a directory counts as a folder even when it is named like a package. With
    // `ec`, a path that cannot be queried gives false instead of an exception.
    if (std::filesystem::is_directory(path, ec)) {
        return SkinPlace::Folder(path);
    }
    if (NamedAsPackage(path) && std::filesystem::is_regular_file(path, ec)) {
        return SkinPlace::Package(path);
    }
    return std::nullopt;
}

bool NamedAsPackage(const std::filesystem::path& path) {
    return Package::IsPackageName(path);
}

// The folder with the most matching entries wins, then the shallower one, then the lower path, so
// the result does not hang on listing order. If "Blue/" at depth 1 and "Blue/old/" at depth 2 both
// match 3 entries, "Blue/" is taken. With no match at all the root wins, being the only folder at
// depth 0.
std::shared_ptr<const FileSource> BestFolder(const Package& package,
                                             const std::vector<AnsiString>& entries) {
    // Each folder with its path and depth, and for each reading of a file name, case-folded,
    // the folders that hold such a file.
    struct Folder {
        std::shared_ptr<const FileSource> source;
        std::string path;
        int depth;
        int64_t matches = 0;
    };
    std::vector<Folder> all;
    std::multimap<QString, size_t> holders;
    auto visit = [&](auto&& self, std::shared_ptr<const FileSource> folder, int depth) -> void {
        // Kept as an index because the recursion below appends to `all`, which may move its
        // elements.
        const size_t index = all.size();
        all.push_back({folder, folder->PathInPackage(), depth});
        for (const SourceEntry& e : folder->List()) {
            if (e.type == SourceEntry::Type::Folder) {
                if (std::shared_ptr<const FileSource> inner = folder->Folder(e.name)) {
                    self(self, std::move(inner), depth + 1);
                }
            } else if (e.type == SourceEntry::Type::File) {
                std::vector<QString> readings = NameReadings(e.name);
                for (QString& reading : readings) {
                    reading = reading.toCaseFolded();
                }
                // Readings that became equal by case folding are merged, so a file is entered once
                // under each name.
                std::sort(readings.begin(), readings.end());
                readings.erase(std::unique(readings.begin(), readings.end()), readings.end());
                for (const QString& reading : readings) {
                    holders.emplace(reading, index);
                }
            }
        }
    };
    visit(visit, package.Root(), 0);
    for (const AnsiString& entry : entries) {
        const auto [first, last] =
            holders.equal_range(DecodeSjis(SkinFileName(entry)).toCaseFolded());
        // A folder scores once per entry, even if it holds both "A.bmp" and "a.bmp". An entry that
        // occurs twice in `entries` does score twice.
        std::vector<size_t> counted;
        for (auto it = first; it != last; ++it) {
            if (std::find(counted.begin(), counted.end(), it->second) == counted.end()) {
                counted.push_back(it->second);
                ++all[it->second].matches;
            }
        }
    }
    // The root was visited first, so `all` is never empty here.
    const Folder* best = &all.front();
    for (const Folder& f : all) {
        if (f.matches > best->matches ||
            (f.matches == best->matches &&
             (f.depth < best->depth || (f.depth == best->depth && f.path < best->path)))) {
            best = &f;
        }
    }
    return best->source;
}
