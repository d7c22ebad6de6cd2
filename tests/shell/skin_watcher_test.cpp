// Live reload and pixel info in the real windows, with real file changes on the offscreen
// platform: the watcher's reports, the reload they start and the status lines.
#include "shell/skin_watcher.h"
#include "shell_fixture.h"

#include <QTest>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Saves as editors that write a new file and rename it over the old one.
void SaveByRename(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary file lies in the same folder, so the rename stays on one file system and puts
    // the complete new file in place in one step.
    const std::filesystem::path temp = path.string() + ".tmp";
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before the rename.
    std::ofstream(temp, std::ios::binary) << bytes;
    std::filesystem::rename(temp, path);
}

// The viewer's windows in English with the fixture's skin loaded.
struct AuthorViewer : Shell {
    explicit AuthorViewer(ReloadTiming timing = {}) : Shell(ShippedLanguages(), timing) {
        // Loads through the core's handler, so a test can read the session as soon as the
        // constructor is done. The timing is passed on to the shell, and tests that wait for a
        // failure line choose a shorter one.
        form->WMDropFiles({files.Skin().string()});
    }
};

// Patience short enough for a test that waits for it to end.
constexpr ReloadTiming kQuickPatience{30, 300};

} // namespace

TEST(SkinWatcher, ReportsRenameOverSavesOnceTheWritesSettleAndKeepsWatching) {
    App();
    TempDir dir;
    const std::filesystem::path file = dir.Write("a.bmp", "one");
    // Declared before the watcher, whose callback refers to it, so that it is destroyed after the
    // watcher.
    std::vector<std::vector<std::filesystem::path>> reports;
    SkinWatcher watcher(
        [&](const std::vector<std::filesystem::path>& changed) { reports.push_back(changed); }, 30);
    watcher.Watch({dir.path(), file});

    SaveByRename(file, "two");
    // This path was not given to the watcher itself; its appearance shows only as a change of the
    // folder.
    std::ofstream(dir / "b.bmp") << "new";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 5000));
    // One report for the whole burst, naming the file and its folder.
    ASSERT_EQ(reports.size(), 1u);
    // Looked up with find because the order of the paths within a report is left open.
    EXPECT_NE(std::find(reports[0].begin(), reports[0].end(), file), reports[0].end());
    EXPECT_NE(std::find(reports[0].begin(), reports[0].end(), dir.path()), reports[0].end());

    // The rename dropped the old file's watch; watching the same paths again takes the new one.
    watcher.Watch({dir.path(), file});
    std::ofstream(file, std::ios::app) << "three";
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 5000));
    // Appending changes the file's content but no entry of the folder, so the report names the
    // file alone.
    EXPECT_EQ(reports[1], std::vector<std::filesystem::path>{file});
}

// Takes one bitmap through a good save, a cut one and a good one again. The view has to keep the
// last good picture in between, while the status row says what is wrong.
TEST(LiveReloadInTheViewer, ASavedBitmapShowsAndAHalfWrittenOneKeepsTheView) {
    AuthorViewer v(kQuickPatience);
    ASSERT_TRUE(v.form->Session().Shown().Loaded);
    ASSERT_EQ(v.Shown(6, 7), kRed);
    const std::string whole = BmpBytes(ProgramFixture::Solid(20, 10, kGreen), Depth(24));

    SaveByRename(v.files.Skin() / "back.bmp", whole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kGreen; }, 5000));

    const std::string white = BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24));
    // Writes straight over the file and stops after 70 bytes, unlike the rename above, so the
    // watcher meets a file that really is incomplete.
    std::ofstream(v.files.Skin() / "back.bmp", std::ios::binary) << white.substr(0, 70);
    ElidedLabel* status = v.ReloadStatus();
    // The row is visible before it has any text: it belongs to the tool being on, not to there
    // being a failure.
    EXPECT_TRUE(status->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Line().isEmpty(); }, 5000));
    EXPECT_EQ(
        status->Line(),
        QString("Live reload failed: back.bmp is cut short (70 of %1 bytes)").arg(white.size()));
    EXPECT_EQ(status->toolTip(), status->Line());
    // Still the green of the last complete save; the broken file has not reached the view.
    EXPECT_EQ(v.Shown(6, 7), kGreen);

    std::ofstream(v.files.Skin() / "back.bmp", std::ios::binary) << white;
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kWhite; }, 5000));
    EXPECT_EQ(status->Line(), "");
    // The text is gone but the row stays, so the layout does not move.
    EXPECT_TRUE(status->isVisible());
}

