// The hand-out report over small skins on disk: one case per kind of finding, the key-colour
// rules at their edges, and where a file shows in the view.
#include "../app/program_fixture.h"
#include "authoring/handout_report.h"
#include "authoring/key_pixels.h"
#include "authoring/outlines.h"
#include "authoring/skin_report.h"
#include "compose/compositor.h"
#include "present/report_format.h"
#include "support/run_command.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

struct Expected {
    FindingKind kind;
    std::optional<std::string> file;
    int line;
    std::string details;
};

std::string Describe(const Finding& f) {
    return std::string(KindName(f.kind)) + " " + f.file.value_or("(none)").toStdString() +
           " line " + std::to_string(f.line) + ": " + FindingDetails(f).toStdString();
}

std::string Describe(const Expected& e) {
    return std::string(KindName(e.kind)) + " " + e.file.value_or("(none)") + " line " +
           std::to_string(e.line) + ": " + e.details;
}

// The fixture's button (6 x 4, blue) with some pixels changed, as a 24-bit file.
void WriteButton(ProgramFixture& f, const std::vector<std::pair<Point, uint32_t>>& pixels,
                 const std::string& name = "btn.bmp") {
    QImage img = ProgramFixture::Solid(6, 4, kBlue);
    for (const auto& [p, pixel] : pixels) {
        img.setPixel(p.x, p.y, 0xFF000000u | pixel);
    }
    WriteBmp(f.Skin() / name, img, Depth(24));
}

std::string Utf8Bytes(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::vector<Finding> ReportOf(ProgramFixture& f) {
    f.Start();
    f.Open(f.Skin());
    return HandOutReport(f.form->Session());
}

struct Case {
    const char* name;
    std::function<void(ProgramFixture&)> setup;
    std::vector<Expected> findings;
    std::string layout = kFixtureLayout;
};

} // namespace

TEST(HandOutReport, ACleanSkinHasNoFinding) {
    ProgramFixture f;
    const std::vector<Finding> findings = ReportOf(f);
    EXPECT_TRUE(findings.empty()) << Describe(findings.front());
    EXPECT_EQ(ReportText(findings), "No problems\n");
}

