// Skin packages read in memory: their folders, their names as Windows reads them, and the
// limits that refuse a hostile package before anything of it is unpacked.
#include "base/ansi.h"
#include "base/limits.h"
#include "io/package.h"
#include "io/package_writer.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Type = ArchiveEntry::Type;
using NameProblem = PackageEntry::NameProblem;

// The default data is the literal BM-data, which later tests compare against when they read an
// entry back. Without the flag the reader has to judge the name's bytes itself.
ArchiveEntry File(std::string name, std::string data = "BM-data", bool utf8Flag = false) {
    return {std::move(name), std::move(data), Type::File, utf8Flag};
}

// The caller writes the trailing slash into the name, as in "Blue/"; nothing is added here.
ArchiveEntry Folder(std::string name) {
    return {std::move(name), "", Type::Folder, false};
}

// The file is called skin.zip whatever the format, a 7z archive too, so the format cannot be told
// from the extension. Expected messages and paths are built from this same name.
std::shared_ptr<const Package> OpenWritten(const TempDir& dir, const std::vector<ArchiveEntry>& e,
                                           ArchiveFormat format = ArchiveFormat::Zip) {
    return Package::Open(WriteArchive(dir / "skin.zip", e, format));
}

// Reads with the limit for bitmap files, and copies the bytes into the string before the buffer
// they may lie in goes out of scope.
std::string ReadFile(const FileSource& folder, const std::string& name) {
    FileBuffer buffer;
    const std::span<const uint8_t> bytes = folder.Read(name, limits::kMaxBmpFileBytes, buffer);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The order of List and its duplicates are kept, so a comparison with this result also checks how
// the folder is sorted and how often a name appears.
std::vector<std::string> Names(const FileSource& folder) {
    std::vector<std::string> names;
    for (const SourceEntry& e : folder.List()) {
        names.push_back(e.name);
    }
    return names;
}

// The message of the FileReadError that `open` raises; empty when it raises none.
std::string Refusal(const std::function<void()>& open) {
    // Another type of exception is not caught and fails the test, so a non-empty result also
    // proves that the error was a FileReadError.
    try {
        open();
    } catch (const FileReadError& e) {
        return e.what();
    }
    return {};
}

class EveryFormat : public testing::TestWithParam<ArchiveFormat> {};

TEST_P(EveryFormat, FoldersAndFilesReadAsOnDisk) {
    TempDir dir;
    // A run of one letter compresses to very little, so where the format compresses, this entry
    // unpacks to many times its stored size and must still be accepted.
    const std::string big(100000, 'x');
    const auto package =
        OpenWritten(dir,
                    {Folder("Blue/"), File("Blue/a.bmp", "first"),
                     File("Blue/basic_interface/b.bmp", big), File("Blue/readme.txt", "words")},
                    GetParam());
    const auto root = package->Root();
    ASSERT_EQ(Names(*root), std::vector<std::string>{"Blue"});
    EXPECT_EQ(root->List()[0].type, SourceEntry::Type::Folder);
    EXPECT_EQ(root->DiskPath(), std::filesystem::path());
    EXPECT_EQ(root->PathInPackage(), "");
    const auto blue = root->Folder("Blue");
    ASSERT_TRUE(blue);
    // There is no entry for basic_interface itself: it exists because the path of b.bmp passes
    // through it. A listing holds direct children, so b.bmp does not appear here.
    EXPECT_EQ(Names(*blue), (std::vector<std::string>{"a.bmp", "basic_interface", "readme.txt"}));
    // A folder's path ends in a slash and the root's is empty, so that either one followed by a
    // file name gives the entry's path.
    EXPECT_EQ(blue->PathInPackage(), "Blue/");
    EXPECT_EQ(blue->PathOf("a.bmp"), (dir / "skin.zip").string() + "/Blue/a.bmp");
    EXPECT_EQ(ReadFile(*blue, "a.bmp"), "first");
    const auto basic = blue->Folder("basic_interface");
    ASSERT_TRUE(basic);
    EXPECT_EQ(ReadFile(*basic, "b.bmp"), big);
    // Asking for a folder by the name of a file, or by a name that is not there, gives null and
    // does not throw, so callers have to test the result.
    EXPECT_FALSE(blue->Folder("a.bmp"));
    EXPECT_FALSE(blue->Folder("nothing"));
    // Only bitmaps are read out of a package; other names are listed, as on disk.
    EXPECT_NE(Refusal([&] { ReadFile(*blue, "readme.txt"); }), "");
    EXPECT_EQ(Refusal([&] { ReadFile(*blue, "none.bmp"); }),
              (dir / "skin.zip").string() + "/Blue/none.bmp: no such file");
    // The name has no .bmp ending either, yet the reason given is that it is a folder.
    EXPECT_NE(Refusal([&] { ReadFile(*blue, "basic_interface"); }).find("not a regular file"),
              std::string::npos);
}

// The same assertions hold for deflated, stored and 7z entries, so folders, messages and contents
// must not depend on how the data is packed.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         testing::Values(ArchiveFormat::Zip, ArchiveFormat::ZipStored,
                                         ArchiveFormat::SevenZip));

