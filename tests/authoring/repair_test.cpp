// The repaired copy of a skin: what it mends, that its converted bitmaps show the pixels the
// originals show, that its report keeps only what cannot be mended, and that the skin itself is
// left byte for byte as it was.
#include "../app/program_fixture.h"
#include "authoring/handout_report.h"
#include "authoring/repair.h"
#include "present/report_format.h"
#include "skin/bmp_decoder.h"
#include "support/archive_writer.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

QImage Decoded(const std::string& bytes) {
    return DecodeBmp({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// The depth is read from the header because the decoded pixels do not tell it: a file left at its
// old depth would pass a comparison of pixels.
int StoredDepth(const std::string& bytes) {
    return ReadBmpHeader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})
        .BitsPerPixel;
}

// Every file below a folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
    // A sorted map makes two snapshots comparable, since a directory is walked in no fixed order.
    // Only regular files are recorded, so an empty folder goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) {
            files[std::filesystem::relative(e.path(), dir).string()] = ReadAll(e.path());
        }
    }
    return files;
}

// Details are left out here, unlike the file's name and the kind, so these tests do not depend on
// the wording of a finding.
std::vector<std::string> Lines(const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    for (const Finding& f : findings) {
        lines.push_back(std::string(KindName(f.kind)) + " " + f.file.value_or("-").toStdString());
    }
    return lines;
}

// Why RepairSkin refuses `request`, as its code; none when it writes the copy.
std::optional<RepairError::Why> Refusal(const SkinSession& session, const RepairRequest& request) {
    // Only a RepairError counts as a refusal; another exception escapes and fails the test. When
    // nothing is refused, the copy has been written and stays on disk.
    try {
        RepairSkin(session, request);
    } catch (const RepairError& e) {
        return e.why;
    }
    return std::nullopt;
}

std::vector<std::string> Lines(const RepairResult& result) {
    std::vector<std::string> lines;
    for (const Repair& r : result.repairs) {
        // The depths are added only when toBits is set, as in "converted back.bmp 16>24"; a
        // renamed or left-out file shows just its kind and name.
        lines.push_back(
            std::string(RepairKindName(r.kind)) + " " + r.file.toStdString() +
            (r.toBits ? " " + std::to_string(r.fromBits) + ">" + std::to_string(r.toBits) : ""));
    }
    return lines;
}

// A few colours in every row, so that a wrong palette or a shifted row shows.
QImage Pattern(int w, int h, std::vector<uint32_t> colours) {
    // With five colours row 0 starts at colour 0 and row 1 at colour 2, so neighbouring rows
    // differ. With two colours the step of 2 vanishes and the rows are alike, leaving alternating
    // columns. The list must not be empty, as its size is the divisor.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, 0xFF000000u | colours[size_t(x + 2 * y) % colours.size()]);
        }
    }
    return img;
}

BmpFormat Bits32(uint8_t alpha) {
    BmpFormat format = Depth(32);
    format.alpha = alpha;
    return format;
}

struct Depths {
    const char* name;
    // The whole source file as bytes, which ConvertDepth takes without a skin or a session.
    std::string bytes;
    // 0: not repairable.
    int repairedTo;
    // Not repairable: why, as a code.
    Repair::Why why = Repair::Why::None;
    // Set only where the channels are the reason for the refusal, as the 10 of the ten-bit case;
    // otherwise the repair must report 0.
    int channelBits = 0;
};

void PrintTo(const Depths& c, std::ostream* os) {
    *os << c.name;
}

class DepthRepairCase : public testing::TestWithParam<Depths> {};