TEST(PixelInfoInTheViewer, AShortFormThatFitsAndAPanelUnderTheMagnifiersPicture) {
    AuthorViewer v;
    ElidedLabel* status = v.PixelStatus();
    v.PointTo(6, 7);
    EXPECT_FALSE(status->isVisible());
    // The magnifier is closed at this point, so isVisible would be false in any case. isVisibleTo
    // asks whether the panel would show once its window did.
    EXPECT_FALSE(v.zoomWindow->Panel()->isVisibleTo(v.zoomWindow.get()));

    v.ActionOf("PixelInfo")->trigger();
    v.ActionOf("Z1")->trigger();
    QApplication::processEvents();
    // The pointer is placed again after both tools are on, so the status row and the panel have a
    // place to describe.
    v.PointTo(7, 7);
    EXPECT_TRUE(status->isVisible());
    // The view's 7,7 less Main's position 5,6 gives 2,1, and since the back is drawn from Main's
    // 0,0 that is the pixel of back.bmp too.
    EXPECT_EQ(status->Line(), "Main · line 14 · back.bmp 2,1 · #FF0000 → #FF0000");
    // The tooltip carries the long form, with the element's line from setting.txt that the short
    // form has no room for.
    EXPECT_EQ(status->toolTip(),
              "window: Main  line: 14  file: back.bmp  source: 2,1  colour: #FF0000  "
              "reduced: #FF0000  element: back,0,0,0,NONFILE,NONFILE,");

    PixelPanel* panel = v.zoomWindow->Panel();
    EXPECT_TRUE(panel->isVisible());
    // Finds the panel's labels by their object names, so those names are part of what this test
    // relies on.
    auto line = [&](const char* name) {
        return panel->findChild<ElidedLabel*>(name)->Line().toStdString();
    };
    EXPECT_EQ(line("colourText"), "Colour: #FF0000");
    EXPECT_EQ(line("reducedText"), "Reduced: #FF0000");
    EXPECT_EQ(line("placeText"), "Window: Main   Line: 14");
    EXPECT_EQ(line("fileText"), "File: back.bmp   Source: 2,1");
    EXPECT_EQ(line("elementText"), "back,0,0,0,NONFILE,NONFILE,");
    EXPECT_EQ(panel->findChild<QFrame*>("colourSwatch")->palette().color(QPalette::Window),
              QColor(0xFF0000));
    // The crosshair lies on the described pixel's block, over the picture, not in it.
    const QRect cell = *v.zoom->CellOf(7, 7);
    EXPECT_EQ(v.zoomWindow->Picture()->Crosshair(), cell);
    // One pixel of the view takes 2 x 2 pixels in the magnifier here.
    EXPECT_EQ(cell.size(), QSize(2, 2));
    EXPECT_EQ(PixelAt(v.zoom->Picture, cell.x(), cell.y()), kRed);
    // The neighbour to the left of the block is where the ring gets drawn on the screen. It is red
    // in the picture, so the ring is not part of it.
    EXPECT_EQ(PixelAt(v.zoom->Picture, cell.x() - 1, cell.y()), kRed);
    QApplication::processEvents();
    const QImage shown = v.zoomWindow->Picture()->grab().toImage();
    const QRgb ring = shown.pixel(cell.x() - 1, cell.y()) & 0xFFFFFF;
    EXPECT_TRUE(ring == 0xFFFFFF || ring == 0x000000) << std::hex << ring;

    // The panel takes its room from the picture; the magnifier keeps its size.
    const QSize outer = v.zoomWindow->size();
    v.ActionOf("PixelInfo")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
    // The outer size stays while the picture grows into the room that the panel gave up, and the
    // core's picture has to follow the new size of the widget.
    EXPECT_EQ(v.zoomWindow->size(), outer);
    EXPECT_EQ(v.zoom->Picture.size(), v.zoomWindow->Picture()->ImageSize());
    EXPECT_FALSE(v.zoomWindow->Picture()->Crosshair());
}

