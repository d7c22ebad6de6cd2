// The skin's naming rules, each written once: the folders its file lists are read from, the file
// an entry of setting.txt names, how a loaded file is named to a skin author (as bytes and for
// people), and the walk over every file of a load with its entry.
#pragma once

#include "base/ansi.h"
#include "io/package_writer.h"
#include "layout/model.h"
#include "skin/load_record.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The skin folder's folder of list B's files, and the program folder's folder of list C's files.
// A load finds each in any letter case, as Windows finds it; a package made here spells them so.
constexpr const char* kBasicInterfaceFolder = "basic_interface";
constexpr const char* kImgFolder = "img";

// The basic_interface folder of the skin folder, and the img folder of the program folder: each
// found as a load finds it, and listed; a folder without source when there is none.
ListedFolder ListBasicInterface(const ListedFolder& skin);
ListedFolder ListImgFolder(const std::filesystem::path& programDir);

// The file an entry of the file lists names (Shift-JIS bytes): the entry and ".bmp".
AnsiString SkinFileName(const AnsiString& entry);
// The same name for people.
QString SkinFileText(const AnsiString& entry);
// The same name below `folder` ("Blue/basic_interface/"), as a package written with `names`
// holds it; in Shift-JIS the entry's own bytes, spelled exactly as setting.txt spells them.
// Raises PackageWriteError when `folder` cannot be written so.
std::string PackedFileName(const QString& folder, const AnsiString& entry, PackedNames names);

// What the files of list `list` are named after, as bytes: "" for the skin folder,
// "basic_interface/" and "img/" as the folders are named on disk; in a package, the folder's
// path inside it ("Blue/", "Blue/basic_interface/"), also for a basic_interface folder that the
// package lacks.
std::string FolderPrefix(const LoadRecord& record, size_t list);
// The same for people: each component read as DisplayName reads a name.
QString FolderLabel(const LoadRecord& record, size_t list);

// The file of a file index as a skin author finds it: relative to the skin folder
// ("basic_interface/a.bmp", the img folder's files as "img/a.bmp"; in a package, its name inside
// the package), named as on disk, or as the layout description names it when there is no such
// file. Empty for no file.
QString FileLabel(const LoadRecord& record, const FileLists& lists, int64_t index);
// The same file as bytes, which tell apart files whose labels read alike: the folder prefix and
// a name in that folder, the one on disk, or where there is no such file the last part of the
// name the lists give it, in UTF-8. Empty for no file.
std::string FileBytes(const LoadRecord& record, const FileLists& lists, int64_t index);

// A file that a load went through, with its entry of the file lists.
struct FileOfLoad {
    int32_t index; // its file index
    FileSlot slot;
    const FileNameSize& entry;
    const LoadedFile& file;
};

// Every file of `record` in load order, with its entry of `lists`, the lists it was loaded
// from; a file beyond the lists is left out.
std::vector<FileOfLoad> FilesOfLoad(const LoadRecord& record, const FileLists& lists);