// Converted only when not a pixel changes; otherwise named, never quantised.
TEST_P(DepthRepairCase, KeepsEveryPixelOrRefuses) {
    const Depths& c = GetParam();
    const DepthRepair repair =
        ConvertDepth({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
    // A refusal must come with a text, a code and no bytes, so that a caller has no half-converted
    // bitmap to write by mistake.
    if (c.repairedTo == 0) {
        EXPECT_FALSE(repair.notRepairable.isEmpty());
        EXPECT_TRUE(repair.bytes.empty());
        EXPECT_EQ(repair.why, c.why);
        EXPECT_EQ(repair.channelBits, c.channelBits);
        return;
    }
    EXPECT_EQ(repair.why, Repair::Why::None);
    // An ASSERT, because the lines below would otherwise decode an empty result.
    ASSERT_TRUE(repair.notRepairable.isEmpty()) << repair.notRepairable.toStdString();
    EXPECT_EQ(repair.bitsPerPixel, c.repairedTo);
    // The depth that the repair claims and the depth in the written header are checked apart, as
    // either could be wrong alone.
    EXPECT_EQ(StoredDepth(repair.bytes), c.repairedTo);
    // The measure is what the source decodes to, not the pattern it was made from: a 16-bit source
    // has already lost the low bits of a colour such as 0x123456 when it is written.
    EXPECT_TRUE(SameImage(Decoded(repair.bytes), Decoded(c.bytes)));
}

BmpFormat Rle4() {
    BmpFormat format = Depth(4);
    format.rle = true;
    return format;
}

// A 16-bit bitmap without masks is read as 5-5-5, so the 5-6-5 layout needs the BITFIELDS form.
BmpFormat Bitfields565() {
    BmpFormat format = Depth(16);
    format.bitfields = true;
    return format;
}

// Two pixels of a 32-bit BITFIELDS file with the given masks, stored verbatim.
std::string Masked32(std::array<uint32_t, 3> masks, uint32_t first, uint32_t second) {
    BmpFormat format = Depth(32);
    format.bitfields = true;
    format.masks32 = masks;
    std::string data;
    for (const uint32_t p : {first, second}) {
        // The bytes go lowest first, as a BMP stores them: 0xFF0000FF becomes FF 00 00 FF. Two
        // pixels make a row of 8 bytes, a multiple of four, so no padding is needed.
        for (int k = 0; k < 4; ++k) {
            data.push_back(char((p >> (8 * k)) & 0xFF));
        }
    }
    return BmpBytesWithPixelData(2, 1, format, data);
}

// Five colours are too many for one bit but fit the 16 entries of a 4-bit palette.
const std::vector<uint32_t> kColours = {kRed, kBlue, 0x123456, kWhite, 0x080808};
// Eight bits for each of red, green and blue; the top byte belongs to no mask, which is where the
// varying alpha of the table's case lies.
constexpr std::array<uint32_t, 3> kPlainMasks = {0xFF0000, 0xFF00, 0xFF};

// Palette files go up to 8 bits, 16-bit and plain 32-bit ones to 24. An alpha byte of 0 or 0xFF
// throughout is dropped, but 0x80, or 0 in one pixel and 0xFF in the next, counts as an alpha
// channel and is refused. In the ten-bit case the second pixel's blue is 1 of 1023, a step that
// eight bits cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Table, DepthRepairCase,
    testing::Values(Depths{"one_bit", BmpBytes(Pattern(9, 3, {kRed, kWhite}), Depth(1)), 8},
                    Depths{"four_bit", BmpBytes(Pattern(7, 5, kColours), Depth(4)), 8},
                    Depths{"four_bit_rle", BmpBytes(Pattern(7, 5, kColours), Rle4()), 8},
                    Depths{"sixteen_555", BmpBytes(Pattern(5, 4, kColours), Depth(16)), 24},
                    Depths{"sixteen_565", BmpBytes(Pattern(5, 4, kColours), Bitfields565()), 24},
                    Depths{"thirty_two_no_alpha", BmpBytes(Pattern(5, 4, kColours), Bits32(0)), 24},
                    Depths{"thirty_two_opaque", BmpBytes(Pattern(5, 4, kColours), Bits32(0xFF)),
                           24},
                    Depths{"thirty_two_half_alpha", BmpBytes(Pattern(5, 4, kColours), Bits32(0x80)),
                           0, Repair::Why::AlphaChannel},
                    Depths{"thirty_two_alpha_varies", Masked32(kPlainMasks, 0x00FF0000, 0xFF0000FF),
                           0, Repair::Why::AlphaChannel},
                    Depths{"thirty_two_ten_bit_channels",
                           Masked32({0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FF00000, 0x00000001),
                           0, Repair::Why::ChannelBits, 10}));

// The fixture's skin with a file of each depth the file check refuses, one named in another
// case, and litter.
struct BrokenSkin : ProgramFixture {
    BrokenSkin() {
        // The correctly named file has to go first, so that the one written below as BTN_Hover.bmp
        // is the only hover look and needs renaming. The fixture relies on a file system that
        // tells letter case apart: back.bmp and BACK.BMP lie side by side.
        std::filesystem::remove(Skin() / "btn_hover.bmp");
        WriteBmp(Skin() / "back.bmp", Pattern(20, 10, kColours), Depth(16));
        WriteBmp(Skin() / "btn.bmp", Pattern(6, 4, kColours), Depth(4));
        WriteBmp(Skin() / "BTN_Hover.bmp", Pattern(6, 4, {kGreen, kBlue}), Depth(1));
        // The chip is read back before it is overwritten, since arguments are evaluated before the
        // call; its pixels stay and only the depth changes.
        WriteBmp(Skin() / "basic_interface" / "chip.bmp", ReadChip(), Bits32(0));
        dir.Write("skins/Blue/Thumbs.db", "x");
        dir.Write("skins/Blue/._back.bmp", "x");
        dir.Write("skins/Blue/__MACOSX/._btn.bmp", "x");
        dir.Write("skins/Blue/readme.txt", "painted here");
        // Lands on back.bmp when unpacked on Windows.
        dir.Write("skins/Blue/BACK.BMP", "an older back");
    }
    // The fixture's colorchip as it wrote it.
    QImage ReadChip() const { return Decoded(ReadAll(Skin() / "basic_interface" / "chip.bmp")); }

    // Repairs whatever skin the form has open, so Open must come first. The request does not
    // force, so `out` must not exist yet.
    RepairResult RepairInto(const std::filesystem::path& out, bool snap = false) {
        RepairRequest request;
        request.out = out;
        request.snap = snap ? RepairRequest::Snap::ToKey : RepairRequest::Snap::None;
        return RepairSkin(form->Session(), request);
    }
};

TEST(Repair, MendsWhatItCanAndLeavesTheSkinAsItWas) {
    BrokenSkin f;
    f.Start();
    f.Open(f.Skin());
    const auto before = Snapshot(f.Skin());
    const std::filesystem::path out = f.dir / "Blue-repaired";

    const RepairResult result = f.RepairInto(out);
    // The hover look appears twice, renamed and then converted, both times under its original
    // name. Changes come first in the list and left-out files after them.
    EXPECT_EQ(Lines(result), (std::vector<std::string>{
                                 "converted back.bmp 16>24", "converted btn.bmp 4>8",
                                 "renamed BTN_Hover.bmp", "converted BTN_Hover.bmp 1>8",
                                 "converted basic_interface/chip.bmp 32>24", "left-out ._back.bmp",
                                 "left-out BACK.BMP", "left-out Thumbs.db", "left-out __MACOSX/"}));
    for (const Repair& r : result.repairs) {
        // BACK.BMP is not litter: it is left out because back.bmp already holds that name once
        // letter case is ignored.
        EXPECT_EQ(r.why, r.kind != RepairKind::LeftOut ? Repair::Why::None
                         : r.file == "BACK.BMP"        ? Repair::Why::NameTaken
                                                       : Repair::Why::Litter)
            << r.file.toStdString();
    }
    EXPECT_EQ(Snapshot(f.Skin()), before);

    const auto copy = Snapshot(out);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : copy) {
        names.push_back(name);
    }
    // The names come sorted from the map. The readme stays although it is no bitmap, and the hover
    // look has the spelling of the list.
    EXPECT_EQ(names, (std::vector<std::string>{"back.bmp", "basic_interface/chip.bmp", "btn.bmp",
                                               "btn_hover.bmp", "readme.txt"}));
    // Each pair gives the name in the skin and the name in the copy, which differ only for the
    // hover look. A missing file makes at() throw, which fails the test.
    for (const auto& [original, repaired] :
         {std::pair("back.bmp", "back.bmp"), std::pair("btn.bmp", "btn.bmp"),
          std::pair("BTN_Hover.bmp", "btn_hover.bmp"),
          std::pair("basic_interface/chip.bmp", "basic_interface/chip.bmp")}) {
        SCOPED_TRACE(original);
        EXPECT_TRUE(SameImage(Decoded(copy.at(repaired)), Decoded(before.at(original))));
    }
    EXPECT_EQ(copy.at("readme.txt"), before.at("readme.txt"));

    // The copy opens with nothing left to report.
    f.Open(out);
    ASSERT_TRUE(f.form->Session().Current().Loaded);
    EXPECT_EQ(Lines(HandOutReport(f.form->Session())), std::vector<std::string>{});
}

TEST(Repair, CopiesWhatWouldLoseSomethingAsItIsAndLeavesWrongSizes) {
    BrokenSkin f;
    // The half alpha replaces the plain 32-bit chip that the fixture wrote, so its depth can no
    // longer be converted without loss.
    WriteBmp(f.Skin() / "basic_interface" / "chip.bmp", f.ReadChip(), Bits32(0x80));
    // One pixel wider than the 20 of the fixture. The depth of this file can still be mended, its
    // size cannot.
    WriteBmp(f.Skin() / "back.bmp", Pattern(21, 10, kColours), Depth(16));
    f.Start();
    f.Open(f.Skin());
    const std::filesystem::path out = f.dir / "copy";
    const RepairResult result = f.RepairInto(out);
    // Index 4 is the chip's place, after back.bmp, btn.bmp and the two repairs of the hover look.
    EXPECT_EQ(Lines(result)[4], "not-converted basic_interface/chip.bmp");
    EXPECT_EQ(ReadAll(out / "basic_interface" / "chip.bmp"),
              ReadAll(f.Skin() / "basic_interface" / "chip.bmp"));

    f.Open(out);
    // back.bmp keeps only its size finding, because its 16 bits became 24; the chip keeps its
    // depth finding, because it was copied unchanged.
    EXPECT_EQ(Lines(HandOutReport(f.form->Session())),
              (std::vector<std::string>{"size back.bmp", "depth basic_interface/chip.bmp"}));
}

TEST(Repair, SnapsNearKeyPixelsOnlyWhenAsked) {
    ProgramFixture f;
    QImage back = ProgramFixture::Solid(20, 10, kRed);
    back.setPixel(3, 2, 0xFFF010F0u); // near fuchsia: a fringe
    back.setPixel(4, 2, 0xFFFC02FCu); // becomes fuchsia once reduced
    WriteBmp(f.Skin() / "back.bmp", back, Depth(24));
    f.Start();
    f.Open(f.Skin());
    RepairRequest request;
    request.out = f.dir / "plain";
    // Without a snap the near-key pixels are no reason to touch the file: no repair is listed and
    // the bytes are the same.
    EXPECT_TRUE(RepairSkin(f.form->Session(), request).repairs.empty());
    EXPECT_EQ(ReadAll(f.dir / "plain" / "back.bmp"), ReadAll(f.Skin() / "back.bmp"));

    // A new folder for each run, because one that exists is refused unless forced.
    request.out = f.dir / "snapped";
    request.snap = RepairRequest::Snap::ToKey;
    const RepairResult result = RepairSkin(f.form->Session(), request);
    ASSERT_EQ(result.repairs.size(), 1u);
    EXPECT_EQ(result.repairs[0].kind, RepairKind::Snapped);
    EXPECT_EQ(result.repairs[0].pixels, 2);
    // Built from the original picture, so a red pixel that moved along with the two would show.
    QImage expected = back;
    expected.setPixel(3, 2, 0xFFFF00FFu);
    expected.setPixel(4, 2, 0xFFFF00FFu);
    EXPECT_TRUE(SameImage(Decoded(ReadAll(f.dir / "snapped" / "back.bmp")), expected));

    f.Open(f.dir / "snapped");
    EXPECT_EQ(Lines(HandOutReport(f.form->Session())), std::vector<std::string>{});

    // Away: the green channel rises just past the near distance, and nothing else moves.
    f.Open(f.Skin());
    // The skin itself has just been opened again, since a repair works on the open session and
    // that held the snapped copy.
    request.out = f.dir / "away";
    request.snap = RepairRequest::Snap::Away;
    const RepairResult away = RepairSkin(f.form->Session(), request);
    ASSERT_EQ(away.repairs.size(), 1u);
    EXPECT_EQ(away.repairs[0].kind, RepairKind::Snapped);
    EXPECT_EQ(away.repairs[0].to, "away");
    EXPECT_EQ(away.repairs[0].pixels, 2);
    QImage moved = back;
    // Both greens, 0x10 and 0x02, rise to 0x21, while red and blue keep their values.
    moved.setPixel(3, 2, 0xFFF021F0u);
    moved.setPixel(4, 2, 0xFFFC21FCu);
    EXPECT_TRUE(SameImage(Decoded(ReadAll(f.dir / "away" / "back.bmp")), moved));
    f.Open(f.dir / "away");
    EXPECT_EQ(Lines(HandOutReport(f.form->Session())), std::vector<std::string>{});
}

TEST(Repair, NeverWritesOverWhatIsThereUnlessForcedNorIntoTheSkin) {
    BrokenSkin f;
    f.Start();
    // No skin has been opened yet, and the refusal must come before the folder is created.
    RepairRequest nothing;
    nothing.out = f.dir / "before";
    EXPECT_EQ(Refusal(f.form->Session(), nothing), RepairError::Why::NothingLoaded);
    EXPECT_FALSE(std::filesystem::exists(nothing.out));
    f.Open(f.Skin());
    const auto before = Snapshot(f.Skin());
    std::filesystem::create_directories(f.dir / "there");
    RepairRequest request;
    request.out = f.dir / "there";
    // The folder is empty, yet it is refused: that it exists is enough.
    EXPECT_EQ(Refusal(f.form->Session(), request), RepairError::Why::OutThere);
    EXPECT_TRUE(std::filesystem::is_empty(f.dir / "there"));
    // This stays set for the rest of the test, so the refusals below show what even force does not
    // permit.
    request.force = true;
    EXPECT_NO_THROW(RepairSkin(f.form->Session(), request));
    EXPECT_TRUE(std::filesystem::exists(f.dir / "there" / "back.bmp"));

    // A folder inside the skin is refused like the skin's own, as the copy would land among the
    // files it is made from.
    for (const std::filesystem::path& skin : {f.Skin(), f.Skin() / "basic_interface"}) {
        request.out = skin;
        EXPECT_EQ(Refusal(f.form->Session(), request), RepairError::Why::HoldsInput);
    }
    request.out = f.Program();
    EXPECT_EQ(Refusal(f.form->Session(), request), RepairError::Why::HoldsInput);
    // This file exists only because the forced copy above wrote it; a copy needs a folder here,
    // and a file cannot serve as one.
    request.out = f.dir / "there" / "back.bmp";
    EXPECT_EQ(Refusal(f.form->Session(), request), RepairError::Why::NotFolder);
    EXPECT_EQ(Snapshot(f.Skin()), before);
}

// A package whose names collide on Windows (BACK.BMP and back.bmp), with litter: the zip made of it
// holds each listed file once under its listed name, and opens with nothing to report.
TEST(Repair, GivesAPackagesFilesTheirListedNames) {
    BrokenSkin f;
    std::vector<ArchiveEntry> entries = FolderEntries(f.Skin(), "Blue/");
    entries.push_back({"/tmp/evil.bmp", "x", ArchiveEntry::Type::File, false});
    WriteArchive(f.dir / "Blue.zip", entries);
    // The bytes are kept from before the program opens the package, so the check further down
    // covers both the load and the repair.
    const std::string packed = ReadAll(f.dir / "Blue.zip");
    f.Start();
    f.host.openFiles.push_back((f.dir / "Blue.zip").string());
    f.form->Item("OpenPackage").Click();
    ASSERT_TRUE(f.form->Session().Current().Loaded);

    RepairRequest request;
    // The ending asks for a zip instead of a folder, and its capitals show that letter case does
    // not matter there.
    request.out = f.dir / "Fixed.ZIP";
    const RepairResult result = RepairSkin(f.form->Session(), request);
    std::vector<std::string> kinds;
    for (const Repair& r : result.repairs) {
        if (r.kind == RepairKind::LeftOut) {
            // The part before the first colon is the kind of the problem. A reason without a
            // colon, such as "litter", comes back whole.
            kinds.push_back(r.file.toStdString() + " " + r.reason.section(':', 0, 0).toStdString());
            // The same, as codes.
            EXPECT_EQ(r.why,
                      r.reason == "litter" ? Repair::Why::Litter : Repair::Why::UnpacksWrongly)
                << r.file.toStdString();
            if (r.why == Repair::Why::UnpacksWrongly) {
                EXPECT_EQ(QString::fromUtf8(KindName(r.finding)), r.reason.section(':', 0, 0));
            }
        }
    }
    // In a package BACK.BMP is left out as a collision, a finding about the package, whereas in a
    // folder the same file is left out because its name is taken.
    EXPECT_EQ(kinds, (std::vector<std::string>{"/tmp/evil.bmp unsafe-name",
                                               "Blue/BACK.BMP collision", "Blue/__MACOSX/ litter",
                                               "Blue/._back.bmp litter", "Blue/Thumbs.db litter"}));
    EXPECT_EQ(ReadAll(f.dir / "Blue.zip"), packed);

    f.host.openFiles.push_back((f.dir / "Fixed.ZIP").string());
    f.form->Item("OpenPackage").Click();
    ASSERT_TRUE(f.form->Session().Current().Loaded);
    EXPECT_EQ(Lines(HandOutReport(f.form->Session())), std::vector<std::string>{});
}

// A package's entries damaged behind their headers (the hover look, which the load does not
// draw at once, and a bitmap no line names): the copy cannot hold them as they are, and says so
// rather than writing the rest as if nothing were amiss. Its report then misses the hover look.
TEST(Repair, NamesTheEntriesOfAPackageThatCannotBeUnpacked) {
    ProgramFixture f;
    WriteBmp(f.Skin() / "spare.bmp", Pattern(6, 4, kColours), Depth(24));
    const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
    // The damage is done to the finished archive, so its entries are still listed and only
    // unpacking them fails.
    DamageZipEntry(zip, "Blue/btn_hover.bmp", ZipDamage::Crc);
    DamageZipEntry(zip, "Blue/spare.bmp", ZipDamage::Crc);
    f.Start();
    f.host.openFiles.push_back(zip.string());
    f.form->Item("OpenPackage").Click();
    ASSERT_TRUE(f.form->Session().Current().Loaded);

    RepairRequest request;
    request.out = f.dir / "Fixed";
    const RepairResult result = RepairSkin(f.form->Session(), request);
    std::vector<std::string> told;
    for (const Repair& r : result.repairs) {
        told.push_back(std::string(RepairKindName(r.kind)) + " " + r.file.toStdString() + ": " +
                       r.reason.toStdString());
    }
    const std::string why = ": cannot be read: its data does not match its CRC: the package is "
                            "damaged";
    EXPECT_EQ(told, (std::vector<std::string>{"left-out Blue/btn_hover.bmp" + why,
                                              "left-out Blue/spare.bmp" + why}));
    // Only files that reached the copy are listed here, so a caller can tell that neither damaged
    // bitmap was written.
    EXPECT_EQ(result.written,
              (std::vector<std::string>{"back.bmp", "btn.bmp", "basic_interface/chip.bmp"}));

    f.Open(request.out);
    ASSERT_TRUE(f.form->Session().Current().Loaded);
    // spare.bmp is gone as well but gives no finding, since no line of the lists asks for it.
    EXPECT_EQ(Lines(HandOutReport(f.form->Session())),
              std::vector<std::string>{"missing btn_hover.bmp"});
}

} // namespace
