// Live reload and pixel info in the real windows, with real file changes on the offscreen
// platform: the watcher's reports, the reload they start and the status lines.
#include "shell/skin_watcher.h"
#include "shell_fixture.h"

#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Saves as editors that write a new file and rename it over the old one.
void SaveByRename(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path temp = path.string() + ".tmp";
    std::ofstream(temp, std::ios::binary) << bytes;
    std::filesystem::rename(temp, path);
}

// The viewer's windows with the fixture's skin loaded.
struct AuthorViewer : Shell {
    AuthorViewer() { form->WMDropFiles({files.Skin().string()}); }
};

} // namespace

TEST(SkinWatcher, ReportsRenameOverSavesOnceTheWritesSettleAndKeepsWatching) {
    App();
    TempDir dir;
    const std::filesystem::path file = dir.Write("a.bmp", "one");
    std::vector<std::vector<std::filesystem::path>> reports;
    SkinWatcher watcher(
        [&](const std::vector<std::filesystem::path>& changed) { reports.push_back(changed); });
    watcher.Watch({dir.path(), file});

    SaveByRename(file, "two");
    std::ofstream(dir / "b.bmp") << "new";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 5000));
    // One report for the whole burst, naming the file and its folder.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(std::find(reports[0].begin(), reports[0].end(), file), reports[0].end());
    EXPECT_NE(std::find(reports[0].begin(), reports[0].end(), dir.path()), reports[0].end());

    // The rename dropped the old file's watch; watching the same paths again takes the new one.
    watcher.Watch({dir.path(), file});
    std::ofstream(file, std::ios::app) << "three";
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 5000));
    EXPECT_EQ(reports[1], std::vector<std::filesystem::path>{file});
}

TEST(LiveReloadInTheViewer, ASavedBitmapShowsAndAHalfWrittenOneKeepsTheView) {
    AuthorViewer v;
    ASSERT_TRUE(v.form->V.Loaded);
    ASSERT_EQ(v.Shown(6, 7), kRed);
    const std::string whole = BmpBytes(ProgramFixture::Solid(20, 10, kGreen), Depth(24));

    SaveByRename(v.files.Skin() / "back.bmp", whole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kGreen; }, 5000));

    std::ofstream(v.files.Skin() / "back.bmp", std::ios::binary)
        << BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24)).substr(0, 70);
    QLabel* status = Shell::Status(v.window.get());
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 5000));
    EXPECT_EQ(status->text(), "Live reload failed: cannot read back.bmp");
    EXPECT_EQ(v.Shown(6, 7), kGreen);

    std::ofstream(v.files.Skin() / "back.bmp", std::ios::binary)
        << BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kWhite; }, 5000));
    EXPECT_FALSE(status->isVisible());
}

TEST(PixelInfoInTheViewer, StatusLinesTellWhatMadeThePixelUnderThePointer) {
    AuthorViewer v;
    QLabel* status = Shell::Status(v.window.get());
    ASSERT_NE(status, nullptr);
    QTest::mouseMove(v.View(), QPoint(6, 7));
    EXPECT_FALSE(status->isVisible());

    v.form->Item("PixelInfo").Click();
    v.form->Item("Z1").Click();
    QTest::mouseMove(v.View(), QPoint(7, 7));
    const QString expected =
        "window: Main  line: 14  file: back.bmp  source: 2,1  colour: #FF0000  "
        "reduced: #FF0000  element: back,0,0,0,NONFILE,NONFILE,";
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), expected);
    QLabel* zoomStatus = Shell::Status(v.zoomWindow.get());
    ASSERT_NE(zoomStatus, nullptr);
    EXPECT_EQ(zoomStatus->text(), expected);
}

TEST(LiveReloadInTheViewer, TheReportAndPixelInfoFollowALiveReload) {
    AuthorViewer v;
    v.ActionOf("Report1")->trigger();
    ASSERT_EQ(v.report->Summary()->text(), "No problems");
    v.form->Item("PixelInfo").Click();
    QLabel* status = Shell::Status(v.window.get());
    QTest::mouseMove(v.View(), QPoint(7, 7));
    ASSERT_TRUE(status->text().contains("colour: #FF0000"));

    // The back cut one pixel too wide and recoloured.
    SaveByRename(v.files.Skin() / "back.bmp",
                 BmpBytes(ProgramFixture::Solid(21, 10, kGreen), Depth(24)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kGreen; }, 5000));
    EXPECT_EQ(v.report->Summary()->text(), "1 problem in 1 file");
    ASSERT_EQ(v.report->Table()->rowCount(), 1);
    EXPECT_EQ(v.report->Table()->item(0, 1)->text(), "size");
    QTest::mouseMove(v.View(), QPoint(8, 7));
    EXPECT_TRUE(status->text().contains("colour: #00FF00")) << status->text().toStdString();

    SaveByRename(v.files.Skin() / "back.bmp",
                 BmpBytes(ProgramFixture::Solid(20, 10, kWhite), Depth(24)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(6, 7) == kWhite; }, 5000));
    EXPECT_EQ(v.report->Summary()->text(), "No problems");
    EXPECT_EQ(v.report->Table()->rowCount(), 0);
}

TEST(LiveReloadInTheViewer, AfterTheDescriptionChangesASelectedRowOutlinesItsOwnFileOnly) {
    AuthorViewer v;
    QImage button = ProgramFixture::Solid(6, 4, kBlue);
    button.setPixel(0, 0, 0xFFFA01FC);
    WriteBmp(v.files.Skin() / "btn.bmp", button, Depth(24));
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
    layout.replace(layout.find("btn,6,4"), 0, "extra,4,4\r\n");
    layout += "*Main\r\nextra,14,0,0,NONFILE,NONFILE,\r\n";
    SaveByRename(v.files.Program() / "setting.txt", layout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.Shown(19, 6) == kWhite; }, 5000));

    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->selectedItems().size(), 3);
    EXPECT_EQ(overlay->Outlines(), (std::vector<Rect>{{7, 8, 13, 12}}));
    EXPECT_EQ(overlay->Marks(), (std::vector<Point>{{7, 8}}));
}