TEST(Package, AFileLargerThanTheCallerReadsIsRefusedByItsSize) {
    TempDir dir;
    const auto package = OpenWritten(dir, {File("a.bmp", std::string(5000, 'x'))});
    FileBuffer buffer;
    EXPECT_EQ(Refusal([&] { package->Root()->Read("a.bmp", 4999, buffer); }),
              (dir / "skin.zip").string() +
                  "/a.bmp is larger than this program reads (5000 bytes)");
    // The limit is inclusive: 5000 bytes are refused at 4999 and read at 5000. The same buffer
    // serves both calls, so it must still be usable after a refusal.
    EXPECT_EQ(package->Root()->Read("a.bmp", 5000, buffer).size(), 5000u);
}

TEST(Package, ShiftJisNamesWithoutTheFlagKeepTheirBytesAndUtf8NamesAreFlagged) {
    TempDir dir;
    // The three kana take two bytes each in Shift-JIS, so this name has 6 + 4 = 10 bytes, against
    // 9 + 4 = 13 in UTF-8. Comparing bytes therefore shows whether a name was converted on the
    // way.
    const std::string sjis = Sjis(u8"ボタン.bmp");
    const std::string utf8 = reinterpret_cast<const char*>(u8"青/ボタン.bmp");
    const auto package = OpenWritten(dir, {File(sjis, "s"), File(utf8, "u", true)});
    const std::vector<PackageEntry>& entries = package->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, sjis);
    EXPECT_FALSE(entries[0].unicode);
    EXPECT_EQ(entries[0].problem, NameProblem::None);
    EXPECT_EQ(entries[1].name, utf8);
    EXPECT_TRUE(entries[1].unicode);
    // The door names files as stored, as a folder unpacked on disk keeps its byte names.
    EXPECT_EQ(ReadFile(*package->Root(), sjis), "s");
    // The encoding is settled for each entry and not for the package: this folder is found by its
    // UTF-8 bytes beside a file found by its Shift-JIS bytes.
    const auto blue = package->Root()->Folder(reinterpret_cast<const char*>(u8"青"));
    ASSERT_TRUE(blue);
    EXPECT_EQ(ReadFile(*blue, reinterpret_cast<const char*>(u8"ボタン.bmp")), "u");
    // Decoding happens for display; the stored name stays the key for reading.
    EXPECT_EQ(DisplayPath(entries[0].name), QString::fromUtf8(u8"ボタン.bmp"));
}

TEST(Package, ANameNeitherFlaggedUtf8NorShiftJisIsAnEncodingProblemButStillThere) {
    TempDir dir;
    // UTF-8 bytes without the flag that are no Shift-JIS (an em dash), and bytes that are
    // neither.
    const std::string unflaggedUtf8 = "\xE2\x80\x94.bmp";
    // In the first name E2 80 can be a Shift-JIS pair, but 94 is then a lead byte followed by a
    // dot, 2E, which is no trail byte, so decoding fails there. FF and FE never occur in UTF-8, so
    // the third name breaks its own flag.
    const auto package = OpenWritten(dir, {File(unflaggedUtf8, "a"), File("\xFF\xFE.bmp", "b"),
                                           File("\xFF\xFE-flagged.bmp", "c", true)});
    // Entries keep the order in which they were written, and those with a problem are counted too,
    // so an index here matches the position in the list above.
    const std::vector<PackageEntry>& entries = package->Entries();
    ASSERT_EQ(entries.size(), 3u);
    for (const PackageEntry& e : entries) {
        EXPECT_EQ(e.problem, NameProblem::Encoding) << e.name;
    }
    // An encoding problem alone does not keep an unflagged entry out of the tree: it is still read
    // by its raw bytes.
    EXPECT_EQ(ReadFile(*package->Root(), unflaggedUtf8), "a");
    EXPECT_EQ(ReadFile(*package->Root(), "\xFF\xFE.bmp"), "b");
    // A name flagged UTF-8 that is none cannot be named at all: listed, never used.
    EXPECT_EQ(entries[2].name, "");
    EXPECT_EQ(entries[2].path, "");
    EXPECT_EQ(Names(*package->Root()), (std::vector<std::string>{unflaggedUtf8, "\xFF\xFE.bmp"}));
}

// An empty path stands for a name that is refused, and the test then also expects the root to be
// empty.
struct NameCase {
    const char* name;
    NameProblem problem;
    const char* path; // where it unpacks; empty when never used
};

class NameTable : public testing::TestWithParam<NameCase> {};

