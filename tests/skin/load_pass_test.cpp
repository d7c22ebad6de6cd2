/*
 * Runs the load of a whole skin over three folders and compares the slots, the per-file records
 * and the questions put to a headless host with what is wanted. The fixture pairs each list with
 * the folder of the same index, writes the files, and passes both to LoadSkinFiles together with a
 * check flag that a No switches off. Several tests change or delete the files during or after the
 * load, because pixels may be decoded only when a slot's bitmap is first asked for. Others compare
 * packages with plain folders, and the last ones cover the Thumbs.db question and the colour chip.
 */
#include "base/ansi.h"
#include "base/bitmap.h"
#include "base/headless_host.h"
#include "base/msg_table.h"
#include "io/package.h"
#include "skin/bmp_loader.h"
#include "skin/load_pass.h"
#include "support/archive_writer.h"
#include "support/bmp_writer.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

using Kind = HeadlessHost::Event::Kind;

// GoogleTest builds a new fixture for each test, so lists, table and events start empty. A test
// that runs several loads in a loop has to reset them itself.
class LoadPass : public ::testing::Test {
protected:
    TempDir dir;
    // The position in this array is the list number used throughout: 0 and 1 are the skin's own
    // folders, 2 is the program's. The paths are built from `dir`, which therefore has to be
    // declared before them.
    std::array<std::filesystem::path, 3> dirs = {dir / "skin", dir / "skin" / "basic_interface",
                                                 dir / "program" / "img"};
    FileLists lists;
    HeadlessHost host;
    const MsgTable& msg = BuiltInMessages();
    std::vector<SkinFile> table;
    // Both input and result: the load takes it by reference and clears it when a question is
    // answered with No.
    bool fileCheck = true;

    LoadPass() {
        for (const auto& d : dirs) {
            std::filesystem::create_directories(d);
        }
    }

    // A list entry and, unless `bpp` is 0, its file of w x h pixels.
    void File(size_t list, const AnsiString& name, int expectedW, int expectedH, int bpp = 24,
              int w = -1, int h = -1, const std::string& fileName = "") {
        lists[list].push_back({name, expectedW, expectedH});
        // The list still names the file, so the load meets an entry with nothing on disk.
        if (bpp == 0) {
            return;
        }
        BmpFormat f;
        f.bitsPerPixel = bpp;
        // List names are Shift-JIS bytes without an extension, so the usual disk name is the
        // decoded text plus .bmp. A `fileName` is used as it stands and must bring its own
        // extension.
        const std::string onDisk =
            fileName.empty() ? DecodeSjis(name).toStdString() + ".bmp" : fileName;
        // A negative width or height means the expected one. An entry that expects 0 must
        // therefore give a real size here. The grey is 0x808080, which the loader turns into
        // 0x848284.
        WriteBmp(dirs[list] / onDisk,
                 NewBitmap(w < 0 ? expectedW : w, h < 0 ? expectedH : h, 0x808080), f);
    }

    // The folders are listed at the time of the call, so every file has to be written before it.
    void Run() { Run(ListDiskFolders(dirs)); }

    void Run(const std::array<ListedFolder, 3>& folders,
             const std::vector<bool>& drawnAtOnce = {}) {
        // The progress total counts entries rather than files found, as missing files take a step
        // too.
        const int total = int(lists[0].size() + lists[1].size() + lists[2].size());
        auto progress = host.NewProgress(224, 156, 297, 21, total);
        std::vector<LoadedFile> files;
        LoadSkinFiles(host, msg, lists, folders, table, files, fileCheck, *progress, drawnAtOnce);
    }

    // Reduces the host's log to kind and text, in order, so that a test can compare it with a
    // plain list.
    std::vector<std::pair<Kind, AnsiString>> Events() const {
        std::vector<std::pair<Kind, AnsiString>> events;
        for (const auto& e : host.events) {
            events.emplace_back(e.kind, e.bytes);
        }
        return events;
    }
    std::pair<Kind, AnsiString> Question(const AnsiString& text) const {
        return {Kind::Question, text};
    }
    AnsiString DepthQuestion(const AnsiString& name) const {
        return msg[kMsgWrongDepth] + "\n" + name + "\n" + msg[kMsgContinueChecking];
    }
    // `sizeLine` starts with a space and gives the size the list expects, not the one the file
    // has, as in " W=280dot H=120dot".
    AnsiString SizeQuestion(const AnsiString& name, const std::string& sizeLine) const {
        return msg[kMsgWrongSize] + "\n" + name + "\n" + sizeLine + "\n" +
               msg[kMsgContinueChecking];
    }
};

