/*
 * Turns changes of a skin's files into a quiet reload through the form. WatchedPaths works from
 * the record of the last load, so its list must be asked for again after a load that found other
 * files. FilesChanged hands the reload to the form and keeps the outcome as status text. While
 * Active is false, the list is empty and changes are ignored.
 */
#include "app/live_reload.h"

#include "app/kelvane_form.h"

#include <algorithm>

bool LiveReload::Active() {
    return form_.LiveReloadOn() && form_.V.Loaded;
}

std::vector<std::filesystem::path> LiveReload::WatchedPaths() {
    std::vector<std::filesystem::path> paths;
    if (!Active()) {
        return paths;
    }
    paths.push_back(form_.ProgramDir() / "setting.txt");
    const LoadRecord& load = form_.LastLoad();
    if (load.package) {
        // Read whole at each load: any change of the package file counts.
        paths.push_back(load.package->Path());
    }
    for (const ListedFolder& folder : load.folders) {
        if (folder.source && !folder.source->DiskPath().empty()) {
            paths.push_back(folder.source->DiskPath());
        }
    }
    const FileLists& lists = form_.V.Layout.FileList;
    for (size_t i = 0; i < load.files.size(); ++i) {
        const std::optional<FileSlot> slot = SlotOfFile(lists, int64_t(i));
        // Index 0 only fills in when the file has no slot; the test below then skips that file.
        const ListedFolder& folder = load.folders[slot ? slot->list : 0];
        if (slot && load.files[i].onDisk && folder.source && !folder.source->DiskPath().empty()) {
            paths.push_back(folder.source->DiskPath() / *load.files[i].onDisk);
        }
    }
    // unique drops only neighbouring duplicates, so the paths are sorted first.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

void LiveReload::SetStatus(const QString& status) {
    if (status != status_) {
        status_ = status;
        host_.StateChanged(Aspect::StatusLine);
    }
}

void LiveReload::FilesChanged(const std::vector<std::filesystem::path>& changed) {
    if (!Active()) {
        return;
    }
    // Compared by equality, so the caller must pass this path spelled as WatchedPaths gave it.
    const std::filesystem::path setting = form_.ProgramDir() / "setting.txt";
    const bool descriptionChanged =
        std::find(changed.begin(), changed.end(), setting) != changed.end();
    const std::optional<QString> failure = form_.ReloadQuietly(descriptionChanged);
    SetStatus(failure ? "Live reload failed: " + *failure : QString());
}