TEST(HandOutReport, EachKindFromASmallSkin) {
    using K = FindingKind;
    const std::vector<Case> cases = {
        {"unreadable",
         [](ProgramFixture& f) { f.dir.Write("skins/Blue/btn.bmp", "BM"); },
         {{K::Unreadable, "btn.bmp", 4, "cannot be read: too short for a BMP file (2 bytes)"}}},
        {"missing",
         [](ProgramFixture& f) { std::filesystem::remove(f.Skin() / "back.bmp"); },
         {{K::Missing, "back.bmp", 3, "no such file in the folder"}}},
        {"depth",
         [](ProgramFixture& f) {
             WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kBlue), Depth(16));
         },
         {{K::Depth, "btn.bmp", 4,
           "16 bits per pixel; a skin file has 8 (256 colours) or 24 (16M colours)"}}},
        {"size",
         [](ProgramFixture& f) {
             WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(24));
         },
         {{K::Size, "btn.bmp", 4, "7 x 4 pixels; setting.txt expects 6 x 4"}}},
        {"becomes-key",
         [](ProgramFixture& f) {
             WriteButton(f, {{{3, 0}, 0xFA01FC}, {{1, 2}, 0xF803F8}});
         },
         {{K::BecomesKey, "btn.bmp", 4,
           "2 pixels in x 1..3, y 0..2, first at 3,0 1,2; not fuchsia, but transparent after "
           "the colour reduction"}}},
        {"near-key",
         // The second pixel is 33 away from fuchsia in red: no longer near.
         [](ProgramFixture& f) {
             WriteButton(f, {{{5, 3}, 0xE010F0}, {{0, 0}, 0xDE00FF}});
         },
         {{K::NearKey, "btn.bmp", 4,
           "1 pixel in x 5..5, y 3..3, first at 5,3; close to fuchsia but opaque: a magenta "
           "fringe"}}},
        {"unused",
         [](ProgramFixture& f) {
             WriteBmp(f.Skin() / "old.bmp", ProgramFixture::Solid(2, 2, kRed));
             WriteBmp(f.Skin() / "basic_interface" / "spare.BMP",
                      ProgramFixture::Solid(2, 2, kRed));
             // Not a bitmap: never unused.
             f.dir.Write("skins/Blue/readme.txt", "x");
             // The program's own img folder is not the skin's: never unused.
             WriteBmp(f.Program() / "img" / "spare.bmp", ProgramFixture::Solid(2, 2, kRed));
         },
         {{K::Unused, "old.bmp", 0, "no file line of list -A names it"},
          {K::Unused, "basic_interface/spare.BMP", 0, "no file line of list -B names it"}}},
        {"case-only",
         [](ProgramFixture& f) {
             std::filesystem::rename(f.Skin() / "btn.bmp", f.Skin() / "Btn.bmp");
         },
         {{K::CaseOnly, "Btn.bmp", 4,
           "setting.txt names btn.bmp: found only with another letter case"}}},
        {"case-duplicate",
         [](ProgramFixture& f) {
             std::filesystem::copy_file(f.Skin() / "btn.bmp", f.Skin() / "Btn.bmp");
         },
         // The exact name is the one used; that the other is unused goes without saying.
         {{K::CaseDuplicate, "Btn.bmp", 0,
           "differs only in letter case from btn.bmp: unpacked on Windows, one overwrites the "
           "other"}}},
        {"litter",
         [](ProgramFixture& f) {
             f.dir.Write("skins/Blue/.DS_Store", "x");
             f.dir.Write("skins/Blue/__MACOSX/._btn.bmp", "x");
             f.dir.Write("skins/Blue/._btn.bmp", "x");
             f.dir.Write("skins/Blue/Thumbs.db", "x");
             f.dir.Write("skins/Blue/basic_interface/desktop.ini", "x");
         },
         {{K::Litter, ".DS_Store", 0,
           "left by a file manager or zip tool; delete it before you hand the skin out"},
          {K::Litter, "._btn.bmp", 0,
           "left by a file manager or zip tool; delete it before you hand the skin out"},
          {K::Litter, "Thumbs.db", 0,
           "left by a file manager or zip tool; delete it before you hand the skin out"},
          {K::Litter, "__MACOSX", 0,
           "left by a file manager or zip tool; delete it before you hand the skin out"},
          {K::Litter, "basic_interface/desktop.ini", 0,
           "left by a file manager or zip tool; delete it before you hand the skin out"}}},
        {"img",
         [](ProgramFixture& f) { std::filesystem::remove(f.Program() / "img" / "logo.bmp"); },
         {{K::Img, "img/logo.bmp", 9,
           "imgディレクトリのファイルが開けない / logo (no such file)"}}},
        {"layout",
         [](ProgramFixture&) {},
         {{K::Layout, std::nullopt, 18, "setting.txtｴﾗｰ / 18行目 / -D (unknown section)"}},
         std::string(kFixtureLayout) + "-D\r\n"},
    };
    for (const Case& c : cases) {
        ProgramFixture f(c.layout);
        c.setup(f);
        const std::vector<Finding> findings = ReportOf(f);
        std::vector<std::string> got, want;
        for (const Finding& finding : findings) {
            got.push_back(Describe(finding));
        }
        for (const Expected& e : c.findings) {
            want.push_back(Describe(e));
        }
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(HandOutReport, DamagedFilesAreFindingsInLoadOrder) {
    ProgramFixture f;
    BmpFormat eight = Depth(8);
    const std::string whole = BmpBytes(ProgramFixture::Solid(20, 10, kRed), eight);
    // Cut inside the pixels, a header that claims far too many pixels, and no BMP at all.
    f.dir.Write("skins/Blue/back.bmp", whole.substr(0, whole.size() - 30));
    std::string huge = BmpBytes(ProgramFixture::Solid(6, 4, kBlue), Depth(24));
    huge[18] = char(0xFF);
    huge[19] = char(0xFF);
    huge[20] = char(0xFF);
    huge[22] = char(0xFF);
    huge[23] = char(0xFF);
    huge[24] = char(0xFF);
    f.dir.Write("skins/Blue/btn.bmp", huge);
    f.dir.Write("skins/Blue/btn_hover.bmp", "GIF89a" + std::string(100, 'x'));
    const std::vector<Finding> findings = ReportOf(f);
    ASSERT_EQ(findings.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(findings[i].kind, FindingKind::Unreadable) << Describe(findings[i]);
        EXPECT_EQ(findings[i].fileIndex, int(i));
    }
    EXPECT_NE(findings[0].reason.indexOf("cut short"), -1) << Describe(findings[0]);
    EXPECT_NE(findings[1].reason.indexOf("larger than this program accepts"), -1)
        << Describe(findings[1]);
    EXPECT_NE(findings[2].reason.indexOf("not a BMP file"), -1) << Describe(findings[2]);
}

TEST(HandOutReport, TheNearDistanceIsChosenAndZeroSwitchesItOff) {
    ProgramFixture f;
    WriteButton(f, {{{5, 3}, 0xE010F0}});
    f.Start();
    f.Open(f.Skin());
    EXPECT_EQ(HandOutReport(f.form->Session(), 32).size(), 1u);
    EXPECT_EQ(HandOutReport(f.form->Session(), 15).size(), 0u);
    EXPECT_EQ(HandOutReport(f.form->Session(), 0).size(), 0u);
}

TEST(HandOutReport, TheReportChangesNothingTheLoadMade) {
    ProgramFixture f;
    WriteButton(f, {{{0, 0}, 0xFA01FC}});
    f.Start();
    f.form->SetFileCheck(true);
    f.Open(f.Skin());
    const QImage view = f.form->Session().View().copy();
    ASSERT_EQ(HandOutReport(f.form->Session()).size(), 1u);
    EXPECT_EQ(f.form->Session().View(), view);
    // The file check asked nothing: the pixel is no rule of the check.
    EXPECT_TRUE(f.host.events.empty());
    EXPECT_TRUE(f.form->Item("N256C1").Checked());
}

TEST(KeyPixels, TheRulesAtTheirEdges) {
    struct Row {
        uint32_t pixel;
        int near;
        KeyClass want;
    };
    const Row rows[] = {
        {0xFF00FF, 32, KeyClass::None},       // the key itself
        {0xF800F8, 32, KeyClass::BecomesKey}, // lowest red and blue that reduce to 0xFF
        {0xFF03FF, 32, KeyClass::BecomesKey}, // highest green that reduces to 0
        {0xFF04FF, 32, KeyClass::NearKey},    // one more green stays opaque
        {0xF700FF, 32, KeyClass::NearKey},
        {0xDF00FF, 32, KeyClass::NearKey}, // 32 from the key in red
        {0xDE00FF, 32, KeyClass::None},    // 33
        {0xFF20FF, 32, KeyClass::NearKey},
        {0xFF21FF, 32, KeyClass::None},
        {0xF700FF, 0, KeyClass::None}, // distance 0: no near-key rule
        {0xF800F8, 0, KeyClass::BecomesKey},
        {0xFFFF00FF, 32, KeyClass::None}, // the top byte is no colour
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ClassifyKeyPixel(r.pixel, r.near), r.want) << std::hex << r.pixel;
    }
}