TEST_F(LoadPass, GoodFilesLoadSilentlyInListOrder) {
    // Three old slots against four new entries: the load has to fit the table to the lists, not
    // add to what is there.
    table.resize(3); // a previous skin
    File(0, "a", 3, 2);
    File(0, "b", 5, 1, 8);
    File(1, "c", 2, 7);
    File(2, "d", 4, 4, 8);
    Run();
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(fileCheck);
    ASSERT_EQ(table.size(), 4u);
    // Slots follow the lists one after another: both entries of list 0, then list 1, then list 2.
    const Rect bounds[] = {{0, 0, 3, 2}, {0, 0, 5, 1}, {0, 0, 2, 7}, {0, 0, 4, 4}};
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(table[k].Bitmap());
        EXPECT_EQ(table[k].Bounds, bounds[k]) << k;
        EXPECT_TRUE(PixelsAre(*table[k].Bitmap(), 0, 0, 1, 1, {0x848284})) << k;
    }
    EXPECT_EQ(host.progress.at(0).steps, 4);
}

// 16 bits and the wrong size: the depth question, then the size question even after a No;
// afterwards the check is off and asks nothing more.
// Pixels in colours of their own, so that a bitmap decoded from the wrong bytes shows.
QImage Pattern(int w, int h, uint32_t seed) {
    QImage img = NewBitmap(w, h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The unsigned arithmetic is meant to wrap. The shift by 8 clears the top byte for the
            // 0xFF that is put there. With seed 1 the first two pixels are 0x9E3779 and 0x9F5ABF,
            // and another seed starts the sequence elsewhere, so pictures can be told apart.
            reinterpret_cast<uint32_t*>(img.scanLine(y))[x] =
                0xFF000000 | ((seed * 0x9E3779B1u + uint32_t(y * w + x) * 0x01234567u) >> 8);
        }
    }
    return img;
}

// A 24-bit BMP whose rows lie `gap` bytes after its header and are followed by `tail` bytes that
// are no pixels.
std::string WithGapAndTail(const QImage& image, size_t gap, size_t tail) {
    // The gap goes in at byte 54, directly after the headers, which is where the pixels start only
    // in a file without a palette. The image must therefore be written in the default 24-bit
    // format.
    std::string bytes = BmpBytes(image);
    const uint32_t offset = uint32_t(54 + gap);
    bytes.insert(54, gap, '\x5A');
    bytes.append(tail, '\xA5');
    // Both header fields are little-endian: the file size at byte 2 and the pixel offset at byte
    // 10. This has to follow the insert and the append, so that the size is the final one. A gap
    // of 3000 gives the offset 3054, stored as EE 0B 00 00.
    for (int i = 0; i < 4; ++i) {
        bytes[size_t(2 + i)] = char((bytes.size() >> (8 * i)) & 0xFF);
        bytes[size_t(10 + i)] = char((offset >> (8 * i)) & 0xFF);
    }
    return bytes;
}

TEST_F(LoadPass, BitmapsAreDecodedFromTheBytesTheLoadReadWhateverTheDiskHoldsLater) {
    BmpFormat eight;
    eight.bitsPerPixel = 8;
    BmpFormat rle = eight;
    rle.rle = true;
    for (const auto& [atOnce, packaged] :
         {std::pair(false, false), std::pair(true, false), std::pair(false, true)}) {
        SCOPED_TRACE(atOnce ? "decoded during the load" : "decoded when first asked for");
        SCOPED_TRACE(packaged ? "the skin folder in a zip" : "the skin folder on disk");
        // Each turn gets folders of its own, because the turn before has overwritten and deleted
        // files in its folders. The fixture's `dirs` is pointed at them.
        TempDir fresh;
        dirs = {fresh / "skin", fresh / "skin" / "basic_interface", fresh / "program" / "img"};
        for (const auto& d : dirs) {
            std::filesystem::create_directories(d);
        }
        lists = {};
        table.clear();
        // One file each for plain 24-bit rows, a palette, RLE and pixels that lie away from the
        // header. The RLE picture is three pixels stretched to six, which gives runs to encode.
        // The order has to match the lists below, as slot k is compared with path k.
        const std::vector<std::filesystem::path> paths = {
            WriteBmp(dirs[0] / "rgb.bmp", Pattern(7, 3, 1)),
            WriteBmp(dirs[0] / "pal.bmp", Pattern(5, 4, 2).copy(0, 0, 5, 1).scaled(5, 4), eight),
            WriteBmp(dirs[1] / "rle.bmp", Pattern(6, 2, 3).copy(0, 0, 3, 1).scaled(6, 2), rle),
            dirs[2] / "gap.bmp"};
        {
            std::ofstream out(paths[3], std::ios::binary);
            out << WithGapAndTail(Pattern(3, 5, 4), 3000, 70000);
        }
        lists[0] = {{"rgb", 7, 3}, {"pal", 5, 4}};
        lists[1] = {{"rle", 6, 2}};
        lists[2] = {{"gap", 3, 5}};
        // The wanted pictures are taken by loading each file by itself while the disk still holds
        // it.
        std::vector<QImage> expected;
        for (const auto& path : paths) {
            SkinFile alone;
            LoadSkinBitmap(alone, path, 0, 0);
            expected.push_back(*alone.Bitmap());
        }

        {
            // Gone after the load: only what the load kept holds the package.
            std::array<ListedFolder, 3> folders = ListDiskFolders(dirs);
            if (packaged) {
                const std::filesystem::path zip =
                    WriteArchive(fresh / "Blue.zip", FolderEntries(dirs[0], "Blue/"));
                folders[0] = ListFolder(Package::Open(zip)->Root()->Folder("Blue"));
                // The second folder is looked up inside the package as well, so no skin file is
                // taken from the disk in this turn; the img folder still is.
                folders[1] = ListSubFolder(folders[0], "basic_interface");
                // The zip is deleted before the load starts, so the load cannot open it again by
                // its path and depends on the package that is already open.
                std::filesystem::remove(zip);
            }
            Run(folders, std::vector<bool>(paths.size(), atOnce));
        }
        // Valid bitmaps of another size and pattern replace the originals, so a slot that went
        // back to the disk would show a wrong picture instead of failing quietly. The first file
        // is then removed altogether, which covers a missing path too.
        for (const auto& path : paths) {
            WriteBmp(path, Pattern(2, 2, 9));
        }
        std::filesystem::remove(paths[0]);

        EXPECT_TRUE(host.events.empty());
        ASSERT_EQ(table.size(), paths.size());
        for (size_t k = 0; k < paths.size(); ++k) {
            SCOPED_TRACE(paths[k].filename().string());
            ASSERT_TRUE(table[k].Bitmap());
            // The bounds must already be right from the load, whether or not the pixels were
            // decoded there.
            EXPECT_EQ(table[k].Bounds, (Rect{0, 0, expected[k].width(), expected[k].height()}));
            EXPECT_TRUE(SameImage(*table[k].Bitmap(), expected[k]));
            // A copy of the slot shows the same pixels, decoded once for both.
            const SkinFile copy = table[k];
            EXPECT_EQ(copy.Bitmap(), table[k].Bitmap());
        }
    }
}