TEST_P(NameTable, UnsafeNamesAreNeverUsedAndOthersUnpackWhereWindowsPutsThem) {
    const NameCase& c = GetParam();
    TempDir dir;
    const auto package = OpenWritten(dir, {File(c.name, "x")});
    // A refused name is still an entry, so it can be reported with its problem; it is the tree
    // under Root that leaves it out.
    ASSERT_EQ(package->Entries().size(), 1u);
    const PackageEntry& e = package->Entries()[0];
    EXPECT_EQ(e.problem, c.problem);
    EXPECT_EQ(e.path, c.path);
    if (std::string(c.path).empty()) {
        EXPECT_TRUE(package->Root()->List().empty());
    }
}

// Climbing is judged by the depth reached on the way. Blue/../../a.bmp goes 1, 0, -1 and is
// refused, while Blue/../a.bmp goes 1, 0 and lands in the root as a.bmp. Backslashes separate as
// slashes do, and a drive letter is refused with or without a slash behind it.
INSTANTIATE_TEST_SUITE_P(
    Table, NameTable,
    testing::Values(NameCase{"/etc/passwd.bmp", NameProblem::Absolute, ""},
                    NameCase{"\\Windows\\a.bmp", NameProblem::Absolute, ""},
                    NameCase{"C:/a.bmp", NameProblem::DriveLetter, ""},
                    NameCase{"c:a.bmp", NameProblem::DriveLetter, ""},
                    NameCase{"../a.bmp", NameProblem::ClimbsOut, ""},
                    NameCase{"Blue/../../a.bmp", NameProblem::ClimbsOut, ""},
                    NameCase{"Blue\\..\\..\\a.bmp", NameProblem::ClimbsOut, ""},
                    NameCase{"Blue/../a.bmp", NameProblem::None, "a.bmp"},
                    NameCase{"./Blue/./a.bmp", NameProblem::None, "Blue/a.bmp"},
                    NameCase{"Blue\\a.bmp", NameProblem::None, "Blue/a.bmp"},
                    // The second byte of ソ is a backslash: one name, not a folder.
                    NameCase{"\x83\x5C.bmp", NameProblem::None, "\x83\x5C.bmp"}));

TEST(Package, ALeadByteBeforeASlashIsNoCharacterAndTheSlashSeparates) {
    TempDir dir;
    // A Shift-JIS trail byte is 0x40 or higher. The slash is 0x2F, so it cannot complete the
    // character begun by 0x83 and splits the path; the backslash is 0x5C, so it does complete one
    // and the second name stays whole.
    const auto package = OpenWritten(dir, {File("\x83/a.bmp", "a"), File("\x83\x5C.bmp", "b")});
    EXPECT_EQ(Names(*package->Root()), (std::vector<std::string>{"\x83", "\x83\x5C.bmp"}));
    const auto folder = package->Root()->Folder("\x83");
    ASSERT_TRUE(folder);
    EXPECT_EQ(ReadFile(*folder, "a.bmp"), "a");
}

TEST(Package, NamesThatUnpackOntoOneFileOnWindowsCollide) {
    TempDir dir;
    const auto package =
        OpenWritten(dir, {File("Blue/a.bmp"), File("Blue/A.BMP"), File("b.bmp"), File("b.bmp"),
                          File("c"), File("C/d.bmp"), File("Blue/e.bmp")});
    // Groups hold indexes into Entries. 0 and 1 differ in case, 2 and 3 are identical, and 4 is a
    // file c where 5 needs a folder C. Entry 6 shares its path with nothing and is left out.
    const std::vector<std::vector<size_t>> expected = {{0, 1}, {2, 3}, {4, 5}};
    EXPECT_EQ(package->Collisions(), expected);
    // Both spellings stay apart, as on a disk that tells case; of the same name, the first.
    const auto blue = package->Root()->Folder("Blue");
    // Capitals sort before small letters, since A is 0x41 and a is 0x61, so the order follows the
    // bytes and not the alphabet without case.
    EXPECT_EQ(Names(*blue), (std::vector<std::string>{"A.BMP", "a.bmp", "e.bmp"}));
}

TEST(Package, AFileAndAFolderOfOneNameAreBothThere) {
    TempDir dir;
    const auto package = OpenWritten(dir, {File("x.bmp", "file"), File("x.bmp/y.bmp", "inner")});
    // The name is listed twice, once as a file and once as a folder. Read then picks the file and
    // Folder the folder, so a lookup by name has to take the type into account.
    EXPECT_EQ(Names(*package->Root()), (std::vector<std::string>{"x.bmp", "x.bmp"}));
    EXPECT_EQ(ReadFile(*package->Root(), "x.bmp"), "file");
    const auto folder = package->Root()->Folder("x.bmp");
    ASSERT_TRUE(folder);
    EXPECT_EQ(ReadFile(*folder, "y.bmp"), "inner");
    // The folder has no entry of its own, so the collision names entry 1, the file whose path
    // needs the folder.
    EXPECT_EQ(package->Collisions(), (std::vector<std::vector<size_t>>{{0, 1}}));
}

