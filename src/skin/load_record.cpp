#include "skin/load_record.h"

std::optional<NameIndex::Found> ListedFolder::Find(const AnsiString& wanted) const {
    if (!source) {
        return std::nullopt;
    }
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
    const std::string onDisk = found ? found->name : name;
    return ListFolder(parent.source ? parent.source->Folder(onDisk) : nullptr, onDisk);
}

LoadedFile AsReadWhole(LoadedFile file, const SkinFile& slot) {
    slot.Bitmap();
    if (const BMPFileError* failure = slot.LateFailure(); failure && file.unreadable.empty()) {
        file.unreadable = failure->what();
        file.unreadableFault = failure->Fault();
        // Read at once, it would have been refused before its header was taken.
        file.bitsPerPixel = 0;
        file.width = 0;
        file.height = 0;
        file.checkCode = 0;
    }
    return file;
}