// Files that wait to be decoded are read where their bytes stay; a file that is not kept gives
// its memory back to the next one, and a kept file its gap and tail. Whatever lands on memory
// given back, every bitmap comes out as it does alone.
TEST_F(LoadPass, MemoryGivenBackByOneFileLeavesNothingInTheNext) {
    BmpFormat eight;
    eight.bitsPerPixel = 8;
    BmpFormat rle = eight;
    rle.rle = true;
    const std::string longFile = BmpBytes(Pattern(300, 40, 5));
    struct Case {
        const char* name;
        std::string bytes;
        // Whether the loader accepts the bytes. It decides both the wanted picture and whether a
        // question is expected.
        bool readable;
    };
    // The order matters: the unreadable files stand between readable ones, so the file after each
    // may land on memory that was given back. The long file comes first, so that its bytes could
    // show up in all that follow.
    const std::vector<Case> cases = {
        {"long", longFile, true},
        {"cut", longFile.substr(0, longFile.size() - 7), false},
        {"short", BmpBytes(Pattern(4, 3, 6)), true},
        {"rle", BmpBytes(Pattern(8, 2, 7).copy(0, 0, 4, 1).scaled(8, 2), rle), true},
        {"gap", WithGapAndTail(Pattern(9, 4, 8), 500, 20000), true},
        {"tiny", BmpBytes(Pattern(2, 2, 9).copy(0, 0, 1, 1).scaled(2, 2), eight), true},
        {"notbmp", std::string(5000, 'x'), false},
        {"last", BmpBytes(Pattern(5, 5, 10)), true},
    };
    std::vector<QImage> expected;
    for (const Case& c : cases) {
        const std::filesystem::path path = dirs[0] / (std::string(c.name) + ".bmp");
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before the load below reads them.
        std::ofstream(path, std::ios::binary) << c.bytes;
        lists[0].push_back({c.name, 0, 0});
        SkinFile alone;
        if (c.readable) {
            LoadSkinBitmap(alone, path, 0, 0);
            expected.push_back(*alone.Bitmap());
        } else {
            EXPECT_THROW(LoadSkinBitmap(alone, path, 0, 0), BMPFileError) << c.name;
            // A null image keeps the list in step with the cases, and it is also what the slot of
            // an unreadable file must hold.
            expected.emplace_back();
        }
    }
    Run();
    // Every file becomes a 1 x 1 picture before a bitmap is asked for, so bytes read again from
    // the disk would be noticed.
    for (const Case& c : cases) {
        WriteBmp(dirs[0] / (std::string(c.name) + ".bmp"), Pattern(1, 1, 11));
    }

    // The lists expect size 0 and the depths are 8 or 24, so unreadable files are the only cause
    // for a question.
    std::vector<std::pair<Kind, AnsiString>> questions;
    for (const Case& c : cases) {
        if (!c.readable) {
            questions.push_back(Question(msg[kMsgFileUnreadable] + "\n" + c.name + "\n" +
                                         msg[kMsgContinueChecking]));
        }
    }
    EXPECT_EQ(Events(), questions);
    ASSERT_EQ(table.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        ASSERT_TRUE(table[k].Bitmap());
        EXPECT_TRUE(SameImage(*table[k].Bitmap(), expected[k]));
    }
}

