/*
 * Takes a snapshot of a skin's folders and answers later name lookups from it. ListFolder does the
 * listing, and the two functions that start from disk paths or a parent folder both end in it, so
 * a missing or unlistable folder still gives a ListedFolder, told apart by `source` and `error`.
 * The AsReadWhole pair works after a load: each takes a file's record by value and returns it
 * unchanged or turned into a refusal.
 */
#include "skin/load_record.h"

#include "base/limits.h"

std::optional<NameIndex::Found> ListedFolder::Find(const AnsiString& wanted) const {
    if (!source) {
        return std::nullopt;
    }
    // Must come before the index lookup: after a failed listing `names` was built from no entries
    // and would find nothing.
    if (!error.empty()) {
        // Nothing to compare with: the name as given, which the folder may still open.
        return NameIndex::Found{DecodeSjis(wanted).toStdString(), NameIndex::Match::Exact};
    }
    return names.Find(wanted);
}

ListedFolder ListFolder(std::shared_ptr<const FileSource> source, std::string name) {
    ListedFolder folder;
    folder.source = std::move(source);
    folder.name = std::move(name);
    if (!folder.source) {
        return folder;
    }
    try {
        folder.entries = folder.source->List();
    } catch (const FileReadError& e) {
        // The exception leaves `entries` empty but `source` set, which is how Find tells this
        // folder from one that does not exist.
        folder.error = e.what();
        folder.errorFault = e.Fault();
    }
    std::vector<std::string> names;
    names.reserve(folder.entries.size());
    for (const SourceEntry& e : folder.entries) {
        names.push_back(e.name);
    }
    folder.names = NameIndex(names);
    return folder;
}

std::array<ListedFolder, 3> ListDiskFolders(const std::array<std::filesystem::path, 3>& dirs) {
    std::array<ListedFolder, 3> folders;
    for (size_t i = 0; i < dirs.size(); ++i) {
        std::error_code ec;
        folders[i] =
            ListFolder(std::filesystem::is_directory(dirs[i], ec) ? DiskFolder(dirs[i]) : nullptr,
                       dirs[i].filename().string());
    }
    return folders;
}

ListedFolder ListSubFolder(const ListedFolder& parent, const AnsiString& name) {
    const std::optional<NameIndex::Found> found = parent.Find(name);
    // Without a match the wanted name is kept, so a missing folder still has a name for
    // FolderPrefix to build its path from.
    const std::string onDisk = found ? found->name : name;
    return ListFolder(parent.source ? parent.source->Folder(onDisk) : nullptr, onDisk);
}

namespace {

// `file` as a load records a file it was refused, for `why` (without the file's path).
LoadedFile Refused(LoadedFile file, std::string why, const ReadFault& fault) {
    // The name on disk, `caseOnly` and the byte counts stay as they were; only what the header
    // gave is cleared.
    file.unreadable = std::move(why);
    file.unreadableFault = fault;
    // Read at once, it would have been refused before its header was taken.
    file.bitsPerPixel = 0;
    file.width = 0;
    file.height = 0;
    file.checkCode = 0;
    return file;
}

} // namespace

LoadedFile AsReadWhole(LoadedFile file, const SkinFile& slot) {
    // Called for its effect: it runs a waiting decode, and LateFailure stays null until that has
    // happened.
    slot.Bitmap();
    if (const BMPFileError* failure = slot.LateFailure(); failure && file.unreadable.empty()) {
        return Refused(std::move(file), failure->what(), failure->Fault());
    }
    return file;
}

LoadedFile AsReadWhole(LoadedFile file, const ListedFolder& folder, FileBuffer& buffer) {
    if (!file.onDisk || !file.unreadable.empty() || !folder.source ||
        !folder.source->HoldsFiles()) {
        return file;
    }
    try {
        folder.source->Read(*file.onDisk, limits::kMaxBmpFileBytes, buffer);
    } catch (const FileReadError& e) {
        std::string why = e.what();
        // `unreadable` holds the reason without the file's path, so a leading path and ": " are
        // cut off; a message that starts otherwise is kept whole.
        if (const std::string path = folder.source->PathOf(*file.onDisk) + ": ";
            why.starts_with(path)) {
            why.erase(0, path.size());
        }
        return Refused(std::move(file), std::move(why), e.Fault());
    }
    return file;
}
