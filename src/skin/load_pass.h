// The per-file work of loading a skin, with the file check's questions, and the colorchip
// sampling. The load runs these under a progress bar and keeps what it found of every file.
#pragma once

#include "base/host.h"
#include "base/msg_table.h"
#include "base/paths.h"
#include "io/file_source.h"
#include "io/package.h"
#include "layout/model.h"
#include "skin/skin_file.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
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

// What the files of list `list` are named after: "" for the skin folder, "basic_interface/" and
// "img/" as the folders are named on disk; in a package, the folder's path inside it
// ("Blue/", "Blue/basic_interface/").
QString FolderLabel(const LoadRecord& record, size_t list);

// The file of a file index as a skin author finds it: relative to the skin folder
// ("basic_interface/a.bmp", the img folder's files as "img/a.bmp"; in a package, its name inside
// the package), named as on disk, or as the layout description names it when there is no such
// file. Empty for no file.
QString FileLabel(const LoadRecord& record, const FileLists& lists, int64_t index);

// A skin whose bitmaps together are larger than this program loads; the message names the skin
// and the sum.
class SkinSizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Empties `table` and `files`, then loads every entry of the three file lists from its list's
// folder (Name + ".bmp", found with any letter case) into a new slot, in list order, and
// steps `progress` after each file. An unreadable file of list 2 (the program's img folder) is
// always reported. While `fileCheck` is true, unreadable files of lists 0 and 1 and files that
// break the depth or size rule are reported with a question whether to go on checking; any
// answer but Yes sets `fileCheck` to false. Raises SkinSizeError, with nothing loaded, when the
// files' headers declare more than limits::kMaxSkinPixels pixels together.
void LoadSkinFiles(Host& host, const MsgTable& msg, const FileLists& lists,
                   const std::array<ListedFolder, 3>& folders, std::vector<SkinFile>& table,
                   std::vector<LoadedFile>& files, bool& fileCheck, Progress& progress);

// While `fileCheck` is true: asks once about a "Thumbs.db" (any letter case) in either skin
// folder; any answer but Yes sets `fileCheck` to false.
void CheckThumbsDb(Host& host, const MsgTable& msg, const ListedFolder& skin,
                   const ListedFolder& basicInterface, bool& fileCheck);

// The 16 palette colours of the colorchip bitmap as colour values (0x00BBGGRR): a grid of 8 x 2
// cells of 4 x 4 pixels, each read at (2, 2) within its cell. A point outside the bitmap gives
// 0xFFFFFFFF, the invalid colour.
std::array<uint32_t, 16> SampleColorChip(const QImage& colorchip);