// Steps by calling `onStep`, so that a test can change the files while the load goes on.
class CallingProgress : public Progress {
public:
    explicit CallingProgress(std::function<void()> onStep) : onStep_(std::move(onStep)) {}
    void Step() override { onStep_(); }

private:
    std::function<void()> onStep_;
};

// A file decoded at once is opened when its header is added to the sum and read whole later. One
// cut short, grown or rewritten in between is read as it is then, as if it had been opened only
// then: what the load shows and asks is what loading the changed file gives.
TEST_F(LoadPass, AFileChangedBetweenItsHeaderAndItsReadIsReadAsItIsThen) {
    // The first picture takes 54 + 5 x 20 = 154 bytes and the second 54 + 7 x 28 = 250, so going
    // from one to the other changes the header as well as the length.
    const std::string before = BmpBytes(Pattern(6, 5, 1));
    const std::string after = BmpBytes(Pattern(9, 7, 2));
    struct Case {
        const char* name;
        std::string changed;
    };
    const Case cases[] = {
        {"cut short", before.substr(0, 40)},
        {"cut short within the pixels", before.substr(0, before.size() - 5)},
        {"grown", after},
        {"rewritten at the same size", BmpBytes(Pattern(6, 5, 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        table.clear();
        fileCheck = true;
        lists = {};
        // The list needs a file ahead of the one that changes: its progress step is the moment at
        // which the test steps in.
        lists[0] = {{"first", 4, 3}, {"drawn", 6, 5}};
        WriteBmp(dirs[0] / "first.bmp", Pattern(4, 3, 4));
        const std::filesystem::path drawn = dirs[0] / "drawn.bmp";
        std::ofstream(drawn, std::ios::binary | std::ios::trunc) << before;

        const std::filesystem::path changed = dir / "changed.bmp";
        std::ofstream(changed, std::ios::binary | std::ios::trunc) << c.changed;
        // Loading the changed bytes from a path of their own shows what is wanted: the picture,
        // the rule code or the reason for the refusal.
        SkinFile alone;
        int code = 0;
        bool readable = true;
        std::string reason;
        try {
            LoadSkinBitmap(alone, changed, 6, 5);
        } catch (const BMPFileError& e) {
            readable = false;
            // The message starts with the path and two separating characters. They are cut off
            // because the load's record holds the reason alone.
            reason = std::string(e.what()).substr(changed.string().size() + 2);
        } catch (int thrown) {
            code = thrown;
        }

        // After the first file, in place, as an editor that saves over a file does.
        int steps = 0;
        CallingProgress progress([&] {
            // Only the first step makes the change; later steps must not write to the file again.
            if (steps++ == 0) {
                // Opening for input and output keeps the old contents, so the same file is
                // overwritten in place. The resize afterwards removes what is left of the old
                // bytes when the new ones are fewer, and it runs after the temporary stream has
                // closed.
                std::ofstream(drawn, std::ios::binary | std::ios::in | std::ios::out) << c.changed;
                std::filesystem::resize_file(drawn, c.changed.size());
            }
        });
        std::vector<LoadedFile> files;
        LoadSkinFiles(host, msg, lists, ListDiskFolders(dirs), table, files, fileCheck, progress,
                      {true, true});

        std::vector<std::pair<Kind, AnsiString>> expected;
        // A refused file yields no rule code, so the two branches exclude each other. The depth is
        // 24 throughout, which leaves the size as the only rule to break; the grown 9 x 7 picture
        // does so against the expected 6 x 5.
        if (!readable) {
            expected.push_back(
                Question(msg[kMsgFileUnreadable] + "\ndrawn\n" + msg[kMsgContinueChecking]));
        } else if (code & BadSize) {
            expected.push_back(Question(SizeQuestion("drawn", " W=6dot H=5dot")));
        }
        EXPECT_EQ(Events(), expected);
        ASSERT_EQ(table.size(), 2u);
        ASSERT_TRUE(table[1].Bitmap());
        EXPECT_TRUE(SameImage(*table[1].Bitmap(), *alone.Bitmap()));
        // The record must give the length after the change, not the one seen when the header was
        // read.
        EXPECT_EQ(files.at(1).bytes, int64_t(c.changed.size()));
        EXPECT_EQ(files.at(1).unreadable, reason);
    }
}

// What one load found: the file check's questions in order, each file's record and pixels.
struct LoadSeen {
    std::vector<std::pair<Kind, AnsiString>> events;
    std::vector<LoadedFile> files;
    std::vector<QImage> pixels;
};

// Compares field by field, so a field added to LoadedFile is ignored by these tests until it is
// added here as well.
bool SameRecord(const LoadedFile& a, const LoadedFile& b) {
    return a.onDisk == b.onDisk && a.unreadable == b.unreadable &&
           a.unreadableFault == b.unreadableFault && a.bytes == b.bytes &&
           a.declaredBytes == b.declaredBytes && a.bitsPerPixel == b.bitsPerPixel &&
           a.width == b.width && a.height == b.height && a.checkCode == b.checkCode;
}

// A zip's entries are read at the load only as far as their headers go, unless drawn at once;
// the rest is inflated when the pixels are first asked for. Every question of the file check,
// every record and every pixel is what the folder gives, stored or deflated, noise or flat.
TEST_F(LoadPass, AZipLoadsAsItsFolderDoes) {
    BmpFormat eight;
    eight.bitsPerPixel = 8;
    BmpFormat rle = eight;
    rle.rle = true;
    BmpFormat topDown;
    topDown.topDown = true;
    BmpFormat sixteen;
    sixteen.bitsPerPixel = 16;
    const std::string noise = BmpBytes(Pattern(40, 30, 1));
    // The names double as list entries and file names, and their order is the order of the slots.
    // Together they cover the accepted formats, a wrong depth, a gap before the pixels and three
    // kinds of unreadable data.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"noise", noise},
        {"flat", BmpBytes(NewBitmap(64, 48, 0x336699))},
        {"pal", BmpBytes(Pattern(30, 20, 2).copy(0, 0, 30, 1).scaled(30, 20), eight)},
        {"rle", BmpBytes(Pattern(16, 8, 3).copy(0, 0, 4, 1).scaled(16, 8), rle)},
        {"top", BmpBytes(Pattern(9, 7, 4), topDown)},
        {"small", BmpBytes(Pattern(2, 2, 5))},
        {"deep", BmpBytes(Pattern(12, 6, 6), sixteen)},
        {"wide", BmpBytes(Pattern(41, 30, 7))},
        {"cut", noise.substr(0, noise.size() - 100)},
        {"gap", WithGapAndTail(Pattern(5, 3, 8), 3000, 7000)},
        {"notbmp", std::string(500, 'x')},
        {"tiny", "BM"},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream(dirs[0] / (name + ".bmp"), std::ios::binary) << bytes;
        // Only "wide" expects a size, 40 x 30 against a file 41 pixels wide, so it alone raises
        // the size question.
        lists[0].push_back({name, name == "wide" ? 40 : 0, name == "wide" ? 30 : 0});
    }
    const auto load = [&](const std::array<ListedFolder, 3>& folders, bool atOnce) {
        host.events.clear();
        fileCheck = true;
        // A file can raise at most a depth and a size question, so two answers for each file are
        // enough. All are Yes, because a No would switch the check off and hide the questions that
        // follow.
        host.answers.assign(files.size() * 2, true);
        LoadSeen seen;
        auto progress = host.NewProgress(224, 156, 297, 21, int(files.size()));
        LoadSkinFiles(host, msg, lists, folders, table, seen.files, fileCheck, *progress,
                      std::vector<bool>(files.size(), atOnce));
        seen.events = Events();
        for (size_t k = 0; k < table.size(); ++k) {
            // Asking for the bitmap makes a waiting file decode now, so the failure check after it
            // covers late decoding as well.
            seen.pixels.push_back(*table[k].Bitmap());
            // Whole or refused at the load: nothing fails later.
            EXPECT_EQ(table[k].LateFailure(), nullptr) << files[k].first;
            // Adding the slot's outcome must leave the record as it was, since no slot failed
            // late.
            EXPECT_TRUE(SameRecord(AsReadWhole(seen.files[k], table[k]), seen.files[k]));
        }
        return seen;
    };
    // The plain folder is the measure for each package run below. It is loaded once, with late
    // decoding, and has to stay the same across both archive formats and both times of decoding.
    const LoadSeen folder = load(ListDiskFolders(dirs), false);
    // A question each for deep, wide, cut, notbmp and tiny.
    ASSERT_EQ(folder.events.size(), 5u);
    for (const ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::ZipStored}) {
        const auto zip = WriteArchive(dir / "Blue.zip", FolderEntries(dirs[0], "Blue/"), format);
        std::array<ListedFolder, 3> folders = ListDiskFolders(dirs);
        // Only the first folder comes from the package; the other two lists are empty, so their
        // folders do not matter.
        folders[0] = ListFolder(Package::Open(zip)->Root()->Folder("Blue"));
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(format == ArchiveFormat::Zip ? "deflated" : "stored") +
                         (atOnce ? ", decoded during the load" : ", decoded when first needed"));
            const LoadSeen seen = load(folders, atOnce);
            EXPECT_EQ(seen.events, folder.events);
            ASSERT_EQ(seen.files.size(), folder.files.size());
            for (size_t k = 0; k < files.size(); ++k) {
                SCOPED_TRACE(files[k].first);
                EXPECT_TRUE(SameRecord(seen.files[k], folder.files[k]));
                EXPECT_TRUE(SameImage(seen.pixels[k], folder.pixels[k]));
            }
        }
    }
}

