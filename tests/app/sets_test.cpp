/*
 * Checks how window arrangements are chosen, saved and restored, and how the option switches, the
 * display text and the background picture behave. The tests act through menu items and put the
 * answers to dialogs in the headless host's queues before the click that asks for them. Results
 * are read from the session's layout and view, the host's recorded events and the settings file.
 * Saving goes to the set that is current, so a test first picks one with CheckLayoutSet or a menu
 * item.
 */
#include "program_fixture.h"
#include "support/image_compare.h"

#include <QImageWriter>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct LoadedProgram : ProgramFixture {
    LoadedProgram() {
        Start();
        Open(Skin());
    }
    // Looks the window up anew on each call, so it also works after Start has replaced the form.
    // The reference points into the editable layout, and writing through it changes the
    // arrangement directly. An unknown name throws, which fails the test.
    vWindow& Window(const char* name) {
        for (vWindow& w : form->Session().Edit().Layout.Windows) {
            if (w.Name == name) {
                return w;
            }
        }
        throw std::logic_error("no window");
    }
};

} // namespace

TEST(Sets, PresetsComeFromTheWindowLines) {
    LoadedProgram p;
    EXPECT_TRUE(p.Window("Main").Visible);
    EXPECT_FALSE(p.Window("Other").Visible);
    p.form->Item("N5").Click();
    EXPECT_TRUE(p.form->Item("N5").Checked());
    EXPECT_FALSE(p.form->Item("N4").Checked());
    EXPECT_FALSE(p.Window("Main").Visible);
    EXPECT_TRUE(p.Window("Other").Visible);
    // The Show menu follows; the palette fill of Other shows at 0,0 and Main is gone.
    EXPECT_FALSE(p.form->Item("Show1")[0].Checked());
    EXPECT_TRUE(p.form->Item("Show1")[1].Checked());
    // Other covers 0..9 both ways, so 9,9 is its last pixel and 10,9 is just outside. Main's
    // button would cover 10,9 if Main were still drawn.
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 9, 9, 2, 1, {kGrey, kFuchsia}));
}

TEST(Sets, AnUnsavedSetHidesEveryWindowAndKeepsEntries) {
    LoadedProgram p;
    p.form->Item("N6").Click();
    for (const vWindow& w : p.form->Session().Shown().Layout.Windows) {
        EXPECT_FALSE(w.Visible);
        EXPECT_EQ(w.Left, 0);
        EXPECT_EQ(w.Top, 0);
        // at() throws for a missing name, so this also proves that the set holds an entry for the
        // window, with default values.
        EXPECT_EQ(p.form->Session().Shown().Layout.Sets[0].at(w.Name), WindowDataSet{});
    }
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 5, 6, 1, 1, {kFuchsia}));
}

TEST(Sets, SavingAPresetIsRefused) {
    LoadedProgram p;
    // The first preset is still current after Open, so the save has a preset as its target.
    p.form->Item("S2").Click();
    EXPECT_EQ(p.host.Texts(), std::vector<AnsiString>{Sjis(u8"そこにセーブ出来ないよ")});
    // The missing file also shows that neither Start nor Open writes the settings.
    EXPECT_FALSE(std::filesystem::exists(p.Program() / "kelvane.ini"));
}

TEST(Sets, SaveStoresTheArrangementAndChoosingTheSetRestoresIt) {
    LoadedProgram p;
    p.form->Item("N4").Click();
    p.Window("Main").Left = 100;
    p.Window("Main").Top = 200;
    // Makes the third set current without applying it: the position 100,200 set above has to
    // survive until the save. The index counts from 0 while the section name counts from 1, so 2
    // is written as [Set3] and chosen again with N8.
    p.form->CheckLayoutSet(2);
    p.form->Item("S2").Click();
    EXPECT_TRUE(p.host.events.empty());
    // The values are left, top and visible. Hidden windows are written too, as the line for Other
    // shows.
    EXPECT_NE(
        ReadAll(p.Program() / "kelvane.ini").find("[Set3]\r\nMain=100,200,1\r\nOther=0,0,0\r\n"),
        std::string::npos);
    // Move the window away; choosing the set again puts it back.
    p.Window("Main").Left = 1;
    p.form->Item("N8").Click();
    EXPECT_EQ(p.Window("Main").Left, 100);
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 100, 200, 1, 1, {kRed}));
}