TEST(Outlines, EveryElementThatDrawsTheFileInTheView) {
    ProgramFixture f;
    WriteButton(f, {{{0, 0}, 0xFA01FC}, {{5, 3}, 0xFA01FC}});
    f.Start();
    f.Open(f.Skin());
    const Viewer& v = f.form->Session().Shown();
    // Main stands at 5,6; the button at 2,2 in it, 6 x 4, with btn_hover as its hover look.
    for (int file : {1, 2}) {
        const std::vector<ElementOutline> outlines = ElementsDrawingFile(v, file);
        ASSERT_EQ(outlines.size(), 1u) << file;
        EXPECT_EQ(outlines[0].window, 0);
        EXPECT_EQ(outlines[0].element, 1);
        EXPECT_EQ(outlines[0].rect, (Rect{7, 8, 13, 12}));
        EXPECT_FALSE(outlines[0].absent);
    }
    EXPECT_EQ(ElementsDrawingFile(v, 0).front().rect, (Rect{5, 6, 25, 16}));
    // The colorchip's palette fills Other, which the usual set hides.
    EXPECT_TRUE(ElementsDrawingFile(v, 3).empty());
    EXPECT_EQ(PointsInView(v, 1, {{0, 0}, {5, 3}}), (std::vector<Point>{{7, 8}, {12, 11}}));

    // In the second preset only Other shows, at 0,0: its palette fill of 10 x 10.
    f.form->Item("N5").Click();
    EXPECT_TRUE(ElementsDrawingFile(v, 1).empty());
    const std::vector<ElementOutline> chip = ElementsDrawingFile(v, 3);
    ASSERT_EQ(chip.size(), 1u);
    EXPECT_EQ(chip[0].rect, (Rect{0, 0, 10, 10}));
    EXPECT_TRUE(PointsInView(v, 1, {{0, 0}}).empty());
}

TEST(Outlines, ElementsAreCutToTheirWindow) {
    // A 20 x 10 window whose back is drawn 15 pixels to the right: 5 columns show.
    std::string layout = kFixtureLayout;
    layout.replace(layout.find("back,0,0,0"), 10, "back,15,0,0");
    ProgramFixture f(layout);
    f.Start();
    f.Open(f.Skin());
    EXPECT_EQ(ElementsDrawingFile(f.form->Session().Shown(), 0).front().rect,
              (Rect{20, 6, 25, 16}));
    EXPECT_EQ(PointsInView(f.form->Session().Shown(), 0, {{4, 0}, {5, 0}}),
              (std::vector<Point>{{24, 6}}));
}

