// A report row's and the pixel panel's files, handed to the desktop: what would be opened and
// shown, with the desktop's opener replaced so that nothing is launched.
#include "authoring/pixel_info.h"
#include "shell/file_actions.h"
#include "shell/pixel_panel.h"
#include "shell/report_window.h"
#include "shell/zoom_window.h"
#include "shell_fixture.h"
#include "support/archive_writer.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

namespace {

// What the desktop was asked to do; the file manager answers as `showItemAnswers`.
struct RecordedDesktop {
    DesktopOpener saved = Desktop();
    std::vector<QString> opened;
    std::vector<QString> shown;
    bool fileManager = true;

    RecordedDesktop() {
        Desktop().openUrl = [this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return true;
        };
        Desktop().showItem = [this](const QUrl& url) {
            shown.push_back(url.toLocalFile());
            return fileManager;
        };
    }
    ~RecordedDesktop() { Desktop() = saved; }
};

QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions()) {
        texts << a->text();
    }
    return texts;
}

QAction* ActionNamed(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

QString Path(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// The table row whose file column reads `file`.
int RowOf(const QTableWidget& table, const QString& file) {
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, 0)->text() == file) {
            return row;
        }
    }
    return -1;
}

} // namespace

TEST(FileActions, AReportRowOpensShowsAndLocatesItsFile) {
    RecordedDesktop desktop;
    Shell s(ShippedLanguages());
    // btn_hover.bmp of the wrong size: a finding on line 5 of setting.txt.
    WriteBmp(s.files.Skin() / "btn_hover.bmp", ProgramFixture::Solid(7, 4, kGreen), Depth(8));
    s.files.dir.Write("skins/Blue/Thumbs.db", "x");
    s.ActionOf("Report1")->trigger();
    s.form->WMDropFiles({s.files.Skin().string()});
    QTableWidget* table = s.report->Table();
    const int size = RowOf(*table, "btn_hover.bmp");
    ASSERT_NE(size, -1);

    QMenu menu;
    ASSERT_TRUE(s.report->FillRowMenu(menu, size));
    EXPECT_EQ(Texts(menu),
              (QStringList{"Open in image editor", "Show in folder", "Copy location"}));
    const QString file = Path(s.files.Skin() / "btn_hover.bmp");
    ActionNamed(menu, "Open in image editor")->trigger();
    EXPECT_EQ(desktop.opened, std::vector<QString>{file});
    ActionNamed(menu, "Show in folder")->trigger();
    EXPECT_EQ(desktop.shown, std::vector<QString>{file});
    EXPECT_EQ(desktop.opened.size(), 1u);
    // Without a file manager that selects files: the folder opens.
    desktop.fileManager = false;
    ActionNamed(menu, "Show in folder")->trigger();
    EXPECT_EQ(desktop.opened.back(), Path(s.files.Skin()));
    ActionNamed(menu, "Copy location")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Path(s.files.Program() / "setting.txt") + ":5");

    // Litter names no line of setting.txt: no location to copy.
    QMenu litter;
    ASSERT_TRUE(s.report->FillRowMenu(litter, RowOf(*table, "Thumbs.db")));
    EXPECT_EQ(Texts(litter), (QStringList{"Open in image editor", "Show in folder"}));
    desktop.fileManager = true;
    ActionNamed(litter, "Show in folder")->trigger();
    EXPECT_EQ(desktop.shown.back(), Path(s.files.Skin() / "Thumbs.db"));

    s.Action("Japanese")->trigger();
    QMenu japanese;
    ASSERT_TRUE(s.report->FillRowMenu(japanese, RowOf(*table, "btn_hover.bmp")));
    EXPECT_EQ(Texts(japanese), (QStringList{QString::fromUtf8(u8"画像エディタで開く"),
                                            QString::fromUtf8(u8"フォルダに表示"),
                                            QString::fromUtf8(u8"場所をコピー")}));
}