TEST(PixelInfoInTheViewer, LongNamesLoseTheirMiddleSoThatTheColoursStillShow) {
    Shell s(ShippedLanguages());
    // Main renamed to a name of 150 letters.
    const std::string longName(150, 'w');
    std::string layout = kFixtureLayout;
    // The search text includes the "=" but only five characters are replaced, so the sign stays.
    // The next line does the same with the line break, and with both done the window's two
    // mentions carry the same new name.
    layout.replace(layout.find(".Main="), 5, "." + longName);
    layout.replace(layout.find("*Main\r"), 5, "*" + longName);
    s.files.dir.Write("program/setting.txt", layout);
    s.form->WMDropFiles({s.files.Skin().string()});
    ASSERT_TRUE(s.form->Session().Shown().Loaded);
    s.ActionOf("PixelInfo")->trigger();
    QApplication::processEvents();
    s.PointTo(7, 7);
    ElidedLabel* status = s.PixelStatus();
    // The shortening happens in the middle of the line: it fits, its end with the colours is
    // whole, and the full name remains only in the tooltip.
    EXPECT_TRUE(status->Fits(status->Line())) << status->Line().toStdString();
    EXPECT_TRUE(status->Line().endsWith("#FF0000 → #FF0000")) << status->Line().toStdString();
    EXPECT_FALSE(status->Line().contains(QString::fromStdString(longName)));
    EXPECT_TRUE(status->toolTip().contains(QString::fromStdString(longName)));
}

// One live reload has to update everything that describes the skin. Once the view shows the new
// picture the report is checked with no further waiting, so both must change in the same reload.
TEST(LiveReloadInTheViewer, TheReportAndPixelInfoFollowALiveReload) {
    AuthorViewer v;
    v.ActionOf("Report1")->trigger();
    ASSERT_EQ(v.report->Summary()->text(), "No problems");
    v.form->Item("PixelInfo").Click();
    ElidedLabel* status = v.PixelStatus();
    v.PointTo(7, 7);
    ASSERT_TRUE(status->toolTip().contains("colour: #FF0000"));

    // The back cut one pixel too wide and recoloured.
    SaveByRename(v.files.Skin() / "back.bmp",
                 BmpBytes(ProgramFixture::Solid(21, 10, kGreen), Depth(24)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kGreen; }, 5000));
    // The bitmap is 21 pixels wide where the description expects 20. It is still loaded and shown,
    // and the report lists the difference as a finding.
    EXPECT_EQ(v.report->Summary()->text(), "1 problem in 1 file");
    ASSERT_EQ(v.report->Table()->rowCount(), 1);
    EXPECT_EQ(v.report->Table()->item(0, 2)->text(), "size");
    // Points to another pixel, so that the text is made anew from the bitmap as it is after the
    // reload.
    v.PointTo(8, 7);
    EXPECT_TRUE(status->toolTip().contains("colour: #00FF00")) << status->toolTip().toStdString();

    SaveByRename(v.files.Skin() / "back.bmp",
                 BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kWhite; }, 5000));
    EXPECT_EQ(v.report->Summary()->text(), "No problems");
    EXPECT_EQ(v.report->Table()->rowCount(), 0);
}

