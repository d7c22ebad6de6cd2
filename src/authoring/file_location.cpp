/*
 * Turns a file index, a finding or a label into a place the desktop can open. A folder on disk
 * yields the full path of the file, while a package yields only the package's own path, so a file
 * name is appended only when `inPackage` is false.
 */
#include "authoring/file_location.h"

#include "io/file_source.h"
#include "io/package.h"
#include "skin/skin_names.h"

namespace {

// Where the folder of list `list` lies: on disk, or inside the load's package.
std::optional<FileLocation> FolderLocation(const LoadRecord& load, size_t list) {
    const std::shared_ptr<const FileSource>& source = load.folders[list].source;
    // A source without a disk path falls through to the package; with neither, there is no
    // location.
    if (source && !source->DiskPath().empty()) {
        return FileLocation{source->DiskPath(), false};
    }
    if (load.package) {
        return FileLocation{load.package->Path(), true};
    }
    return std::nullopt;
}

} // namespace

std::optional<FileLocation> LocateFile(const LoadRecord& load, const FileLists& lists,
                                       int64_t index) {
    const std::optional<FileSlot> slot = SlotOfFile(lists, index);
    // The range is checked before `files` is indexed, and `onDisk` before it is dereferenced
    // below.
    if (!slot || index < 0 || size_t(index) >= load.files.size() ||
        !load.files[size_t(index)].onDisk) {
        return std::nullopt;
    }
    std::optional<FileLocation> folder = FolderLocation(load, slot->list);
    if (folder && !folder->inPackage) {
        folder->path /= *load.files[size_t(index)].onDisk;
    }
    return folder;
}

std::optional<FileLocation> LocateFinding(const LoadRecord& load, const FileLists& lists,
                                          const Finding& finding) {
    // A listed file is settled by its index alone: if LocateFile finds nothing, the name in the
    // finding is not tried.
    if (finding.fileIndex >= 0) {
        return LocateFile(load, lists, finding.fileIndex);
    }
    if (finding.fileBytes.empty() || finding.kind == FindingKind::Layout) {
        return std::nullopt;
    }
    // Named relative to the skin folder.
    std::optional<FileLocation> folder = FolderLocation(load, kSkinList);
    if (folder && !folder->inPackage) {
        folder->path /= finding.fileBytes;
    }
    return folder;
}

int64_t FileIndexOfLabel(const LoadRecord& load, const FileLists& lists, const QString& label) {
    for (const FileOfLoad& f : FilesOfLoad(load, lists)) {
        // Labels are compared exactly, including letter case, and the first match in load order
        // wins.
        if (FileLabel(load, lists, f.index) == label) {
            return f.index;
        }
    }
    return -1;
}
