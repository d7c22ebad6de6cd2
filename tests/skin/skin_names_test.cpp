// How the files of a load are named to a skin author: the folder prefix and the file as bytes
// (which tell files apart) and for people (which the report shows), for a skin on disk and in a
// package.
#include "base/ansi.h"
#include "skin/skin_names.h"
#include "skin/skin_place.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A skin folder named in Shift-JIS bytes (青い), as a zip made on Japanese Windows stores it.
const std::string kBlue = Sjis(u8"青い");
const QString kBlueShown = QString::fromUtf8(u8"青い");

ArchiveEntry File(std::string name) {
    return {std::move(name), "BM-data", ArchiveEntry::Type::File, false};
}

// The record's folders as a load lists them: the skin folder, its basic_interface folder and
// the program's img folder.
LoadRecord Listed(std::shared_ptr<const FileSource> skin, const fs::path& programDir) {
    LoadRecord record;
    record.folders[kSkinList] = ListFolder(std::move(skin));
    record.folders[kBasicInterfaceList] = ListBasicInterface(record.folders[kSkinList]);
    record.folders[kImgList] = ListImgFolder(programDir);
    return record;
}

} // namespace

TEST(SkinNames, AFolderPrefixAsBytesIsWhatItsLabelShows) {
    TempDir dir;
    fs::create_directories(dir / "program" / "img");
    fs::create_directories(dir / "Blue" / "Basic_Interface");
    const fs::path withFolder = WriteArchive(
        dir / "with.zip", {File(kBlue + "/back.bmp"), File(kBlue + "/Basic_Interface/chip.bmp")});
    const fs::path without = WriteArchive(dir / "without.zip", {File(kBlue + "/back.bmp")});

    struct Case {
        const char* what;
        LoadRecord record;
        std::array<std::string, 3> bytes;
        std::array<QString, 3> shown;
    };
    std::vector<Case> cases;
    cases.push_back({"a folder on disk",
                     Listed(DiskFolder(dir / "Blue"), dir / "program"),
                     {"", "Basic_Interface/", "img/"},
                     {"", "Basic_Interface/", "img/"}});
    for (const fs::path& zip : {withFolder, without}) {
        const std::shared_ptr<const Package> package = Package::Open(zip);
        Case& c = cases.emplace_back();
        c.what = zip == withFolder ? "a package" : "a package without basic_interface";
        c.record = Listed(BestFolder(*package, {"back"}), dir / "program");
        c.record.package = package;
        // Where a basic_interface folder that the package lacks would lie.
        const std::string inner = zip == withFolder ? "Basic_Interface/" : "basic_interface/";
        c.bytes = {kBlue + "/", kBlue + "/" + inner, "img/"};
        c.shown = {kBlueShown + "/", kBlueShown + "/" + QString::fromStdString(inner), "img/"};
    }

    for (const Case& c : cases) {
        for (size_t list = 0; list < 3; ++list) {
            EXPECT_EQ(FolderPrefix(c.record, list), c.bytes[list]) << c.what << ", list " << list;
            EXPECT_EQ(FolderLabel(c.record, list), c.shown[list]) << c.what << ", list " << list;
        }
        // A file the lists name in Shift-JIS and the load did not find: named as they name it.
        FileLists lists;
        lists[kBasicInterfaceList].push_back({Sjis(u8"ボタン"), 1, 1});
        EXPECT_EQ(FileLabel(c.record, lists, 0), c.shown[1] + QString::fromUtf8(u8"ボタン.bmp"))
            << c.what;
        // As bytes: the folder's, then the name as the label shows it.
        EXPECT_EQ(FileBytes(c.record, lists, 0),
                  c.bytes[1] + reinterpret_cast<const char*>(u8"ボタン.bmp"))
            << c.what;
        EXPECT_EQ(FileBytes(c.record, lists, 1), "") << c.what;
        // Found in another case, under Shift-JIS bytes: named as it lies there.
        LoadRecord found = c.record;
        found.files.resize(1);
        found.files[0].onDisk = Sjis(u8"ボタン.BMP");
        EXPECT_EQ(FileLabel(found, lists, 0), c.shown[1] + QString::fromUtf8(u8"ボタン.BMP"))
            << c.what;
        EXPECT_EQ(FileBytes(found, lists, 0), c.bytes[1] + Sjis(u8"ボタン.BMP")) << c.what;
    }
}