TEST(LiveReloadInTheViewer, AfterTheDescriptionChangesASelectedRowOutlinesItsOwnFileOnly) {
    AuthorViewer v;
    QImage button = ProgramFixture::Solid(6, 4, kBlue);
    // A single pixel of the colour that turns transparent gives the report its one finding, to be
    // selected below.
    button.setPixel(0, 0, 0xFFFA01FC);
    WriteBmp(v.files.Skin() / "btn.bmp", button, Depth(24));
    // The file was changed after the skin was loaded; this reload brings the change in at once,
    // without waiting for the watcher.
    v.form->Item("R1").Click();
    v.ActionOf("Report1")->trigger();
    QTableWidget* table = v.report->Table();
    ASSERT_EQ(table->rowCount(), 1);
    table->selectRow(0);
    ReportOverlay* overlay = v.report->Overlay();
    ASSERT_EQ(overlay->Outlines(), (std::vector<Rect>{{7, 8, 13, 12}}));

    // A new file line before the button's moves every later file index by one, and the new
    // file is drawn elsewhere in the same window.
    WriteBmp(v.files.Skin() / "extra.bmp", ProgramFixture::Solid(4, 4, kWhite), Depth(24));
    std::string layout = kFixtureLayout;
    // Inserted before the button's line, so the button is no longer at the file index it had when
    // its row was selected.
    layout.replace(layout.find("btn,6,4"), 0, "extra,4,4\r\n");
    layout += "*Main\r\nextra,14,0,0,NONFILE,NONFILE,\r\n";
    SaveByRename(v.files.Program() / "setting.txt", layout);
    // The new file is drawn at 14,0 in Main, so it shows at 5 + 14 = 19 and 6 + 0 = 6 in the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(19, 6) == kWhite; }, 5000));

    ASSERT_EQ(table->rowCount(), 1);
    // Four selected cells are one full row, so the selection outlived the refill of the table.
    EXPECT_EQ(table->selectedItems().size(), 4);
    // A selection kept by file index would now outline the new file, which begins at 19,6. The
    // rectangle is still the button's.
    EXPECT_EQ(overlay->Outlines(), (std::vector<Rect>{{7, 8, 13, 12}}));
    EXPECT_EQ(overlay->Marks(), (std::vector<Point>{{7, 8}}));
}

namespace {

// Processes events for `ms` milliseconds; false when `seen` held at any moment of it.
bool NeverFor(int ms, const std::function<bool()>& seen) {
    // Collects what was seen on each poll, so a state that came and went again still counts.
    bool ever = false;
    // Never done early: the wait runs its whole time.
    const bool done = QTest::qWaitFor(
        [&] {
            ever = ever || seen();
            return false;
        },
        ms);
    // The predicate returns false each time, so the wait can only end by its timeout. The
    // condition is asked once more afterwards, to take in what happened since the last poll.
    return !done && !ever && !seen();
}

} // namespace

TEST(LiveReloadInTheViewer, TheSkinFolderRenamedAwayAndBackShowsTheSaveMadeMeanwhile) {
    AuthorViewer v;
    ElidedLabel* status = v.ReloadStatus();
    const std::filesystem::path away = v.files.dir / "away";
    std::filesystem::rename(v.files.Skin(), away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Line().isEmpty(); }, 5000));
    EXPECT_EQ(status->Line(), "Live reload failed: the skin folder is gone");

    // The save is made while the folder has its other name, so the reload after its return has to
    // read the files afresh and not just clear the message.
    SaveByRename(away / "back.bmp", BmpBytes(ProgramFixture::Solid(20, 10, kGreen), Depth(24)));
    std::filesystem::rename(away, v.files.Skin());
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kGreen; }, 5000));
    EXPECT_EQ(status->Line(), "");

    // Watched again: the next save shows too.
    SaveByRename(v.files.Skin() / "back.bmp",
                 BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kWhite; }, 5000));
}

TEST(LiveReloadInTheViewer, AFolderReplacedByAFileAndBackAndAFileDeletedAndRestored) {
    AuthorViewer v(kQuickPatience);
    ElidedLabel* status = v.ReloadStatus();
    const std::filesystem::path away = v.files.dir / "away";
    std::filesystem::rename(v.files.Skin(), away);
    v.files.dir.Write("skins/Blue", "a file where the folder was");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Line().isEmpty(); }, 5000));
    // A file at the folder's path counts as the folder being gone, with the same message as when
    // nothing is there.
    EXPECT_EQ(status->Line(), "Live reload failed: the skin folder is gone");
    // Skin() is now the path of the plain file; it has to go before the folder can be renamed back
    // to that name.
    std::filesystem::remove(v.files.Skin());
    std::filesystem::rename(away, v.files.Skin());
    // Nothing in the skin has changed, so the failure line going empty is the only sign that the
    // folder was found again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->Line().isEmpty(); }, 5000));

    std::filesystem::remove(v.files.Skin() / "btn.bmp");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Line().isEmpty(); }, 5000));
    EXPECT_EQ(status->Line(), "Live reload failed: btn.bmp is gone");
    WriteBmp(v.files.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kWhite), Depth(8));
    // The point 8,9 lies in the button, which starts at 7,8, so it shows the restored file and not
    // the back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(8, 9) == kWhite; }, 5000));
    EXPECT_EQ(status->Line(), "");
    // The restored file is watched again.
    WriteBmp(v.files.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kGreen), Depth(8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(8, 9) == kGreen; }, 5000));
}