TEST(Package, FoldersThatDifferOnlyInCaseAreOneAsOnWindows) {
    TempDir dir;
    const auto package = OpenWritten(dir, {File("Blue/a.bmp", "a"), File("BLUE/b.bmp", "b")});
    // The first spelling met names the merged folder, and files from both spellings are found in
    // it. Unlike folders, files that differ in case stay apart.
    EXPECT_EQ(Names(*package->Root()), std::vector<std::string>{"Blue"});
    EXPECT_EQ(ReadFile(*package->Root()->Folder("Blue"), "b.bmp"), "b");
    // Sharing a folder is no collision: a.bmp and b.bmp unpack to different files.
    EXPECT_TRUE(package->Collisions().empty());
}

TEST(Package, EncryptedEntriesAndUnknownMethodsAreUnreadableWithTheLibrarysReason) {
    TempDir dir;
    // Opening has to succeed, because the names in this package can be listed without a
    // passphrase; the refusal comes when the data is read.
    const auto encrypted =
        OpenWritten(dir, {File("a.bmp", "secret bitmap")}, ArchiveFormat::ZipEncrypted);
    const std::string reason = Refusal([&] { ReadFile(*encrypted->Root(), "a.bmp"); });
    // The wording belongs to the library, so one word of it is looked for and not the whole
    // message.
    EXPECT_NE(reason.find("Passphrase"), std::string::npos) << reason;

    const auto path = WriteArchive(dir / "method.zip", {File("a.bmp", "x"), File("b.bmp", "y")});
    // This changes the file on disk, so it has to come before Open.
    PatchZipMethod(path, 77);
    const auto unknown = Package::Open(path);
    const std::string method = Refusal([&] { ReadFile(*unknown->Root(), "a.bmp"); });
    EXPECT_NE(method.find("compression method"), std::string::npos) << method;
    // A second entry is tried after the first has failed, to show that it is refused in its own
    // right.
    EXPECT_NE(Refusal([&] { ReadFile(*unknown->Root(), "b.bmp"); }), "");
}

struct DamagedData {
    // Becomes the last part of the test's name, where GoogleTest allows letters, digits and
    // underscores, and it must differ from case to case.
    const char* what;
    ArchiveFormat format;
    // Chooses both the content of the damaged entry and the place of the damage: the first byte of
    // compressed data, or byte 1000 of noise.
    bool compressible;
    // The damage is told by the entry's CRC; else it need not inflate at all.
    bool byCrc;
    // The code of the reason: damage behind an entry's start is found only when it is read
    // whole, and told in this program's words; a start that does not inflate is told by the
    // library, in its own words.
    ReadFault::Kind fault;
};

class DamagedEntry : public testing::TestWithParam<DamagedData> {};

// A byte of an entry's data changed after the package was written: the entry is refused, with
// the reason that the data is damaged, and the entries before it read as they were written.
TEST_P(DamagedEntry, IsRefusedAndTheEntriesBeforeItStillRead) {
    TempDir dir;
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string noise(3000, '\0');
    for (char& c : noise) {
        c = char(random());
    }
    const std::string damaged = GetParam().compressible ? std::string(3000, 'x') : noise;
    const auto path =
        WriteArchive(dir / "skin.zip", {File("Blue/a.bmp", noise), File("Blue/b.bmp", damaged)},
                     GetParam().format);
    std::string zip;
    {
        // The braces close the input before the same file is opened again for writing.
        std::ifstream in(path, std::ios::binary);
        zip.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Incompressible data lies in the zip as it is; compressed data is damaged at its start.
    const size_t at = ZipDataOffset(zip, "Blue/b.bmp") + (GetParam().compressible ? 0 : 1000);
    // XOR with a value other than 0 changes whatever byte is there, where writing a fixed byte
    // might happen to match it. The length stays the same, so the offsets in the zip still hold.
    zip[at] = char(zip[at] ^ 0x55);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(zip.data(), std::streamsize(zip.size()));

    // Opening does not notice the damage; it shows when the entry's data is read.
    const auto package = Package::Open(path);
    const auto blue = package->Root()->Folder("Blue");
    ASSERT_TRUE(blue);
    EXPECT_EQ(ReadFile(*blue, "a.bmp"), noise);
    const std::string reason = Refusal([&] { ReadFile(*blue, "b.bmp"); });
    EXPECT_NE(reason, "");
    if (GetParam().byCrc) {
        EXPECT_NE(reason.find("CRC"), std::string::npos) << reason;
    }
    try {
        // Refusal hands back the message alone, so the read is made again to look at the code in
        // the exception.
        ReadFile(*blue, "b.bmp");
        ADD_FAILURE() << "read";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.Fault().kind, GetParam().fault);
    }
    // Read again, it is refused again: nothing of a failed read stays.
    EXPECT_EQ(Refusal([&] { ReadFile(*blue, "b.bmp"); }), reason);
}

