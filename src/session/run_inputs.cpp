/*
 * Collects into a ProtectedFiles the paths a run reads: the program's own files, then the package
 * and the disk files that a LoadRecord names.
 */
#include "session/run_inputs.h"

#include "io/package.h"

void AddProgramFiles(ProtectedFiles& files, const std::filesystem::path& programDir,
                     const std::filesystem::path& settingsFile) {
    files.Add(programDir / "setting.txt");
    files.Add(programDir / "language.txt");
    files.Add(settingsFile);
    // The running program, which lies in the program folder too.
    files.Add("/proc/self/exe");
}

void AddLoadedFiles(ProtectedFiles& files, const LoadRecord& record, const FileLists& lists) {
    if (record.package) {
        files.Add(record.package->Path());
    }
    // The index i also serves as the file number for SlotOfFile, so the record and the lists must
    // belong to the same load.
    for (size_t i = 0; i < record.files.size(); ++i) {
        const std::optional<FileSlot> slot = SlotOfFile(lists, int64_t(i));
        const std::optional<std::string>& onDisk = record.files[i].onDisk;
        if (!slot || !onDisk || slot->list >= record.folders.size() ||
            !record.folders[slot->list].source) {
            continue;
        }
        const std::filesystem::path folder = record.folders[slot->list].source->DiskPath();
        // Joined to an empty folder, the name would become a path relative to the working
        // directory.
        if (!folder.empty()) {
            files.Add(folder / *onDisk);
        }
    }
}