// Uses the default timing, not the quick one, as the pauses between the chunks must be taken as a
// write still going on. Neither a failure line nor a half-drawn picture may show before the last
// chunk.
TEST(LiveReloadInTheViewer, AFileWrittenInThreeChunksAMomentApartNeverShowsAFailure) {
    AuthorViewer v;
    ElidedLabel* status = v.ReloadStatus();
    const std::string whole = BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24));
    const size_t third = whole.size() / 3;
    std::ofstream file(v.files.Skin() / "back.bmp", std::ios::binary | std::ios::trunc);
    for (const size_t begin : {size_t(0), third}) {
        file.write(whole.data() + begin, std::streamsize(third));
        // Pushes the chunk out to the file, so that the watcher and a reload can meet the file at
        // this incomplete length.
        file.flush();
        EXPECT_TRUE(NeverFor(100, [&] { return !status->Line().isEmpty(); }));
        EXPECT_EQ(v.Shown(6, 7), kRed);
    }
    // Takes the rest and not just another third, because the division above may have dropped up to
    // two bytes.
    file.write(whole.data() + 2 * third, std::streamsize(whole.size() - 2 * third));
    // The stream remains open, so the finished file has to be picked up by its content without
    // waiting for the writer to close it.
    file.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kWhite; }, 5000));
    EXPECT_EQ(status->Line(), "");
}

TEST(LiveReloadInTheViewer, SwitchedOnAgainItShowsWhatChangedWhileOff) {
    AuthorViewer v;
    v.ActionOf("LiveReload")->trigger();
    ASSERT_FALSE(v.form->LiveReloadOn());
    SaveByRename(v.files.Skin() / "back.bmp",
                 BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24)));
    // Gives a reload that should not happen time to show itself; a single look right after the
    // save would pass too early.
    EXPECT_TRUE(NeverFor(200, [&] { return v.Shown(6, 7) == kWhite; }));
    v.ActionOf("LiveReload")->trigger();
    // Checked with no wait: switching the tool on has to catch up within the trigger itself, since
    // the watcher does not report changes from before.
    EXPECT_EQ(v.Shown(6, 7), kWhite);
}

// A failure line belongs to the live reload. Once the person reloads by hand it is out of date and
// has to go, even though the file on the disk is still cut short.
TEST(LiveReloadInTheViewer, ALoadThePersonStartsClearsTheFailureLine) {
    AuthorViewer v(kQuickPatience);
    ElidedLabel* status = v.ReloadStatus();
    // Only the first 100 bytes are written, so the live reload waits out its short patience and
    // then reports a failure.
    std::ofstream(v.files.Skin() / "back.bmp", std::ios::binary)
        << BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24)).substr(0, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Line().isEmpty(); }, 5000));
    // With the file check off, the person's own load takes the file as it is, and says nothing.
    v.ActionOf("R1")->trigger();
    EXPECT_EQ(status->Line(), "");
}

// The message is already on show when the language changes, and no new load follows, so the line
// has to be put into words again from the failure that was kept.
TEST(LiveReloadInTheViewer, TheFailureLineFollowsTheChosenLanguage) {
    AuthorViewer v;
    ElidedLabel* status = v.ReloadStatus();
    std::filesystem::rename(v.files.Skin(), v.files.dir / "away");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Line().isEmpty(); }, 5000));
    v.Action("Japanese")->trigger();
    EXPECT_EQ(status->Line(), QString::fromUtf8(u8"自動再読込に失敗: スキンフォルダがありません"));
}