TEST(FileActions, ARowsContextMenuHoldsItsFileActionsAndItsUsageMap) {
    RecordedDesktop desktop;
    Shell s(ShippedLanguages());
    WriteBmp(s.files.Skin() / "btn_hover.bmp", ProgramFixture::Solid(7, 4, kGreen), Depth(8));
    s.ActionOf("Report1")->trigger();
    s.form->WMDropFiles({s.files.Skin().string()});
    QTableWidget* table = s.report->Table();
    // The window's own menu, not the table's actions alone.
    EXPECT_EQ(table->contextMenuPolicy(), Qt::CustomContextMenu);
    const int row = RowOf(*table, "btn_hover.bmp");
    ASSERT_NE(row, -1);
    s.Action("Japanese")->trigger();
    QMenu menu;
    s.report->FillContextMenu(menu, row);
    EXPECT_EQ(Texts(menu), (QStringList{QString::fromUtf8(u8"画像エディタで開く"),
                                        QString::fromUtf8(u8"フォルダに表示"),
                                        QString::fromUtf8(u8"場所をコピー"), QString(),
                                        QString::fromUtf8(u8"このファイルの使用箇所マップ(&U)")}));
    table->setCurrentCell(row, 0);
    menu.actions().back()->trigger();
    ASSERT_TRUE(s.form->UsageMapShown());
    // The third file of the lists: back.bmp, btn.bmp, btn_hover.bmp.
    EXPECT_EQ(s.form->UsageMapFile(), 2);
}

TEST(FileActions, AFileInsideAPackageShowsThePackage) {
    RecordedDesktop desktop;
    Shell s(ShippedLanguages());
    WriteBmp(s.files.Skin() / "btn_hover.bmp", ProgramFixture::Solid(7, 4, kGreen), Depth(8));
    const auto zip = WriteArchive(s.files.dir / "Blue.zip", FolderEntries(s.files.Skin(), "Blue/"));
    s.ActionOf("Report1")->trigger();
    s.form->WMDropFiles({zip.string()});
    QTableWidget* table = s.report->Table();
    const int row = RowOf(*table, "Blue/btn_hover.bmp");
    ASSERT_NE(row, -1);
    QMenu menu;
    ASSERT_TRUE(s.report->FillRowMenu(menu, row));
    // An image editor cannot open a file inside a zip.
    EXPECT_EQ(Texts(menu), (QStringList{"Show in folder", "Copy location"}));
    ActionNamed(menu, "Show in folder")->trigger();
    EXPECT_EQ(desktop.shown, std::vector<QString>{Path(zip)});
    EXPECT_TRUE(desktop.opened.empty());
}

TEST(FileActions, ThePixelPanelOpensThePixelsFileAndCopiesItsLine) {
    RecordedDesktop desktop;
    Shell s(ShippedLanguages());
    s.form->WMDropFiles({s.files.Skin().string()});
    s.ActionOf("PixelInfo")->trigger();
    PixelPanel* panel = s.zoomWindow->Panel();
    QMenu none;
    EXPECT_FALSE(panel->FillMenu(none));
    // View 5,6 is the Main window's first pixel: back.bmp, drawn by line 14. The pointer
    // leaves the view on its way to the panel, which clears; its menu names the pixel.
    s.PointTo(5, 6);
    QApplication::processEvents();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.View(), &leave);
    QMenu menu;
    ASSERT_TRUE(panel->FillMenu(menu));
    EXPECT_EQ(Texts(menu),
              (QStringList{QString::fromUtf8(u8"back.bmp · line 14"), "Open in image editor",
                           "Show in folder", "Copy location"}));
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    ActionNamed(menu, "Open in image editor")->trigger();
    EXPECT_EQ(desktop.opened, std::vector<QString>{Path(s.files.Skin() / "back.bmp")});
    ActionNamed(menu, "Copy location")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Path(s.files.Program() / "setting.txt") + ":14");
    // Another load: the menu is about no pixel until the pointer describes one.
    s.ActionOf("R1")->trigger();
    QMenu reloaded;
    EXPECT_FALSE(panel->FillMenu(reloaded));
    // The img folder's files lie beside the program.
    EXPECT_EQ(
        LocateFile(s.form->Session().CurrentLoad(), s.form->Session().Current().Layout.FileList, 4),
        (FileLocation{s.files.Program() / "img" / "logo.bmp", false}));
}