TEST(Sets, SavedSetsSurviveARestart) {
    LoadedProgram p;
    p.form->CheckLayoutSet(1);
    p.Window("Other").Visible = true;
    p.Window("Other").Left = 30;
    p.form->Item("S2").Click();
    // Start builds a new form on the same program folder, so the arrangement checked below can
    // only come from the settings file. In the layout description Other stands at 0,0, so 30 is no
    // default.
    p.form->FormClose();
    p.Start();
    p.Open(p.Skin());
    p.form->Item("N7").Click();
    EXPECT_TRUE(p.Window("Other").Visible);
    EXPECT_EQ(p.Window("Other").Left, 30);
}

TEST(Sets, SaveKeepsWindowsWhoseNamesDifferInTheSecondByteOfACharacter) {
    // ア is 83 41 and ヂ is 83 61: their second bytes differ as "A" and "a" do.
    const AnsiString a = Sjis(u8"ア");
    const AnsiString di = Sjis(u8"ヂ");
    std::string layout = kFixtureLayout;
    for (const auto& [from, to] : {std::pair{"Main", a}, std::pair{"Other", di}}) {
        // Replaces the name in both the window line and the section heading, which have to agree.
        // The loop ends because the new bytes do not contain the old name.
        for (size_t at = layout.find(from); at != std::string::npos; at = layout.find(from)) {
            layout.replace(at, std::strlen(from), to);
        }
    }
    ProgramFixture p(layout);
    p.Start();
    p.Open(p.Skin());
    p.form->CheckLayoutSet(0);
    // Guards the indexing below; the windows are reached by position because the Window helper
    // belongs to LoadedProgram, which uses the default layout.
    ASSERT_EQ(p.form->Session().Shown().Layout.Windows.size(), 2u);
    p.form->Session().Edit().Layout.Windows[0].Left = 11;
    p.form->Session().Edit().Layout.Windows[1].Left = 22;
    p.form->Item("S2").Click();
    EXPECT_TRUE(p.host.events.empty());
    p.form->FormClose();
    p.Start();
    p.Open(p.Skin());
    const LayoutSet& saved = p.form->Session().Shown().Layout.Sets[0];
    // If names were compared byte by byte without regard to case, the two would fall together and
    // one entry would be lost. The different positions 11 and 22 show that each name kept its own.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.at(a).Left, 11);
    EXPECT_EQ(saved.at(di).Left, 22);
}

TEST(Options, OptionalImagesSwitchRedraws) {
    std::string layout = kFixtureLayout;
    // Adds a second button at 10,2 in Main, so its corner is at 5 + 10, 6 + 2 = 15,8 of the view.
    // Until M2 is switched on, the red back shows there.
    layout += "*Main\r\nbtn,10,2,4,NONFILE,NONFILE,\r\n";
    ProgramFixture f(layout);
    f.Start();
    f.Open(f.Skin());
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 15, 8, 1, 1, {kRed}));
    f.form->Item("M2").Click();
    EXPECT_TRUE(f.form->Item("M2").Checked());
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 15, 8, 1, 1, {kBlue}));
}

TEST(Options, FileCheckSwitchOnlyToggles) {
    LoadedProgram p;
    // Counted after loading, so that only progress shown by the two clicks would change the
    // number.
    const size_t bars = p.host.progress.size();
    p.form->Item("N256C1").Click();
    p.form->Item("N256C1").Click();
    EXPECT_FALSE(p.form->Item("N256C1").Checked());
    EXPECT_EQ(p.host.progress.size(), bars);
}

TEST(Options, DisplayText) {
    LoadedProgram p;
    p.host.inputs.push_back(QString("Hello"));
    p.form->Item("H2").Click();
    EXPECT_EQ(p.form->Label2.Caption, "Hello");
    // No value stands for a cancelled dialog and keeps the caption, while the empty string further
    // down is a real answer and clears it.
    p.host.inputs.push_back(std::nullopt);
    p.form->Item("H2").Click();
    EXPECT_EQ(p.form->Label2.Caption, "Hello");
    p.host.inputs.push_back(QString());
    p.form->Item("H2").Click();
    EXPECT_EQ(p.form->Label2.Caption, "");
}