// An entry damaged behind its header: decoded when first needed, the load asks nothing of it
// and its bitmap is then empty, as an unreadable file's is, and the slot says why; decoded
// during the load, the file check asks about it as about any file it cannot read, and the record
// says why, as the first record does once the slot's failure is added to it.
TEST_F(LoadPass, AZipEntryDamagedBehindItsHeaderIsUnreadableWhenItIsReadWhole) {
    std::string noise = BmpBytes(Pattern(40, 30, 1));
    std::ofstream(dirs[0] / "noise.bmp", std::ios::binary) << noise;
    lists[0] = {{"noise", 40, 30}};
    for (const ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::ZipStored}) {
        for (const ZipDamage damage : {ZipDamage::Crc, ZipDamage::DataEnd}) {
            // The archive is written anew for each kind of damage, so the damage does not add up.
            const auto zip =
                WriteArchive(dir / "Blue.zip", FolderEntries(dirs[0], "Blue/"), format);
            DamageZipEntry(zip, "Blue/noise.bmp", damage);
            std::array<ListedFolder, 3> folders = ListDiskFolders(dirs);
            folders[0] = ListFolder(Package::Open(zip)->Root()->Folder("Blue"));
            // Declared outside the loop because the late turn fills it and the turn that decodes
            // at once compares against it. The late turn must therefore run first.
            LoadedFile later;
            for (const bool atOnce : {false, true}) {
                SCOPED_TRACE(std::string(format == ArchiveFormat::Zip ? "deflated" : "stored") +
                             (damage == ZipDamage::Crc ? ", its CRC" : ", its data's end") +
                             (atOnce ? ", decoded during the load" : ", decoded when needed"));
                host.events.clear();
                fileCheck = true;
                host.answers = {true};
                std::vector<LoadedFile> files;
                auto progress = host.NewProgress(224, 156, 297, 21, 1);
                LoadSkinFiles(host, msg, lists, folders, table, files, fileCheck, *progress,
                              {atOnce});
                ASSERT_EQ(files.size(), 1u);
                // This call also reads the entry whole when decoding was put off, so the late
                // failure checked further down has happened by then.
                ASSERT_TRUE(table[0].Bitmap());
                EXPECT_TRUE(table[0].Bitmap()->isNull());
                if (!atOnce) {
                    EXPECT_TRUE(host.events.empty());
                    // At the load only the header was read, and it is intact: the record gives 24
                    // bits and no fault.
                    EXPECT_EQ(files[0].unreadable, "");
                    EXPECT_EQ(files[0].bitsPerPixel, 24);
                    ASSERT_TRUE(table[0].LateFailure());
                    later = AsReadWhole(files[0], table[0]);
                    EXPECT_EQ(later.unreadable, table[0].LateFailure()->what());
                    continue;
                }
                EXPECT_EQ(table[0].LateFailure(), nullptr);
                // Both ways must end in the same record: the late one once its slot's failure is
                // added, and the one made during the load.
                EXPECT_TRUE(SameRecord(later, files[0])) << later.unreadable;
                EXPECT_EQ(Events(), (std::vector{Question(msg[kMsgFileUnreadable] + "\nnoise\n" +
                                                          msg[kMsgContinueChecking])}));
                const std::set<ReadFault::Kind> damaged = {
                    ReadFault::Kind::DoesNotInflate, ReadFault::Kind::DataShorter,
                    ReadFault::Kind::DataLonger, ReadFault::Kind::EntryCrc};
                EXPECT_TRUE(damaged.contains(files[0].unreadableFault.kind)) << files[0].unreadable;
                // The exact wording is checked only where the outcome is fixed. A deflated entry
                // with a damaged end may fail in inflating or in its length before the CRC is
                // compared, so there any fault of the set will do.
                if (damage == ZipDamage::Crc || format == ArchiveFormat::ZipStored) {
                    EXPECT_EQ(files[0].unreadable,
                              "its data does not match its CRC: the package is damaged");
                }
            }
        }
    }
}