// In the first two cases one byte of 3000 differs while the length and the structure are intact,
// so nothing but the CRC can tell. In the third the compressed stream breaks at its start, before
// there is a whole entry to compute a CRC over.
INSTANTIATE_TEST_SUITE_P(
    Zips, DamagedEntry,
    testing::Values(
        DamagedData{"Stored", ArchiveFormat::ZipStored, false, true, ReadFault::Kind::EntryCrc},
        DamagedData{"DeflatedNoise", ArchiveFormat::Zip, false, true, ReadFault::Kind::EntryCrc},
        DamagedData{"Deflated", ArchiveFormat::Zip, true, false, ReadFault::Kind::EntryDamaged}),
    [](const testing::TestParamInfo<DamagedData>& p) { return std::string(p.param.what); });

// A size in the headers that the entry's data does not fill, or that it overruns: found when the
// entry is read whole, and told with its code.
TEST(PackageRead, AnEntryThatDoesNotUnpackToItsSizeIsRefusedWhenItIsRead) {
    TempDir dir;
    const std::string data(3000, 'x');
    // The kinds describe the data as measured against the header: a header of 3001 for 3000 bytes
    // makes the data shorter, and one of 2999 makes it longer.
    for (const auto& [damage, size, fault] :
         {std::tuple(ZipDamage::SizeOneMore, data.size() + 1, ReadFault::Kind::DataShorter),
          std::tuple(ZipDamage::SizeOneLess, data.size() - 1, ReadFault::Kind::DataLonger)}) {
        SCOPED_TRACE(size);
        // Written anew in each round, so that the damage of the round before is not carried over.
        const auto path = WriteArchive(dir / "skin.zip", {File("a.bmp", data)});
        DamageZipEntry(path, "a.bmp", damage);
        const auto package = Package::Open(path);
        // The size is the one the header claims, 3001 or 2999, and is given without an error. A
        // caller that has read the start alone cannot yet know that the entry unpacks.
        EXPECT_EQ(package->Root()->ReadHeldStart("a.bmp", limits::kMaxBmpFileBytes).size,
                  int64_t(size));
        try {
            ReadFile(*package->Root(), "a.bmp");
            ADD_FAILURE() << "read";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.Fault().kind, fault) << e.what();
        }
    }
}

// What a load reads of an entry at first: its start, as far as a BMP header goes, and its size,
// the same whether the zip stores or deflates it, and whether it is longer than the start or
// not; ReadStart gives as much as it is asked for.
TEST(PackageRead, TheStartOfAnEntryIsItsFirstBytesAndItsSizeTheWholes) {
    TempDir dir;
    std::mt19937 random(3);
    std::string noise(5000, '\0');
    for (char& c : noise) {
        c = char(random());
    }
    // Noise that does not compress, a run that does, a file of 8 bytes and an empty one, so that
    // the start is tried on entries both longer and shorter than itself.
    const std::vector<std::string> files = {noise, std::string(3000, 'x'), "BM-short", ""};
    for (const ArchiveFormat format :
         {ArchiveFormat::Zip, ArchiveFormat::ZipStored, ArchiveFormat::SevenZip}) {
        std::vector<ArchiveEntry> entries;
        for (size_t i = 0; i < files.size(); ++i) {
            entries.push_back(File(std::to_string(i) + ".bmp", files[i]));
        }
        const auto package = Package::Open(WriteArchive(dir / "skin.zip", entries, format));
        const auto root = package->Root();
        ASSERT_TRUE(root->HoldsFiles());
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(std::to_string(int(format)) + ": " + std::to_string(i));
            const std::string name = std::to_string(i) + ".bmp";
            const HeldStart start = root->ReadHeldStart(name, limits::kMaxBmpFileBytes);
            EXPECT_EQ(start.size, int64_t(files[i].size()));
            // substr stops at the end of the string, so for a file shorter than the start the
            // whole file is expected, and for the empty one nothing.
            EXPECT_EQ(std::string(start.bytes.begin(), start.bytes.end()),
                      files[i].substr(0, HeldStart::kBytes));
            // Asking for more than there is gives what there is: 4000 bytes asked of these files
            // yield 4000, 3000, 8 and 0. One length is a byte more than the held start, so
            // ReadStart may not be limited to that.
            for (const size_t bytes : {size_t(26), HeldStart::kBytes + 1, size_t(4000)}) {
                const std::vector<uint8_t> first = root->ReadStart(name, bytes);
                EXPECT_EQ(std::string(first.begin(), first.end()), files[i].substr(0, bytes));
            }
            // The whole file is read after several partial reads of the same entry, so those must
            // not leave a position behind.
            EXPECT_EQ(ReadFile(*root, name), files[i]);
        }
        // The file has 5000 bytes and the limit is 4999. The limit applies to the size of the
        // whole file, even though the start alone is wanted.
        const std::string tooBig =
            Refusal([&] { root->ReadHeldStart("0.bmp", int64_t(noise.size()) - 1); });
        EXPECT_NE(tooBig.find("is larger than this program reads"), std::string::npos) << tooBig;
        EXPECT_NE(Refusal([&] { root->ReadHeldStart("none.bmp", limits::kMaxBmpFileBytes); }), "");
    }
}