TEST(Background, TilesAJpegFromTheTopLeft) {
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        GTEST_SKIP() << "QtGui has no JPEG writer here";
    }
    LoadedProgram p;
    // 100 x 50 pixels: left half white, right half black, so the tile edges show.
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 50; ++y) {
        for (int x = 50; x < 100; ++x) {
            picture.setPixel(x, y, 0xFF000000);
        }
    }
    const auto file = p.dir / "back.jpg";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "JPEG", 100));
    // Moved away on purpose: only applying the set again can bring Main back to 5.
    p.Window("Main").Left = 700;
    p.host.pictures.push_back(file.string());
    p.form->Item("H1").Click();
    ASSERT_TRUE(p.host.events.empty()) << p.host.events[0].text.toStdString();
    const QImage& back = p.form->Session().Shown().BackBitmap;
    // JPEG does not keep exact values, so the test asks only which side of the middle a pixel is
    // on. One channel is enough for a black and white picture.
    auto white = [&](int x, int y) { return (PixelAt(back, x, y) & 0xFF) > 0x80; };
    for (int x : {0, 100, 700}) {
        for (int y : {0, 50, 550}) {
            EXPECT_TRUE(white(x + 2, y + 2)) << x << "," << y;
            EXPECT_FALSE(white(x + 52, y + 2)) << x << "," << y;
        }
    }
    // The last column of tiles is cut at the right edge, the last row at the bottom.
    EXPECT_TRUE(white(847, 2));
    EXPECT_TRUE(white(2, 563));
    // The set is applied again: Main is back at 5,6.
    EXPECT_EQ(p.Window("Main").Left, 5);
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 5, 6, 1, 1, {kRed}));
}

TEST(Background, AnUnreadablePictureLeavesTheBackground) {
    LoadedProgram p;
    const auto file = p.dir.Write("bad.jpg", "not a picture");
    const QImage before = p.form->Session().Shown().BackBitmap;
    p.host.pictures.push_back(file.string());
    p.form->Item("H1").Click();
    ASSERT_EQ(p.host.events.size(), 1u);
    EXPECT_EQ(p.host.events[0].kind, HeadlessHost::Event::Kind::Error);
    EXPECT_TRUE(p.host.events[0].text.contains("bad.jpg"));
    EXPECT_TRUE(SameImage(p.form->Session().Shown().BackBitmap, before));
}

// A picture cut short is refused as a whole: the background does not take its grey rest.
TEST(Background, APictureCutShortLeavesTheBackground) {
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        GTEST_SKIP() << "QtGui has no JPEG writer here";
    }
    LoadedProgram p;
    // Noise, so that the picture data and not the tables fill most of the file.
    QImage picture(200, 100, QImage::Format_RGB32);
    uint32_t noise = 1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The unsigned product wraps, and the fixed seed gives the same picture on each run.
            // The shift drops the low bits, which vary least in such a generator.
            noise = noise * 1664525u + 1013904223u;
            picture.setPixel(x, y, noise >> 8);
        }
    }
    const auto whole = p.dir / "whole.jpg";
    ASSERT_TRUE(picture.save(QString::fromStdString(whole.string()), "JPEG", 90));
    const std::string bytes = ReadAll(whole);
    // Half of the file is then at least 5000 bytes, so the cut falls well inside the picture data.
    ASSERT_GT(bytes.size(), 10000u);
    const auto file = p.dir.Write("cut.jpg", bytes.substr(0, bytes.size() / 2));
    const QImage before = p.form->Session().Shown().BackBitmap;
    p.host.pictures.push_back(file.string());
    p.form->Item("H1").Click();
    ASSERT_EQ(p.host.events.size(), 1u);
    EXPECT_EQ(p.host.events[0].kind, HeadlessHost::Event::Kind::Error);
    EXPECT_TRUE(p.host.events[0].text.contains("cut.jpg")) << p.host.events[0].text.toStdString();
    EXPECT_TRUE(p.host.events[0].text.contains("cut short")) << p.host.events[0].text.toStdString();
    EXPECT_TRUE(SameImage(p.form->Session().Shown().BackBitmap, before));
}

TEST(Sets, AFailedSaveKeepsTheArrangementForThisRun) {
    LoadedProgram p;
    // A folder where the settings file should be: nothing can be written there.
    std::filesystem::create_directories(p.Program() / "kelvane.ini");
    p.form->Item("N6").Click();
    p.Window("Main").Visible = true;
    p.Window("Main").Left = 40;
    p.form->Item("S2").Click();
    EXPECT_EQ(p.host.Texts(), std::vector<AnsiString>{"ini Write Error"});
    // Changes the live position, so that 40 can only come back from the set kept in memory.
    // Choosing a set that is already current has to apply it again.
    p.Window("Main").Left = 0;
    p.form->Item("N6").Click();
    EXPECT_EQ(p.Window("Main").Left, 40);
    EXPECT_TRUE(p.Window("Main").Visible);
}