TEST_F(LoadPass, WrongDepthAndSizeAskTwiceThenTheCheckIsOff) {
    // Both rules are broken: 16 bits, and 10 x 10 where 280 x 120 is expected.
    File(0, "frame", 280, 120, 16, 10, 10);
    File(0, "other", 5, 5, 4);
    File(1, "missing", 5, 5, 0);
    // The No belongs to the depth question and the Yes to the size question of the same file. The
    // Yes does not switch the check on again.
    host.answers = {false, true};
    Run();
    EXPECT_EQ(Events(), (std::vector{Question(DepthQuestion("frame")),
                                     Question(SizeQuestion("frame", " W=280dot H=120dot"))}));
    EXPECT_FALSE(fileCheck);
    // With the check off, the 4-bit file and the missing one pass without a question, but both
    // still get their slot and their progress step.
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].Bounds, (Rect{0, 0, 10, 10}));
    EXPECT_EQ(host.progress.at(0).steps, 3);
}

TEST_F(LoadPass, YesKeepsCheckingEveryFile) {
    File(0, "deep", 5, 5, 32);
    // Depth 8 is allowed, and only the height differs, 3 instead of 4. That one side is enough to
    // raise the question.
    File(1, "small", 6, 4, 8, 6, 3);
    File(2, "img4", 2, 2, 4);
    Run();
    EXPECT_EQ(Events(), (std::vector{Question(DepthQuestion("deep")),
                                     Question(SizeQuestion("small", " W=6dot H=4dot")),
                                     Question(DepthQuestion("img4"))}));
    // No answers are queued, so the host's default counts, and the check stays on as after a Yes.
    EXPECT_TRUE(fileCheck);
}

