// What one load found: the folders it listed, each file of the file lists and, if it stopped,
// why. Every tool reads the loaded skin through this record, so that all of them see the files
// the load saw.
#pragma once

#include "base/paths.h"
#include "base/read_fault.h"
#include "io/file_source.h"
#include "io/package.h"
#include "skin/skin_file.h"

#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One folder of a file list as one load saw it: its entries, listed once, so that every name
// is looked up the same way and every tool sees the same files.
struct ListedFolder {
    // Null when the folder does not exist.
    std::shared_ptr<const FileSource> source;
    // The folder's own name as it lies in its parent ("Basic_Interface"); empty for the skin
    // folder itself.
    std::string name;
    std::vector<SourceEntry> entries;
    // Why the folder could not be listed; empty when it was.
    std::string error;
    ReadFault errorFault = {}; // the same as a code, for texts in other languages
    NameIndex names;

    // The entry that `name` (Shift-JIS bytes) opens, as Windows finds it; in a folder that
    // cannot be listed, the name as given.
    std::optional<NameIndex::Found> Find(const AnsiString& name) const;
};

// Lists `source` (null: a folder that does not exist), naming it `name`.
ListedFolder ListFolder(std::shared_ptr<const FileSource> source, std::string name = {});

// Three folders on disk, each listed.
std::array<ListedFolder, 3> ListDiskFolders(const std::array<std::filesystem::path, 3>& dirs);

// The folder `name` of `parent` in any letter case; a folder without source when there is none.
ListedFolder ListSubFolder(const ListedFolder& parent, const AnsiString& name);

// What a load found of one entry of the file lists.
struct LoadedFile {
    // The file's name in its folder; nothing when there is none.
    std::optional<std::string> onDisk;
    // Found only through another letter case than the layout description gives.
    bool caseOnly = false;
    // Why the file could not be read as a bitmap, without its folder; empty when it was read.
    std::string unreadable;
    // The same as a code, for texts in other languages.
    ReadFault unreadableFault = {};
    // Once its bytes were read: how many there were, and how many its file header gives (0:
    // unknown).
    int64_t bytes = -1;
    int64_t declaredBytes = 0;
    // From the file's header, once read.
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    // The rules it breaks: BadDepth and BadSize.
    int checkCode = 0;
};

// `file` as a load that read it whole at once would have found it: as it is, unless the pixels
// that `slot`, its slot of the same load, left for later could not be decoded (this asks for
// them). Then it is a file that cannot be read, for that reason, and nothing of its header counts.
LoadedFile AsReadWhole(LoadedFile file, const SkinFile& slot);
// The same without the pixels: `file` of `folder` read whole again into `buffer` when its folder
// holds its files (a package's, whose load may have looked only at the start), else as it is.
LoadedFile AsReadWhole(LoadedFile file, const ListedFolder& folder, FileBuffer& buffer);

// Why a load stopped: the message it showed, the bad line of setting.txt (0: none) and what
// the program found wrong, when it knows more than the message says.
struct LoadStop {
    enum class Kind {
        Line,       // a bad line of setting.txt
        ColorChip,  // setting.txt names no colorchip
        LoadFailed, // the skin could not be made drawable
        Drawing,    // an element's drawing mode is out of range
        Error,      // a failure outside the load's own messages
    };
    Kind kind = Kind::Error;
    QString message;
    int32_t line = 0;
    QString reason;
    // Line, Drawing: `reason` as a code, for texts in other languages; a package that could not
    // be read: `message` as a code.
    ReadFault reasonFault = {};
    // The package the load could not read, as its name is on disk; empty for any other stop.
    std::string package = {};

    bool operator==(const LoadStop&) const = default;
};

// What one load read: its folders, each file of the lists and, if it stopped, why.
struct LoadRecord {
    std::array<ListedFolder, 3> folders;
    // The package the skin folder lies in; null for a skin folder on disk.
    std::shared_ptr<const Package> package;
    // One per entry of the file lists, in load order (the skin file table's order).
    std::vector<LoadedFile> files;
    std::optional<LoadStop> stop;
};