TEST(HandOutReport, FilesAreFoundAsTheLoadFoundThem) {
    // The button named in full-width letters or in Japanese, lying on disk under another case
    // or under its raw Shift-JIS bytes: drawn by the load, so never missing, never unused.
    struct NameCase {
        const char* what;
        std::u8string named; // in setting.txt
        std::string onDisk;  // the file's name as bytes
        std::vector<std::string> findings;
    };
    const NameCase cases[] = {
        {"full-width, other case",
         u8"ＢＩＧ",
         Utf8Bytes(u8"ｂｉｇ.bmp"),
         {"case-only " + Utf8Bytes(u8"ｂｉｇ.bmp") + " line 4: setting.txt names " +
          Utf8Bytes(u8"ＢＩＧ.bmp") + ": found only with another letter case"}},
        {"raw Shift-JIS bytes", u8"表示", "\x95\x5c\x8e\xa6.bmp", {}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string layout = kFixtureLayout;
        const std::string named = Sjis(c.named);
        layout.replace(layout.find("btn,6,4"), 3, named);
        layout.replace(layout.find("btn,2,2"), 3, named);
        ProgramFixture f(layout);
        std::filesystem::rename(f.Skin() / "btn.bmp", f.Skin() / c.onDisk);
        const std::vector<Finding> findings = ReportOf(f);
        std::vector<std::string> got;
        for (const Finding& finding : findings) {
            got.push_back(Describe(finding));
        }
        EXPECT_EQ(got, c.findings);
        EXPECT_EQ(PixelAt(f.form->Session().View(), 7, 8), kBlue);
    }
}

TEST(HandOutReport, ADrawingErrorThatStopsTheLoadIsALayoutFinding) {
    ProgramFixture f(std::string(kFixtureLayout) + "*Main\r\nNONFILE,0,0,12,0,NONFILE,1,1,\r\n");
    const std::vector<Finding> findings = ReportOf(f);
    ASSERT_FALSE(f.form->Session().Shown().Loaded);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, FindingKind::Layout);
    EXPECT_EQ(findings[0].line, 19);
    EXPECT_EQ(findings[0].message, DecodeSjis(ModeRangeMessage(f.form->Session().Messages())));
    EXPECT_EQ(findings[0].reason, "drawing mode 12 is beyond 11");
}

TEST(HandOutReport, UnreadablePlacesAreNamedForWhatTheyAre) {
    // A basic_interface folder that cannot be listed is one finding, not one per file it holds;
    // a link that leads to itself is a file that cannot be read, not a missing one.
    ProgramFixture f;
    std::filesystem::remove(f.Skin() / "btn_hover.bmp");
    std::filesystem::create_symlink("btn_hover.bmp", f.Skin() / "btn_hover.bmp");
    const std::filesystem::path folder = f.Skin() / "basic_interface";
    // Root may list any folder: the load then runs as an ordinary user, who may read the rest.
    std::filesystem::permissions(
        f.dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                          std::filesystem::perms::others_exec);
    std::filesystem::permissions(folder, std::filesystem::perms::none);
    const std::optional<std::string> said = RunInChild([&] {
        if (geteuid() == 0 &&
            (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) {
            return std::string("cannot become an ordinary user");
        }
        std::string text;
        for (const Finding& finding : ReportOf(f)) {
            text += Describe(finding) + "\n";
        }
        return text;
    });
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(said, "unreadable btn_hover.bmp line 5: cannot be read: cannot open the file: Too "
                    "many levels of symbolic links\n"
                    "unreadable basic_interface line 0: cannot be read: the folder cannot be "
                    "listed: Permission denied\n");
}

TEST(Outlines, AFileWithoutPixelsIsOutlinedWhereItWouldDrawAtItsSizeInSettingTxt) {
    struct Case {
        const char* what;
        std::function<void(ProgramFixture&)> damage;
    };
    const Case cases[] = {
        {"missing", [](ProgramFixture& f) { std::filesystem::remove(f.Skin() / "btn.bmp"); }},
        {"unreadable", [](ProgramFixture& f) { f.dir.Write("skins/Blue/btn.bmp", "BM"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFixture f;
        c.damage(f);
        f.Start();
        f.Open(f.Skin());
        ASSERT_TRUE(f.form->Session().Shown().Loaded);
        const std::vector<ElementOutline> outlines =
            ElementsDrawingFile(f.form->Session().Shown(), 1);
        ASSERT_EQ(outlines.size(), 1u);
        // setting.txt gives btn 6 x 4; the button stands at 2,2 in Main at 5,6.
        EXPECT_EQ(outlines[0].rect, (Rect{7, 8, 13, 12}));
        EXPECT_TRUE(outlines[0].absent);
        // Its hover look has its pixels.
        EXPECT_FALSE(ElementsDrawingFile(f.form->Session().Shown(), 2).front().absent);
    }
}