TEST_F(LoadPass, UnreadableSkinFileIsReportedOnlyWithTheCheckOn) {
    for (bool check : {true, false}) {
        // Only the two skin folders follow this rule; list 2 has its own in the next test.
        for (size_t list : {0, 1}) {
            SCOPED_TRACE("list " + std::to_string(list) + (check ? ", check on" : ", check off"));
            host.events.clear();
            lists = {};
            fileCheck = check;
            File(list, "gone", 5, 5, 0);
            // A good file behind the missing one shows that the load carries on and that the slots
            // do not shift.
            File(list, "next", 1, 1);
            Run();
            if (check) {
                EXPECT_EQ(Events(), (std::vector{Question(msg[kMsgFileUnreadable] + "\ngone\n" +
                                                          msg[kMsgContinueChecking])}));
            } else {
                EXPECT_TRUE(host.events.empty());
            }
            EXPECT_EQ(fileCheck, check);
            ASSERT_EQ(table.size(), 2u);
            // The slot holds a bitmap object that is empty, not a null pointer, so callers may
            // dereference it but must expect no pixels.
            EXPECT_TRUE(table[0].Bitmap() && table[0].Bitmap()->isNull());
            EXPECT_EQ(table[1].Bounds, (Rect{0, 0, 1, 1}));
        }
    }
}

TEST_F(LoadPass, UnreadableImgFileIsAlwaysReported) {
    for (bool check : {false, true}) {
        SCOPED_TRACE(check ? "check on" : "check off");
        host.events.clear();
        lists = {};
        fileCheck = check;
        File(2, "cursor", 5, 5, 0);
        Run();
        // This is a message and not a question: there is nothing to answer, so the check flag
        // stays as it was either way.
        EXPECT_EQ(Events(), (std::vector<std::pair<Kind, AnsiString>>{
                                {Kind::Message, msg[kMsgImgFileUnreadable] + "\ncursor"}}));
        EXPECT_EQ(fileCheck, check);
    }
}

TEST_F(LoadPass, ExpectedSizeZeroNeverAsksAboutTheSize) {
    // Both files are 3 x 3 and so also differ from the side that is not 0. A single 0 is enough to
    // drop the size check, while the depth rule still applies to the second file.
    File(0, "free", 0, 20, 24, 3, 3);
    File(0, "wide", 20, 0, 32, 3, 3);
    Run();
    EXPECT_EQ(Events(), (std::vector{Question(DepthQuestion("wide"))}));
}

// Skins are made on Windows: names in any letter case, full-width letters included, in
// Shift-JIS; unpacked on Linux, their names may have stayed Shift-JIS bytes.
TEST_F(LoadPass, FindsFilesWithAnyLetterCaseAndShiftJisNames) {
    const AnsiString japanese = Sjis(u8"ボタン");
    File(0, "button", 3, 3, 24, -1, -1, "Button.BMP");
    File(1, japanese, 2, 2);
    File(2, Sjis(u8"無い"), 2, 2, 0);
    // The list has full-width capitals and the disk full-width small letters, so folding ASCII
    // letters alone would not find the file.
    File(0, Sjis(u8"ＡＢ"), 4, 1, 24, -1, -1, DecodeSjis(Sjis(u8"ａｂ.bmp")).toStdString());
    // The name on disk stays in raw Shift-JIS bytes. The second byte of its first character is
    // 0x5C, the ASCII backslash, so code that takes single bytes for path separators would split
    // the name.
    File(1, Sjis(u8"表示"), 1, 4, 24, -1, -1, Sjis(u8"表示.BMP"));
    Run();
    EXPECT_EQ(Events(), (std::vector<std::pair<Kind, AnsiString>>{
                            {Kind::Message, msg[kMsgImgFileUnreadable] + "\n" + Sjis(u8"無い")}}));
    // Slots go list by list and not in the order of the File calls: the full-width name was added
    // fourth but is the second entry of list 0, so it has slot 1.
    EXPECT_EQ(table[0].Bounds, (Rect{0, 0, 3, 3}));
    EXPECT_EQ(table[1].Bounds, (Rect{0, 0, 4, 1}));
    EXPECT_EQ(table[2].Bounds, (Rect{0, 0, 2, 2}));
    EXPECT_EQ(table[3].Bounds, (Rect{0, 0, 1, 4}));
}

