// The usage map in the viewer: its window from the Tools menu and from a report row, a click on
// a rectangle outlining its element on the view, and pixel info naming the other places that
// read the pixel under the pointer.
#include "authoring/usage_map.h"
#include "compose/draw_mode.h"
#include "present/tool_texts.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture's layout with a third element in Main: back.bmp again, drawn from the window's
// column 15, so that its columns 0 to 4 are read twice (lines 14 and 16).
std::string LayoutReadingBackTwice() {
    std::string layout = kFixtureLayout;
    const std::string button = "btn,2,2,0,btn_hover,NONFILE,\r\n";
    layout.insert(layout.find(button) + button.size(), "back,15,0,0,NONFILE,NONFILE,\r\n");
    return layout;
}

// The labels of the usage window's list of files, top to bottom.
std::vector<std::string> FileChoices(UsageWindow* usage) {
    std::vector<std::string> labels;
    for (int i = 0; i < usage->Files()->count(); ++i) {
        labels.push_back(usage->Files()->itemText(i).toStdString());
    }
    return labels;
}

} // namespace

TEST(UsageWiring, TheToolsMenuShowsTheMapOfAChosenFileAndAClickOutlinesItsElement) {
    Shell s(ShippedLanguages());
    s.form->WMDropFiles({s.files.Skin().string()});
    QAction* item = s.ActionOf("UsageMap");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Usage map...");
    UsageWindow* usage = s.windows.usage.get();
    EXPECT_FALSE(usage->isVisible());
    item->trigger();
    ASSERT_TRUE(usage->isVisible());
    EXPECT_FALSE(usage->isModal());
    EXPECT_EQ(FileChoices(usage),
              (std::vector<std::string>{"back.bmp", "btn.bmp", "btn_hover.bmp",
                                        "basic_interface/chip.bmp", "img/logo.bmp"}));

    usage->Files()->setCurrentIndex(1);
    const Viewer& viewer = s.form->Session().Current();
    EXPECT_EQ(usage->Usage().fileIndex, 1);
    EXPECT_EQ(usage->Picture(), UsageMapPicture(viewer, SkinBitmap(viewer, 1), usage->Usage()));

    // The button's rectangle, clicked on the map: its element is outlined where it is drawn.
    QApplication::processEvents();
    auto* map = usage->findChild<ImageWidget*>();
    ASSERT_NE(map, nullptr);
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(8 + 20, 8 + 20));
    EXPECT_EQ(usage->Overlay()->Outlines(), (std::vector<Rect>{{7, 8, 13, 12}}));
    EXPECT_EQ(usage->Chosen()->text(), "1: x 0..5, y 0..3: Main line 15, normal look, image");
    // Beside every rectangle: nothing.
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(usage->Overlay()->Outlines().empty());
    EXPECT_TRUE(usage->Chosen()->text().isEmpty());

    // The chip's palette cell, read only by a window the set hides: nothing on the view says so.
    usage->Files()->setCurrentIndex(3);
    const Rect cell = usage->Usage().rects.at(0).rect;
    const int scale = UsageMapScale(usage->Usage().width, usage->Usage().height);
    QTest::mouseClick(map, Qt::LeftButton, {},
                      QPoint(8 + cell.Left * scale + 1, 8 + cell.Top * scale + 1));
    EXPECT_TRUE(usage->Overlay()->Outlines().empty());
    EXPECT_TRUE(usage->Chosen()->text().endsWith("not on the view (its window is hidden)"))
        << usage->Chosen()->text().toStdString();

    // Closing the window lets the outline go; the menu opens it again on the same file.
    usage->close();
    EXPECT_FALSE(usage->isVisible());
    EXPECT_FALSE(s.form->UsageMapShown());
    item->trigger();
    EXPECT_TRUE(usage->isVisible());
    EXPECT_EQ(usage->Files()->currentText(), "basic_interface/chip.bmp");
}