TEST(PackageLimits, APackageThatClaimsMoreThanItsLimitIsRefusedBeforeAnythingIsUnpacked) {
    TempDir dir;
    // Each entry claims 0x30000000 bytes: four of them add up to more than 1 GiB.
    const auto path = WriteArchive(
        dir / "bomb.zip",
        {File("a.bmp", "x"), File("b.bmp", "x"), File("c.bmp", "x"), File("d.bmp", "x")},
        ArchiveFormat::ZipStored);
    // 0x30000000 bytes are 768 MiB, so one entry stays below 1 GiB and two already pass it at 1536
    // MiB: it is the sum that counts. The claims are also far out of proportion to the data, so
    // the expected message shows that the total is reported ahead of the ratio.
    PatchZipSizes(path, 0x30000000);
    const std::string message = Refusal([&] { Package::Open(path); });
    // A position of 0 means that the message begins with the path; what follows the quoted part is
    // left open.
    EXPECT_EQ(message.find(path.string() + " unpacks to more than this program reads"), 0u)
        << message;
}

TEST(PackageLimits, ARatioOfAZipBombIsRefused) {
    TempDir dir;
    // Some 200 bytes that claim 64 MiB.
    const auto path =
        WriteArchive(dir / "bomb.zip", {File("a.bmp", "x")}, ArchiveFormat::ZipStored);
    // 64 MiB are 67,108,864 bytes, over 300,000 times the size of the file, but well below the
    // limit for the total, so it is the ratio that refuses it.
    PatchZipSizes(path, 64u << 20);
    const std::string message = Refusal([&] { Package::Open(path); });
    EXPECT_EQ(message.find(path.string() + " unpacks to "), 0u) << message;
    EXPECT_NE(message.find("zip bomb"), std::string::npos) << message;
}

TEST(PackageLimits, DataThatRunsOnBeyondItsSizeIsUnreadable) {
    TempDir dir;
    const auto path =
        WriteArchive(dir / "long.zip", {File("a.bmp", std::string(1000, 'x'))}, ArchiveFormat::Zip);
    // A claim of 10 bytes for 1000 is too small to trip the limits checked on opening, so the read
    // itself has to notice that the data goes on.
    PatchZipSizes(path, 10);
    const auto package = Package::Open(path);
    EXPECT_NE(Refusal([&] { ReadFile(*package->Root(), "a.bmp"); }), "");
}

TEST(PackageLimits, TooManyEntriesAreRefused) {
    TempDir dir;
    std::vector<ArchiveEntry> entries;
    // The loop includes the limit itself and so makes one entry too many: 65537 for a limit of
    // 65536. Folders count as entries just as files do.
    for (int64_t i = 0; i <= limits::kMaxPackageEntries; ++i) {
        entries.push_back(Folder("f" + std::to_string(i) + "/"));
    }
    const auto path = WriteArchive(dir / "many.zip", entries, ArchiveFormat::ZipStored);
    EXPECT_EQ(Refusal([&] { Package::Open(path); }),
              path.string() + " holds more entries than this program reads (65536)");
}

TEST(PackageLimits, NamesDeeperThanTheLimitAreRefused) {
    TempDir dir;
    std::string deep;
    for (size_t i = 0; i < limits::kMaxPackageDepth; ++i) {
        deep += "f/";
    }
    // 128 folders above the file are accepted and 129 are not; the file's own name does not count
    // towards the depth.
    EXPECT_EQ(Refusal([&] { OpenWritten(dir, {File(deep + "a.bmp")}); }), "");
    const auto path = WriteArchive(dir / "deep.zip", {File(deep + "f/a.bmp")});
    EXPECT_EQ(Refusal([&] { Package::Open(path); }),
              path.string() + " holds a name deeper than this program reads (128 folders)");
}

TEST(Package, WhatIsNoPackageIsRefusedNamingIt) {
    TempDir dir;
    const auto text = dir.Write("text.zip", "just some text, no archive");
    // The start of the message is compared, so more text may follow it.
    EXPECT_EQ(Refusal([&] {
                  Package::Open(text);
              }).find(text.string() + " is not a package this program reads (zip, LZH, 7z)"),
              0u);
    const auto fifo = dir / "fifo.zip";
    // Opening a fifo for reading blocks until someone writes to it. The file's type has to be
    // found out without such a wait, or this test hangs instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Refusal([&] { Package::Open(fifo); }), fifo.string() + " is not a regular file");
    EXPECT_NE(Refusal([&] { Package::Open(dir / "none.zip"); }), "");
}

TEST(Package, APackageNamedByItsExtension) {
    for (const char* name : {"a.zip", "A.ZIP", "b.lzh", "b.LHA", "c.7z", "/x/y/Blue.Zip"}) {
        EXPECT_TRUE(Package::IsPackageName(name)) << name;
    }
    // The name alone decides, and none of these files need exist. The second has no dot, the third
    // ends in a slash and so names a folder, and of a.tar.gz only the last extension counts.
    for (const char* name : {"a.bmp", "zip", "a.zip/", "a.tar.gz", ""}) {
        EXPECT_FALSE(Package::IsPackageName(name)) << name;
    }
}