TEST_F(LoadPass, ThumbsDbIsAskedAboutOnceInTheSkinFolders) {
    const AnsiString question = msg[kMsgThumbsDb] + "\n" + msg[kMsgDeleteBeforeHandingOut] +
                                "\n\n" + msg[kMsgContinueChecking];
    struct Case {
        const char* name;
        std::vector<std::filesystem::path> files;
        bool check;
        bool asked;
    };
    // The file names differ in letter case on purpose. With the file in both skin folders there
    // must still be only one question.
    const Case cases[] = {
        {"basic_interface only", {dirs[1] / "thumbs.db"}, true, true},
        {"both folders", {dirs[0] / "Thumbs.db", dirs[1] / "THUMBS.DB"}, true, true},
        {"img folder only", {dirs[2] / "Thumbs.db"}, true, false},
        {"check off", {dirs[0] / "Thumbs.db"}, false, false},
        {"none", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        HeadlessHost asker;
        // Answering No makes the question visible in the flag too: it ends up off exactly when
        // something was asked.
        asker.defaultAnswer = false;
        std::array<std::filesystem::path, 3> folders;
        for (size_t i = 0; i < 3; ++i) {
            // The cases name paths under the fixture's folder. The same relative paths are rebuilt
            // under a new root for each case, so no Thumbs.db is left over for the next one.
            folders[i] = root / dirs[i].lexically_relative(dir.path()).string();
            std::filesystem::create_directories(folders[i]);
        }
        for (const auto& f : c.files) {
            root.Write(f.lexically_relative(dir.path()).string(), "x");
        }
        bool check = c.check;
        const std::array<ListedFolder, 3> listed = ListDiskFolders(folders);
        CheckThumbsDb(asker, msg, listed[0], listed[1], check);
        std::vector<AnsiString> expected;
        if (c.asked) {
            expected.push_back(question);
        }
        EXPECT_EQ(asker.Texts(), expected);
        // The flag stays on only if it was on and nothing was asked; a flag that was off is never
        // switched on.
        EXPECT_EQ(check, c.check && !c.asked);
    }
}

TEST(SampleColorChip, ReadsTheCentreOfEachCell) {
    QImage chip = NewBitmap(32, 8, 0);
    for (int i = 0; i < 16; ++i) {
        // Two rows of eight cells, each 4 x 4 pixels. Cell 9 starts at (4, 4) and is sampled two
        // pixels further in, at (6, 6).
        const int left = (i % 8) * 4, top = (i / 8) * 4;
        FillRect(chip, {left, top, left + 4, top + 4}, 0x102030 + uint32_t(i) * 0x050403);
        // The rest of the cell differs from its sampling point.
        FillRect(chip, {left + 2, top + 2, left + 3, top + 3}, 0x010000 * uint32_t(i) + 0x0000FF);
    }
    const std::array<uint32_t, 16> colours = SampleColorChip(chip);
    for (int i = 0; i < 16; ++i) {
        // Colour values have red in the low byte.
        EXPECT_EQ(colours[size_t(i)], 0xFF0000u | uint32_t(i)) << i;
    }
}

TEST(SampleColorChip, PointsOutsideASmallBitmapAreInvalid) {
    // 11 x 3 is just large enough for the sampling points of the first three cells: x = 10 is the
    // last column and y = 2 the last row. The fourth point, x = 14, already lies outside.
    const QImage chip = NewBitmap(11, 3, 0x123456);
    const std::array<uint32_t, 16> colours = SampleColorChip(chip);
    for (int i = 0; i < 16; ++i) {
        const bool inside = i < 3; // x = 2, 6, 10 at y = 2
        EXPECT_EQ(colours[size_t(i)], inside ? 0x563412u : 0xFFFFFFFFu) << i;
    }
    // A null image has no pixels at all, so even the first point counts as outside.
    EXPECT_EQ(SampleColorChip(QImage())[0], 0xFFFFFFFFu);
}

} // namespace
