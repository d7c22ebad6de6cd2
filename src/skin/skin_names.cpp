/*
 * Turns list entries and file indexes into names: what to open, what to write into a package and
 * what to show. The label functions share one path: SlotOfFile maps the index to a list and entry,
 * FolderPrefix gives the folder, and the name on disk is preferred to the one in the lists.
 */
#include "skin/skin_names.h"

#include "io/package.h"

ListedFolder ListBasicInterface(const ListedFolder& skin) {
    return ListSubFolder(skin, kBasicInterfaceFolder);
}

ListedFolder ListImgFolder(const std::filesystem::path& programDir) {
    return ListSubFolder(ListFolder(DiskFolder(programDir)), kImgFolder);
}

AnsiString SkinFileName(const AnsiString& entry) {
    return entry + ".bmp";
}

QString SkinFileText(const AnsiString& entry) {
    return DecodeSjis(entry) + ".bmp";
}

// In Shift-JIS only `folder` is converted and the entry's bytes are appended untouched, since
// decoding and encoding them again might not give the same bytes. Otherwise folder and file name
// are converted as one text.
std::string PackedFileName(const QString& folder, const AnsiString& entry, PackedNames names) {
    return names == PackedNames::ShiftJis ? PackedName(folder, names) + SkinFileName(entry)
                                          : PackedName(folder + SkinFileText(entry), names);
}

std::string FolderPrefix(const LoadRecord& record, size_t list) {
    const ListedFolder& folder = record.folders[list];
    // The img folder belongs to the program, so its prefix ignores the package.
    if (record.package && list != kImgList) {
        if (folder.source) {
            return folder.source->PathInPackage();
        }
        // A basic_interface folder that the package lacks: where it would lie.
        const ListedFolder& skin = record.folders[kSkinList];
        // With the skin at "Blue/" and the missing folder named "basic_interface", this gives
        // "Blue/basic_interface/".
        return (skin.source ? skin.source->PathInPackage() : std::string()) + folder.name + "/";
    }
    return list == kSkinList ? std::string() : folder.name + "/";
}

QString FolderLabel(const LoadRecord& record, size_t list) {
    return DisplayPath(FolderPrefix(record, list));
}

QString FileLabel(const LoadRecord& record, const FileLists& lists, int64_t index) {
    const std::optional<FileSlot> slot = SlotOfFile(lists, index);
    if (!slot) {
        return {};
    }
    const QString prefix = FolderLabel(record, slot->list);
    // The size check covers a record that holds fewer files than the lists name; such a file is
    // named from its entry.
    if (size_t(index) < record.files.size() && record.files[size_t(index)].onDisk) {
        return prefix + DisplayName(*record.files[size_t(index)].onDisk);
    }
    return prefix + SkinFileText(lists[slot->list][slot->entry].Name);
}

std::string FileBytes(const LoadRecord& record, const FileLists& lists, int64_t index) {
    const std::optional<FileSlot> slot = SlotOfFile(lists, index);
    if (!slot) {
        return {};
    }
    const std::string prefix = FolderPrefix(record, slot->list);
    if (size_t(index) < record.files.size() && record.files[size_t(index)].onDisk) {
        return prefix + *record.files[size_t(index)].onDisk;
    }
    // Only the part after the last "/" is kept: an entry "sub/a" gives "a.bmp" after the prefix.
    return prefix +
           SkinFileText(lists[slot->list][slot->entry].Name).section('/', -1).toStdString();
}

// The results refer to the elements of `lists` and `record` instead of copying them, so both must
// outlive the returned vector and stay unchanged in the meantime.
std::vector<FileOfLoad> FilesOfLoad(const LoadRecord& record, const FileLists& lists) {
    std::vector<FileOfLoad> files;
    files.reserve(record.files.size());
    for (size_t i = 0; i < record.files.size(); ++i) {
        if (const std::optional<FileSlot> slot = SlotOfFile(lists, int64_t(i))) {
            files.push_back({int32_t(i), *slot, lists[slot->list][slot->entry], record.files[i]});
        }
    }
    return files;
}