TEST(PackageWriter, ShiftJisNamesGoWithoutTheFlagAndUtf8NamesWithIt) {
    TempDir dir;
    const std::string sjis = Sjis(u8"青/ボタン.bmp");
    const std::string utf8 = reinterpret_cast<const char*>(u8"青/ボタン.bmp");
    // The names are handed over already encoded, and the last argument says in which encoding,
    // which decides the flag. The package is then read back with Package, so writer and reader
    // have to agree.
    WriteZip(dir / "sjis.zip", {{sjis, "s"}, {"Blue/plain.bmp", "p"}}, PackedNames::ShiftJis);
    WriteZip(dir / "utf8.zip", {{utf8, "u"}}, PackedNames::Utf8);
    const auto a = Package::Open(dir / "sjis.zip");
    ASSERT_EQ(a->Entries().size(), 2u);
    EXPECT_EQ(a->Entries()[0].name, sjis);
    EXPECT_FALSE(a->Entries()[0].unicode);
    EXPECT_EQ(a->Entries()[1].name, "Blue/plain.bmp");
    // The folder and the file are each looked up by Shift-JIS bytes, as the path was split at its
    // slash.
    EXPECT_EQ(ReadFile(*a->Root()->Folder(Sjis(u8"青")), Sjis(u8"ボタン.bmp")), "s");
    const auto b = Package::Open(dir / "utf8.zip");
    ASSERT_EQ(b->Entries().size(), 1u);
    EXPECT_EQ(b->Entries()[0].name, utf8);
    EXPECT_TRUE(b->Entries()[0].unicode);
    EXPECT_EQ(b->Entries()[0].problem, NameProblem::None);
}

TEST(PackageWriter, AFailedWriteLeavesNothingAndKeepsTheOldFile) {
    TempDir dir;
    // The folders on the way to the target are not created, so a failure here must leave no trace
    // of them either.
    EXPECT_THROW(WriteZip(dir / "no" / "such" / "out.zip", {{"a.bmp", "a"}}, PackedNames::Utf8),
                 PackageWriteError);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    // A folder in the way: the written package cannot take its place, and goes.
    const auto kept = dir.Write("out.zip/kept", "old");
    EXPECT_THROW(WriteZip(dir / "out.zip", {{"a.bmp", "a"}}, PackedNames::ShiftJis),
                 PackageWriteError);
    EXPECT_EQ(ReadAll(kept), "old");
    // The iterator lists hidden files as well, so a temporary file left beside the target would
    // show up here.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(e.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"out.zip"});
}

} // namespace

namespace {

// The bytes of a zip up to `length`, written as a file of their own.
std::filesystem::path CutZip(const TempDir& dir, const std::string& whole, size_t length) {
    return dir.Write("cut.zip", whole.substr(0, length));
}

} // namespace