TEST(UsageWiring, AReportRowOpensTheMapOfItsFile) {
    Shell s(ShippedLanguages());
    QImage button = ProgramFixture::Solid(6, 4, kBlue);
    button.setPixel(0, 0, 0xFFFA01FC);
    WriteBmp(s.files.Skin() / "btn.bmp", button, Depth(24));
    std::filesystem::remove(s.files.Skin() / "btn_hover.bmp");
    s.form->WMDropFiles({s.files.Skin().string()});
    s.ActionOf("Report1")->trigger();
    QTableWidget* table = s.report->Table();
    UsageWindow* usage = s.windows.usage.get();
    int keyRow = -1, missingRow = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString kind = table->item(r, 2)->text();
        (kind == "becomes-key" ? keyRow : kind == "missing" ? missingRow : r) = r;
    }
    ASSERT_NE(keyRow, -1);
    ASSERT_NE(missingRow, -1);

    // The row's context menu, the report window's own beside the row's file actions.
    EXPECT_EQ(table->contextMenuPolicy(), Qt::CustomContextMenu);
    QMenu menu;
    s.report->FillContextMenu(menu, keyRow);
    ASSERT_TRUE(menu.actions().contains(s.report->UsageMapAction()));
    EXPECT_EQ(s.report->UsageMapAction()->text(), "&Usage map of this file");
    table->setCurrentCell(keyRow, 0);
    s.report->UsageMapAction()->trigger();
    ASSERT_TRUE(usage->isVisible());
    EXPECT_EQ(usage->Files()->currentText(), "btn.bmp");

    // A double-click on a row, a missing file's: its map is drawn at the size setting.txt says.
    QApplication::processEvents();
    const QRect cellRect = table->visualItemRect(table->item(missingRow, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_EQ(usage->Files()->currentText(), "btn_hover.bmp");
    EXPECT_TRUE(usage->Usage().sizeFromLayout);
    EXPECT_EQ(usage->Usage().width, 6);
}

TEST(UsageWiring, PixelInfoNamesTheOtherPlacesThatReadThePixel) {
    Shell s(ShippedLanguages());
    s.files.dir.Write("program/setting.txt", LayoutReadingBackTwice());
    s.form->WMDropFiles({s.files.Skin().string()});
    ASSERT_TRUE(s.form->Session().Current().Loaded);
    s.ActionOf("PixelInfo")->trigger();
    QApplication::processEvents();
    auto* also = s.zoomWindow->Panel()->findChild<ElidedLabel*>("alsoText");
    ASSERT_NE(also, nullptr);

    // Back's pixel (3, 1), drawn by line 14 and read by line 16 too.
    s.PointTo(8, 7);
    EXPECT_TRUE(s.PixelStatus()->Line().endsWith(" · also used by: Main line 16, normal look"))
        << s.PixelStatus()->Line().toStdString();
    EXPECT_TRUE(s.PixelStatus()->toolTip().endsWith("also used by: Main line 16, normal look"));
    EXPECT_EQ(also->Line(), "also used by: Main line 16, normal look");
    // The same file pixel where line 16 draws it.
    s.PointTo(5 + 15 + 3, 7);
    EXPECT_EQ(also->Line(), "also used by: Main line 14, normal look");
    // Back's pixel (8, 1): only line 14 reads it.
    s.PointTo(13, 7);
    EXPECT_FALSE(s.PixelStatus()->Line().contains("also used by"));
    EXPECT_TRUE(also->Line().isEmpty());
}

TEST(UsageWiring, ItsTextsFollowTheChosenLanguage) {
    Shell s(ShippedLanguages());
    s.files.dir.Write("program/setting.txt", LayoutReadingBackTwice());
    s.form->WMDropFiles({s.files.Skin().string()});
    s.ActionOf("UsageMap")->trigger();
    UsageWindow* usage = s.windows.usage.get();
    EXPECT_EQ(usage->windowTitle(), "Usage map");
    s.Action("Japanese")->trigger();
    EXPECT_EQ(s.ActionOf("UsageMap")->text(), QString::fromUtf8(u8"使用箇所マップ(&U)..."));
    EXPECT_EQ(usage->windowTitle(), QString::fromUtf8(u8"使用箇所マップ"));
    EXPECT_EQ(s.report->UsageMapAction()->text(),
              QString::fromUtf8(u8"このファイルの使用箇所マップ(&U)"));
    s.ActionOf("PixelInfo")->trigger();
    s.PointTo(8, 7);
    EXPECT_TRUE(
        s.PixelStatus()->Line().endsWith(QString::fromUtf8(u8"他の使用箇所: Main 16 行目、通常")))
        << s.PixelStatus()->Line().toStdString();
}

TEST(UsageWiring, TheLegendAndTheChosenLineFollowTheChosenLanguage) {
    Shell s(ShippedLanguages());
    s.files.dir.Write("program/setting.txt", LayoutReadingBackTwice());
    s.form->WMDropFiles({s.files.Skin().string()});
    s.ActionOf("UsageMap")->trigger();
    UsageWindow* usage = s.windows.usage.get();
    ASSERT_EQ(usage->Usage().fileIndex, 0);
    const Viewer& viewer = s.form->Session().Current();
    const QImage english = UsageMapPicture(viewer, SkinBitmap(viewer, 0), usage->Usage());
    const QImage japanese = UsageMapPicture(viewer, SkinBitmap(viewer, 0), usage->Usage(),
                                            UsageLegendIn(ToolLanguage::Japanese));
    ASSERT_NE(english, japanese);
    EXPECT_EQ(usage->Picture(), english);
    // Back's columns 0 to 4 are read by lines 14 and 16: a click there chooses the smaller.
    QApplication::processEvents();
    auto* map = usage->findChild<ImageWidget*>();
    ASSERT_NE(map, nullptr);
    const int scale = UsageMapScale(20, 10);
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(8 + 2 * scale, 8 + 5 * scale));
    const QString chosen = usage->Chosen()->text();
    EXPECT_TRUE(chosen.endsWith("Main line 16, normal look, image; also read by 1"))
        << chosen.toStdString();

    // Switched while the window is open: the map, its legend and the chosen line follow.
    s.Action("Japanese")->trigger();
    EXPECT_EQ(usage->Picture(), japanese);
    EXPECT_EQ(
        usage->Chosen()->text(),
        QString(chosen).replace("Main line 16, normal look, image; also read by 1",
                                QString::fromUtf8(u8"Main 16 行目、通常、画像。1 も読みます")));
    s.Action("English")->trigger();
    EXPECT_EQ(usage->Picture(), english);
    EXPECT_EQ(usage->Chosen()->text(), chosen);
}