TEST(PackageEnd, EveryCutFromTheCentralDirectoryOnIsCutShortAndTheWholeZipIsNot) {
    TempDir dir;
    const std::string whole =
        ReadAll(WriteArchive(dir / "whole.zip", {Folder("Blue/"), File("Blue/a.bmp"),
                                                 File("Blue/basic_interface/b.bmp")}));
    EXPECT_EQ(Package::Open(dir / "whole.zip")->CutShort(), "");
    const size_t directory = whole.find("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    // Starts with a cut just before the directory's first record and ends one byte short of the
    // whole, so every length in between is tried.
    for (size_t length = directory; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // A cut does not make Open throw; the package opens and reports the cut through CutShort.
        const auto package = Package::Open(CutZip(dir, whole, length));
        // Every entry is still read from the front.
        EXPECT_EQ(ReadFile(*package->Root()->Folder("Blue"), "a.bmp"), "BM-data");
        // The end record stands last, so each of these cuts takes at least part of it. A record
        // that lacks a single byte is told in the same way as one that is gone.
        EXPECT_EQ(package->CutShort(), "its end record is missing");
    }
}

TEST(PackageEnd, ADamagedEndRecordOrDirectoryIsNamed) {
    TempDir dir;
    const std::string whole =
        ReadAll(WriteArchive(dir / "whole.zip", {File("Blue/a.bmp"), File("Blue/b.bmp")}));
    // Searched from the back, since the end record is the last one; the directory is searched from
    // the front to find its first record.
    const size_t end = whole.rfind("PK\x05\x06");
    const size_t directory = whole.find("PK\x01\x02");
    ASSERT_NE(end, std::string::npos);
    struct Case {
        const char* name;
        size_t at; // the byte changed
        char value;
        const char* said;
        ReadFault::Kind fault;
    };
    // The numbers are offsets into the end record, whose fields are little-endian. Byte 19 is the
    // highest of the directory's offset, so 7F puts it beyond 2 billion. Byte 10 is the low byte
    // of the entry count, 3 against the 2 present. Byte 20 is the low byte of the comment's
    // length, which then asks for 5 bytes where none follow.
    const Case cases[] = {
        {"the directory's offset beyond the end", end + 19, '\x7F',
         "its central directory is missing", ReadFault::Kind::DirectoryMissing},
        {"a record of the directory overwritten", directory + 1, 'X',
         "its central directory is damaged", ReadFault::Kind::DirectoryDamaged},
        {"more entries than the directory holds", end + 10, '\x03',
         "its central directory is damaged", ReadFault::Kind::DirectoryDamaged},
        {"a comment longer than what follows", end + 20, '\x05', "its end record is missing",
         ReadFault::Kind::EndRecordMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = whole;
        bytes[c.at] = c.value;
        const auto package = Package::Open(dir.Write("damaged.zip", bytes));
        EXPECT_EQ(package->CutShort(), c.said);
        EXPECT_EQ(package->CutShortFault().kind, c.fault);
    }
}

TEST(PackageEnd, BytesAfterAWholeEndAreNoCut) {
    // A mailer or a download that pads the file leaves the zip whole: unzip reads it.
    TempDir dir;
    const std::string whole =
        ReadAll(WriteArchive(dir / "whole.zip", {File("Blue/a.bmp"), File("Blue/b.bmp")}));
    // The end record is then followed by 50 or 14 bytes that its comment length does not cover.
    // More bytes than announced are accepted, fewer are not, so the record has to be looked for
    // further forward than the very end.
    for (const std::string& after : {std::string(50, '\0'), std::string("sent by mail\r\n")}) {
        const auto package = Package::Open(dir.Write("padded.zip", whole + after));
        EXPECT_EQ(package->CutShort(), "");
        EXPECT_EQ(ReadFile(*package->Root()->Folder("Blue"), "b.bmp"), "BM-data");
    }
}

TEST(WriteZip, TheTemporaryFilesOfKilledWritesAreRemovedAndNoOthers) {
    TempDir dir;
    const auto old = [&](const std::string& name) {
        const auto path = dir.Write(name, "half a zip");
        // The first time is the access time, left as it is; the second is the modification time,
        // set a minute back. Without this the files would be as new as one just made, and would be
        // spared for that reason.
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    };
    struct Case {
        std::string name;
        bool removed;
    };
    // The name must be a dot, the target's name, another dot and six characters to the end: tmp
    // has three and Ab12Xy.bak has ten.
    const Case cases[] = {
        {".out.zip.Ab12Xy", true},      // left by a killed write
        {".out.zip.tmp", false},        // not of our naming
        {".other.zip.Ab12Xy", false},   // of another package
        {".out.zip.Ab12Xy.bak", false}, // longer than ours
        {"out.zip.Ab12Xy", false},      // not hidden
    };
    for (const Case& c : cases) {
        old(c.name);
    }
    // One of a write under way, which holds it locked, and one just made, before it is locked.
    const auto live = old(".out.zip.Live00");
    const int held = open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // The file is as old as the abandoned one and named alike, so the lock alone spares it. A
    // flock lock belongs to this opening of the file, so it also holds against another opening
    // within the same process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Unlocked and with a matching name, but modified just now: its age alone spares it.
    const auto fresh = dir.Write(".out.zip.Fresh0", "");
    // A link of our naming is never followed: what it points to stays.
    const auto target = old("target.bmp");
    // The target is a minute old and unlocked, so a check that looked through the link would take
    // it for an abandoned file.
    std::filesystem::create_symlink(target, dir / ".out.zip.Link00");

    WriteZip(dir / "out.zip", {{"a.bmp", "a"}}, PackedNames::Utf8);
    // The lock goes with the descriptor, so it is closed after WriteZip has done its clearing up.
    close(held);
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / ".out.zip.Link00"));
    EXPECT_EQ(Package::Open(dir / "out.zip")->Entries().size(), 1u);
}

TEST(Package, AReadTakesAllItsStepsWholeOrCutShort) {
    TempDir dir;
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < 2000; ++i) {
        entries.push_back(File("Blue/" + std::to_string(i) + ".bmp"));
    }
    const std::string whole = ReadAll(WriteArchive(dir / "whole.zip", entries));
    // One byte less is enough to make the end record incomplete, which takes reading down the path
    // for a cut package.
    for (const size_t length : {whole.size(), whole.size() - 1}) {
        SCOPED_TRACE(length);
        int steps = 0;
        // The span refers to the bytes of the string and does not copy them; the string outlives
        // each package made in the loop.
        const auto bytes = std::span(reinterpret_cast<const uint8_t*>(whole.data()), length);
        // The callback runs once for each step. The count must be exactly kReadSteps for both
        // lengths, so that progress measured against that constant ends at its full value.
        const auto package = Package::FromBytes(bytes, dir / "whole.zip", [&] { ++steps; });
        EXPECT_EQ(steps, Package::kReadSteps);
        // The cut costs no entry: all 2000 are still found from the front.
        EXPECT_EQ(package->Entries().size(), 2000u);
    }
}
