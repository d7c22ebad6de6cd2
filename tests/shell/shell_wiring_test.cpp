// The Qt shell only turns Qt events into the core's handlers and shows the core's state; these
// tests check that wiring with the real windows on the offscreen platform.
#include "present/tool_texts.h"
#include "shell_fixture.h"
#include "support/archive_writer.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

// Checks both directions of the wiring: the core's menus come out as Qt actions, and a click on an
// action travels back to the core. The item looked at afterwards is read from the form and from
// the QAction, so a shell that only toggled its own check mark would fail.
TEST(ShellWiring, MenusMirrorTheCoreAndForwardClicks) {
    Shell s;
    QMenuBar* bar = s.window->findChild<QMenuBar*>();
    // A fatal assertion, because the pointer is dereferenced on the following lines; the same
    // holds for the other ASSERT_NE checks on actions and groups.
    ASSERT_NE(bar, nullptr);
    // The viewer's six menus, then the tools for skin authors.
    ASSERT_EQ(bar->actions().size(), 7);
    EXPECT_EQ(bar->actions()[0]->text(), QString::fromUtf8(u8"ファイル(&F)"));
    EXPECT_EQ(bar->actions()[5]->text(), QString::fromUtf8(u8"セット(&S)"));
    EXPECT_EQ(bar->actions()[6]->text(), QString::fromUtf8(u8"ツール(&T)"));
    EXPECT_FALSE(bar->actions()[3]->isEnabled()); // Reload, before a skin is loaded
    QAction* check = s.Action(QString::fromUtf8(u8"ファイルチェック(&C)"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->shortcut(), QKeySequence("Ctrl+C"));
    check->trigger();
    // First the core's item, then the QAction that mirrors it: the trigger has to arrive in the
    // form, and the form's new state has to come back to the menu.
    EXPECT_TRUE(s.form->Item("N256C1").Checked());
    EXPECT_TRUE(check->isChecked());
}

// Builds a language file whose texts carry their own index, so that an action found by its text
// also tells which entry of the file it stands for. With that the test can pin down where each
// exclusive group starts and ends.
TEST(ShellWiring, RadioItemsFormOneExclusiveGroupPerMenu) {
    std::string language;
    for (const char* name : {"English", "Deutsch"}) {
        // Each language is a "#" line with its name, followed by 51 numbered texts, here English0
        // to English50 and then Deutsch0 to Deutsch50.
        language += std::string("#") + name + "\r\n";
        for (int i = 0; i < 51; ++i) {
            language += name + std::to_string(i) + "\r\n";
        }
    }
    Shell s(language);
    const QString sets[] = {"English15", "English16", "English17", "English25"};
    QActionGroup* setGroup = s.Action(sets[0])->actionGroup();
    ASSERT_NE(setGroup, nullptr);
    EXPECT_TRUE(setGroup->isExclusive());
    for (const QString& text : sets) {
        EXPECT_EQ(s.Action(text)->actionGroup(), setGroup) << text.toStdString();
    }
    // The sets run from text 15 to text 25, and 25 - 15 + 1 = 11. English14 just before them must
    // stay out, or choosing a set would clash with a plain command.
    EXPECT_EQ(setGroup->actions().size(), 11);
    // Save is a plain item of the same menu.
    EXPECT_EQ(s.Action("English14")->actionGroup(), nullptr);

    QActionGroup* languageGroup = s.Action("English")->actionGroup();
    ASSERT_NE(languageGroup, nullptr);
    EXPECT_TRUE(languageGroup->isExclusive());
    // Two separate groups are needed: in a shared exclusive group, choosing a language would take
    // the check mark away from the current set.
    EXPECT_NE(languageGroup, setGroup);
    EXPECT_EQ(s.Action("Deutsch")->actionGroup(), languageGroup);
    EXPECT_EQ(languageGroup->actions().size(), 2);
    // The check-box items of the Options menu stay check boxes.
    EXPECT_EQ(s.Action("English7")->actionGroup(), nullptr);
    EXPECT_TRUE(s.Action("English")->isChecked());

    s.Action("Deutsch")->trigger();
    // The names in the language menu do not change with the language, so both actions can still be
    // looked up as "English" and "Deutsch" after the switch.
    EXPECT_EQ(s.form->LanguageName(), "Deutsch");
    EXPECT_EQ(languageGroup->checkedAction(), s.Action("Deutsch"));
    EXPECT_FALSE(s.Action("English")->isChecked());
}

TEST(ShellWiring, TheWindowKeepsItsSize) {
    Shell s;
    // Equal minimum and maximum sizes are how Qt fixes a window's size; the view inside is then
    // checked against its full 848 x 564 pixels.
    EXPECT_EQ(s.window->minimumSize(), s.window->maximumSize());
    EXPECT_EQ(s.View()->ImageSize(), QSize(848, 564));
}

// Plays a whole drag and drop of a zip by sending the two events straight to the window, then lets
// the event loop run so that the load takes place. The make command serves as the witness for the
// menu state: disabled before the load, enabled after it.
TEST(ShellWiring, ADroppedPackageLoadsAndTheToolsMenuHoldsThePackageCommands) {
    Shell s;
    QAction* open = s.ActionOf("OpenPackage");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+Shift+O"));
    QAction* make = s.ActionOf("MakePackage");
    ASSERT_NE(make, nullptr);
    EXPECT_FALSE(make->isEnabled());
    // The skin's files are stored under Skins/Blue/ inside the archive, not at its root, so the
    // load has to find the skin folder within the package. The title still names the package,
    // Blue.zip, and not that inner folder.
    const auto zip =
        WriteArchive(s.files.dir / "Blue.zip", FolderEntries(s.files.Skin(), "Skins/Blue/"));
    // Qt's drag events only point to the mime data and do not own it, so the test keeps it alive
    // across both events and deletes it itself.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(zip.string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.window.get(), &drop);
    // Deleted before the event loop runs: the load is still to come, so it must work from what the
    // drop handler took out of the mime data, not from the object.
    delete mime;
    QApplication::processEvents();
    ASSERT_TRUE(s.form->Session().Shown().Loaded);
    EXPECT_EQ(s.window->windowTitle(), "Blue.zip - Test Layout");
    EXPECT_TRUE(make->isEnabled());
}

// The same drop with a plain folder, followed by a drag with the mouse. It also pins the timing of
// the load: nothing may be loaded while the drop event is still being handled.
TEST(ShellWiring, ADroppedFolderLoadsAndMouseEventsReachTheView) {
    Shell s;
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(s.files.Skin().string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.window.get(), &drop);
    delete mime;
    // The load runs once the drop has finished.
    EXPECT_FALSE(s.form->Session().Shown().Loaded);
    QApplication::processEvents();
    ASSERT_TRUE(s.form->Session().Shown().Loaded);
    EXPECT_EQ(s.window->windowTitle(), "Blue - Test Layout");
    EXPECT_TRUE(s.Action(QString::fromUtf8(u8"再読込(&R)"))->isEnabled());
    // The Show menu holds one item per window.
    EXPECT_NE(s.Action("Main"), nullptr);
    EXPECT_NE(s.Action("Other"), nullptr);

    // Drag Main (at 5,6) by 100 pixels.
    QTest::mousePress(s.View(), Qt::LeftButton, {}, QPoint(20, 14));
    // The move and the release end 100 pixels right of and below the press at 20,14, and the
    // window must shift by that difference, not jump to the pointer.
    QTest::mouseMove(s.View(), QPoint(120, 114));
    QTest::mouseRelease(s.View(), Qt::LeftButton, {}, QPoint(120, 114));
    // Main starts at 5,6, so the drag ends at 5 + 100 = 105 and 6 + 100 = 106.
    EXPECT_EQ(s.form->Session().Shown().Layout.Windows[0].Left, 105);
    EXPECT_EQ(s.form->Session().Shown().Layout.Windows[0].Top, 106);
}

// Opens the magnifier through its menu action and closes it through the window itself. Both the
// core's object and the Qt window are asked at the start, because the two keep separate notions of
// being visible.
TEST(ShellWiring, TheMagnifierWindowFollowsTheCore) {
    Shell s;
    // Calls the core's drop handler directly, without Qt events, so the skin is there at once and
    // no event loop has to run first. Many tests below load this way.
    s.form->WMDropFiles({s.files.Skin().string()});
    s.Action(QString::fromUtf8(u8"スーン（・∀・）(&Z)"))->trigger();
    EXPECT_TRUE(s.zoom->Visible());
    EXPECT_TRUE(s.zoomWindow->isVisible());
    QApplication::processEvents();
    // Its picture has the size of the area below its menu.
    EXPECT_FALSE(s.zoom->Picture.isNull());
    EXPECT_EQ(s.zoom->Picture.size(), s.zoomWindow->findChild<ImageWidget*>()->ImageSize());
    // Closing goes the opposite way from the menu click: Qt's close event has to reach the core,
    // or its Visible() would stay true with no window on the screen.
    s.zoomWindow->close();
    EXPECT_FALSE(s.zoom->Visible());
    EXPECT_TRUE(std::filesystem::exists(s.files.Program() / "kelvane.ini"));
}

// Only local files count as a drop. The refusal has to come at the drag-enter event already, since
// that is where Qt learns whether the window takes the data.
TEST(ShellWiring, LinksFromABrowserAreNoDrop) {
    Shell s;
    QMimeData mime;
    mime.setUrls({QUrl("https://example.org/skin")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST(ShellWiring, ThePointerOverTheProgramNameStillReachesTheView) {
    Shell s;
    // The name label lies over the view at 745,552; the pointer there belongs to the view.
    QWidget* client = s.View()->parentWidget();
    // childAt names the widget that would get the pointer. The point 800,558 lies within the name
    // label's area, which starts at 745,552, and the answer must still be the view.
    EXPECT_EQ(client->childAt(QPoint(800, 558)), s.View());
    // The skin-name label is a label of its own.
    EXPECT_NE(client->childAt(QPoint(800, 540)), s.View());
}

namespace {

// The report table's columns.
enum { kFile, kLine, kKind, kDetails };

// The row of the table that shows this kind of finding, named in either language, or -1.
int RowOfKind(QTableWidget* table, FindingKind kind) {
    // Compares the shown text with the kind's name in both languages, so the lookup goes on
    // working after a language switch. Rows are searched from the top in the current sort order,
    // and the first match wins; callers assert that the result is not -1 before they rely on it.
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString shown = table->item(r, kKind)->text();
        if (shown == FindingKindIn(kind, ToolLanguage::English) ||
            shown == FindingKindIn(kind, ToolLanguage::Japanese)) {
            return r;
        }
    }
    return -1;
}

// The texts of one column, top to bottom.
std::vector<std::string> Column(QTableWidget* table, int column) {
    // Reads the cells by row number as the table stands now, so the result reflects the current
    // sort order. The sorting tests depend on that.
    std::vector<std::string> texts;
    for (int r = 0; r < table->rowCount(); ++r) {
        texts.push_back(table->item(r, column)->text().toStdString());
    }
    return texts;
}

} // namespace

// Opens the report before any skin is loaded, so that each later text proves the window follows
// the loads by itself. It then passes through a load with findings, a reload with fewer, and the
// closing of the window.
TEST(ShellWiring, TheReportWindowShowsTheFindingsAndFollowsEveryLoad) {
    Shell s(ShippedLanguages());
    QAction* item = s.ActionOf("Report1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+E"));
    item->trigger();
    ASSERT_TRUE(s.report->isVisible());
    // The main window has to stay usable while the report is open, since the person drags windows
    // and reloads with it showing.
    EXPECT_FALSE(s.report->isModal());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(s.report->Summary()->text(), "No skin loaded");

    // Two findings of different kinds: a bitmap that the description names but the folder lacks,
    // and a file that does not belong in a skin. Only the first has a line in setting.txt, so the
    // litter's line cell stays empty.
    std::filesystem::remove(s.files.Skin() / "back.bmp");
    s.files.dir.Write("skins/Blue/Thumbs.db", "x");
    s.form->WMDropFiles({s.files.Skin().string()});
    QTableWidget* table = s.report->Table();
    EXPECT_EQ(s.report->Summary()->text(), "2 problems in 2 files");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, kFile)->text(), "back.bmp");
    EXPECT_EQ(table->item(0, kLine)->text(), "3");
    EXPECT_EQ(table->item(0, kKind)->text(), "missing");
    EXPECT_EQ(table->item(1, kFile)->text(), "Thumbs.db");
    EXPECT_EQ(table->item(1, kLine)->text(), "");
    EXPECT_EQ(table->item(1, kKind)->text(), "litter");
    EXPECT_TRUE(table->isSortingEnabled());
    table->sortItems(kKind, Qt::AscendingOrder);
    // Ascending order puts "litter" before "missing", which swaps the two rows checked above.
    EXPECT_EQ(table->item(0, kKind)->text(), "litter");

    // A reload after the author fixed the file.
    WriteBmp(s.files.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kRed), Depth(24));
    s.ActionOf("R1")->trigger();
    // The litter is still there, so one finding remains. The summary must also change to the
    // singular for both the problem and the file.
    EXPECT_EQ(s.report->Summary()->text(), "1 problem in 1 file");
    EXPECT_EQ(table->rowCount(), 1);

    // Closing the window takes the check mark away.
    s.report->close();
    // Closing by the window's own button bypasses the menu, so the core's item and the QAction
    // both have to be told.
    EXPECT_FALSE(s.form->Item("Report1").Checked());
    EXPECT_FALSE(item->isChecked());
}

// Keeps two pictures apart: the session's view, which holds the skin's pixels only, and what the
// widgets paint, where the outline lies on top. The test selects a finding, compares both
// pictures, then moves the window and hides the report.
TEST(ShellWiring, ASelectedFindingIsOutlinedOverTheViewNotInIt) {
    Shell s;
    // The button (at 7,8 in the view) has two pixels that turn transparent.
    QImage button = ProgramFixture::Solid(6, 4, kBlue);
    button.setPixel(0, 0, 0xFFFA01FC);
    button.setPixel(5, 3, 0xFFFA01FC);
    WriteBmp(s.files.Skin() / "btn.bmp", button, Depth(24));
    s.form->WMDropFiles({s.files.Skin().string()});
    // A deep copy, so that the comparison further down would notice anything painted into the
    // session's picture.
    const QImage view = s.form->Session().View().copy();
    s.ActionOf("Report1")->trigger();
    QTableWidget* table = s.report->Table();
    const int row = RowOfKind(table, FindingKind::BecomesKey);
    ASSERT_NE(row, -1);
    table->selectRow(row);

    ReportOverlay* overlay = s.report->Overlay();
    // Rectangles are left, top, right, bottom with the far edges excluded: 7 + 6 = 13 and 8 + 4 =
    // 12. The two marks are the button's pixels 0,0 and 5,3 moved by 7,8, which gives 7,8 and
    // 12,11.
    EXPECT_EQ(overlay->Outlines(), (std::vector<Rect>{{7, 8, 13, 12}}));
    EXPECT_EQ(overlay->Marks(), (std::vector<Point>{{7, 8}, {12, 11}}));
    // The view's pixels are the skin's alone; the outline shows only on the screen.
    EXPECT_EQ(s.form->Session().View(), view);
    QApplication::processEvents();
    const QImage shown = s.window->Client()->grab().toImage();
    // One pixel up and left of the button's corner at 7,8. The outline runs around the rectangle,
    // so it does not cover the pixels it points out; ToClient turns view coordinates into those of
    // the grabbed picture.
    const QPoint corner = s.window->ToClient(6, 7, 1, 1).topLeft();
    // The mask removes the alpha byte so that plain RGB values can be compared. Either of the
    // outline's two colours is accepted, as the test does not fix which one falls on this pixel.
    const QRgb drawn = shown.pixel(corner) & 0xFFFFFF;
    EXPECT_TRUE(drawn == 0x000000 || drawn == 0xFFFF00) << std::hex << drawn;
    // The same spot in the view's own picture still has the red of the back.
    EXPECT_EQ(PixelAt(view, 6, 7), kRed);

    // The outline follows its window when it is dragged away.
    QTest::mousePress(s.View(), Qt::LeftButton, {}, QPoint(20, 14));
    QTest::mouseMove(s.View(), QPoint(120, 114));
    QTest::mouseRelease(s.View(), Qt::LeftButton, {}, QPoint(120, 114));
    // The overlay is moved without selecting the row again: 7 + 100 = 107, 8 + 100 = 108, and
    // likewise for the far edges.
    EXPECT_EQ(overlay->Outlines(), (std::vector<Rect>{{107, 108, 113, 112}}));

    // Hiding the window clears the overlay.
    s.ActionOf("Report1")->trigger();
    EXPECT_FALSE(s.report->isVisible());
    EXPECT_TRUE(overlay->Outlines().empty());
}

namespace {

// The fixture's skin with a missing back, the button a pixel too wide and litter, in a
// description whose button line is line 12, so that lines sort as numbers.
void LoadSkinWithFindings(Shell& s) {
    // Yields five findings: the missing back.bmp, btn.bmp with 7 pixels of width instead of 6, and
    // three litter files. Callers get the report open and active, with those rows in it.
    std::string layout = kFixtureLayout;
    // A replace of length 0 only inserts. The added lines push the button's line down to 12 while
    // the back stays on 3, which gives one line number of two digits and one of a single digit.
    layout.replace(layout.find("btn,6,4"), 0, "//\r\n//\r\n//\r\n//\r\n//\r\n//\r\n//\r\n//\r\n");
    s.files.dir.Write("program/setting.txt", layout);
    std::filesystem::remove(s.files.Skin() / "back.bmp");
    WriteBmp(s.files.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(24));
    s.files.dir.Write("skins/Blue/Thumbs.db", "x");
    s.files.dir.Write("skins/Blue/desktop.ini", "x");
    s.files.dir.Write("skins/Blue/.DS_Store", "x");
    s.form->WMDropFiles({s.files.Skin().string()});
    s.ActionOf("Report1")->trigger();
    // Key presses sent by QTest reach shortcuts by way of the active window, so the report must be
    // the active one before the shortcut test starts.
    QApplication::setActiveWindow(s.report.get());
}

} // namespace

// The report and the main menu both use Ctrl+C, so the test checks two things for each key: the
// report does its own work, and the main window's command of the same key does not run.
TEST(ReportWindow, ShortcutsWorkInItAndNoneOfTheMainWindowsFires) {
    Shell s(ShippedLanguages());
    LoadSkinWithFindings(s);
    QTableWidget* table = s.report->Table();
    ASSERT_EQ(table->rowCount(), 5);
    ASSERT_EQ(QApplication::activeWindow(), s.report.get());
    table->setFocus();
    table->selectRow(0);
    // Emptied first, so that text left over from before cannot pass for a copy.
    QApplication::clipboard()->clear();

    // Ctrl+C copies the selected rows with a header line; the file check stays off.
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(s.form->Item("N256C1").Checked());
    EXPECT_EQ(QApplication::clipboard()->text(),
              "File\tLine\tKind\tDetails\n"
              "back.bmp\t3\tmissing\tno such file in the folder\n");
    // Ctrl+A selects every row; the set stays, and so does every other shortcut of the menus.
    QTest::keyClick(table, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_F2);
    // Ctrl+E is the menu's shortcut for the report itself; if it fired here, the report would
    // hide, which the visibility check below would show.
    QTest::keyClick(table, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(s.form->Item("N4").Checked());
    EXPECT_TRUE(s.report->isVisible());
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 5);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // The copied text ends with a line break, which would give an empty last part. Without it
    // there are one header line and five rows, six lines in all.
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2], "btn.bmp\t12\tsize\t7 x 4 pixels; setting.txt expects 6 x 4");
    EXPECT_FALSE(s.form->Item("N256C1").Checked());

    // The main window's shortcuts still work there.
    QApplication::setActiveWindow(s.window.get());
    ASSERT_EQ(QApplication::activeWindow(), s.window.get());
    // The counterpart to the checks above: the same key does switch the file check on from the
    // main window, so its staying off before was due to the active window and not to a dead
    // shortcut.
    QTest::keyClick(s.window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(s.form->Item("N256C1").Checked());
}

TEST(ReportWindow, ColumnsShowWholeTextsAsTooltipsAndSortAsAuthorsExpect) {
    Shell s(ShippedLanguages());
    LoadSkinWithFindings(s);
    QTableWidget* table = s.report->Table();
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = kFile; c <= kDetails; ++c) {
            EXPECT_EQ(table->item(r, c)->toolTip(), table->item(r, c)->text()) << r << "," << c;
        }
    }
    // File names sort without regard to case. By character codes the capital T of Thumbs.db would
    // come before the small b of back.bmp; here it comes last.
    table->sortItems(kFile, Qt::AscendingOrder);
    EXPECT_EQ(Column(table, kFile), (std::vector<std::string>{".DS_Store", "back.bmp", "btn.bmp",
                                                              "desktop.ini", "Thumbs.db"}));
    table->sortItems(kLine, Qt::DescendingOrder);
    // Sorted as text, "3" would stand above "12" in descending order. The expected order shows a
    // comparison by number, with the rows that have no line at the end.
    EXPECT_EQ(Column(table, kLine), (std::vector<std::string>{"12", "3", "", "", ""}));
}

TEST(ReportWindow, AMissingFilesRowOutlinesWhereItWouldDrawInAStyleOfItsOwn) {
    Shell s(ShippedLanguages());
    LoadSkinWithFindings(s);
    QTableWidget* table = s.report->Table();
    ReportOverlay* overlay = s.report->Overlay();
    table->selectRow(RowOfKind(table, FindingKind::Missing));
    // Main stands at 5,6; the back would fill it from 0,0 at 20 x 10.
    EXPECT_TRUE(overlay->Outlines().empty());
    // 5 + 20 = 25 and 6 + 10 = 16. The size has to come from the description, because there is no
    // file to measure.
    EXPECT_EQ(overlay->AbsentOutlines(), (std::vector<Rect>{{5, 6, 25, 16}}));
    QApplication::processEvents();
    const QImage shown = s.window->Client()->grab().toImage();
    const QRgb corner = shown.pixel(s.window->ToClient(4, 5, 1, 1).topLeft()) & 0xFFFFFF;
    // White or red here, against black or yellow for a file that exists, so the two styles share
    // no colour.
    EXPECT_TRUE(corner == 0xFFFFFF || corner == 0xFF0000) << std::hex << corner;

    // With the button's row too, both styles show at once.
    table->selectionModel()->select(table->model()->index(RowOfKind(table, FindingKind::Size), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The right edge is 7 + 7 = 14, from the real width of the bitmap and not from the 6 pixels
    // that setting.txt expects. Adding the row to the selection without clearing it keeps the
    // back's outline beside it.
    EXPECT_EQ(overlay->Outlines(), (std::vector<Rect>{{7, 8, 14, 12}}));
    EXPECT_EQ(overlay->AbsentOutlines(), (std::vector<Rect>{{5, 6, 25, 16}}));
}

// Switches the language with the report open and no load in between, then loads a skin while
// Japanese is chosen. Title, summary and headers all have to be rewritten in place, and "no skin"
// must stay distinct from "no problems".
TEST(ReportWindow, ItsTextsFollowTheChosenLanguage) {
    Shell s(ShippedLanguages());
    s.ActionOf("Report1")->trigger();
    QTableWidget* table = s.report->Table();
    EXPECT_EQ(s.report->windowTitle(), "Hand-out report");
    EXPECT_EQ(s.report->Summary()->text(), "No skin loaded");
    EXPECT_EQ(table->horizontalHeaderItem(kLine)->text(), "Line");
    s.Action("Japanese")->trigger();
    EXPECT_EQ(s.report->windowTitle(), QString::fromUtf8(u8"配布前レポート"));
    EXPECT_EQ(s.report->Summary()->text(), QString::fromUtf8(u8"スキンが読み込まれていません"));
    EXPECT_EQ(table->horizontalHeaderItem(kDetails)->text(), QString::fromUtf8(u8"詳細"));
    s.form->WMDropFiles({s.files.Skin().string()});
    EXPECT_EQ(s.report->Summary()->text(), QString::fromUtf8(u8"問題はありません"));
    s.Action("English")->trigger();
    EXPECT_EQ(s.report->Summary()->text(), "No problems");
}

TEST(ReportWindow, TheDetailsColumnFollowsTheChosenLanguage) {
    Shell s(ShippedLanguages());
    std::filesystem::remove(s.files.Skin() / "back.bmp");
    s.ActionOf("Report1")->trigger();
    s.form->WMDropFiles({s.files.Skin().string()});
    QTableWidget* table = s.report->Table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, kDetails)->text(), "no such file in the folder");
    s.Action("Japanese")->trigger();
    ASSERT_EQ(table->rowCount(), 1);
    // The cell is fetched again after each switch instead of being held, so the check does not
    // depend on whether the table keeps its items or makes new ones.
    EXPECT_EQ(table->item(0, kDetails)->text(),
              QString::fromUtf8(u8"フォルダにこのファイルがありません"));
    s.Action("English")->trigger();
    EXPECT_EQ(table->item(0, kDetails)->text(), "no such file in the folder");
}

TEST(ReportWindow, TheKindColumnAndACopiedRowFollowTheChosenLanguage) {
    Shell s(ShippedLanguages());
    LoadSkinWithFindings(s);
    QTableWidget* table = s.report->Table();
    const std::vector<std::pair<const char*, const char8_t*>> kinds = {
        {"missing", u8"ファイルなし"}, {"size", u8"大きさ"}, {"litter", u8"不要なファイル"}};
    // Takes the kind column as it stands at the moment of the call, so that the lists before and
    // after a switch can be compared row by row.
    auto shown = [table] {
        QStringList column;
        for (int r = 0; r < table->rowCount(); ++r) {
            column << table->item(r, kKind)->text();
        }
        return column;
    };
    const QStringList english = shown();
    s.Action("Japanese")->trigger();
    const QStringList japanese = shown();
    ASSERT_EQ(japanese.size(), english.size());
    for (const auto& [name, words] : kinds) {
        ASSERT_TRUE(english.contains(name)) << name;
        // Uses the row found in the English list for the Japanese one, which also demands that a
        // language switch leaves the row order alone.
        EXPECT_EQ(japanese[english.indexOf(name)], QString::fromUtf8(words)) << name;
    }
    // What the clipboard gets is what the table shows.
    table->selectRow(english.indexOf("missing"));
    // The tabs on both sides make sure the words fill the whole cell of the copied row, not just a
    // part of another column.
    EXPECT_TRUE(s.report->SelectedText().contains(QString::fromUtf8(u8"\tファイルなし\t")))
        << s.report->SelectedText().toStdString();
    s.Action("English")->trigger();
    EXPECT_EQ(shown(), english);
}

TEST(ReportWindow, AFileThatIsNoBitmapIsToldWhyInTheChosenLanguage) {
    Shell s(ShippedLanguages());
    s.files.dir.Write("skins/Blue/back.bmp", "a text file saved under a bitmap's name");
    s.ActionOf("Report1")->trigger();
    s.form->WMDropFiles({s.files.Skin().string()});
    QTableWidget* table = s.report->Table();
    const int row = RowOfKind(table, FindingKind::Unreadable);
    ASSERT_NE(row, -1);
    // The details give the reason for the failure as well as the failure itself, and the Japanese
    // text below has to translate both parts.
    EXPECT_EQ(table->item(row, kDetails)->text(),
              "cannot be read: not a BMP file (it does not start with \"BM\")");
    s.Action("Japanese")->trigger();
    EXPECT_EQ(table->item(row, kDetails)->text(),
              QString::fromUtf8(u8"読み込めません: BMP ファイルではありません（先頭が「BM」では"
                                u8"ありません）"));
}

// Follows the report through failed attempts by two routes, a broken description and an unreadable
// package, and then through a good load. The error row must sit on top of the last good findings,
// be replaced by a newer error, and go away with the next commit.
TEST(ReportWindow, AStoppedAttemptShowsItsErrorAboveTheLastGoodLoad) {
    Shell s(ShippedLanguages());
    s.ActionOf("Report1")->trigger();
    s.form->WMDropFiles({s.files.Skin().string()});
    QTableWidget* table = s.report->Table();
    ASSERT_EQ(s.report->Summary()->text(), "No problems");
    ASSERT_EQ(table->rowCount(), 0);

    // setting.txt breaks at line 18 while live reload follows it.
    std::string layout = kFixtureLayout;
    // The "zz" stands where the fixture's own element lines have a number. The line is appended at
    // the end, after 17 good ones, hence the 18 in the error row.
    layout += "btn,1,2,zz,NONFILE,NONFILE,\r\n";
    s.files.dir.Write("program/setting.txt", layout);
    // The result tests true when the attempt stopped and false when the load was committed, as the
    // last reload of this test shows.
    ASSERT_TRUE(s.form->Session().ReloadQuietly(true));
    EXPECT_EQ(s.report->Summary()->text(),
              "The last load stopped (first row). Below it, the last good load: No problems");
    // The last good load had no findings, so the error is the only row.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, kFile)->text(), "setting.txt");
    EXPECT_EQ(table->item(0, kLine)->text(), "18");
    EXPECT_EQ(table->item(0, kKind)->text(), "layout");
    s.Action("Japanese")->trigger();
    EXPECT_TRUE(s.report->Summary()->text().startsWith(
        QString::fromUtf8(u8"最後の読み込みが止まりました")));
    s.Action("English")->trigger();

    // A package that cannot be read: its row names it.
    const std::filesystem::path cut = s.files.dir.Write("skins/cut.7z", "7z cut short");
    ASSERT_TRUE(s.form->Session().ReadPackageFirst(SkinPlace::Package(cut)));
    // Still a single row: the package's error takes the place of the one from setting.txt.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, kFile)->text(), "cut.7z");
    EXPECT_EQ(table->item(0, kKind)->text(), "layout");

    // Mended: the next load that commits shows its own findings alone.
    s.files.dir.Write("program/setting.txt", kFixtureLayout);
    EXPECT_FALSE(s.form->Session().ReloadQuietly(true));
    EXPECT_EQ(s.report->Summary()->text(), "No problems");
    EXPECT_EQ(table->rowCount(), 0);
}

TEST(StatusLines, TheWindowIsTheViewAloneWithTheToolsOffAndNoStatusResizesIt) {
    Shell s;
    // Live reload is on from the start, so this click switches it off and leaves the window
    // without status rows.
    s.form->Item("LiveReload").Click();
    QApplication::processEvents();
    // The menu's and the status rows' heights depend on the style and font, so they are measured
    // and not written down as numbers.
    const int menu = s.window->findChild<QMenuBar*>()->height();
    EXPECT_FALSE(s.ReloadStatus()->isVisible());
    EXPECT_FALSE(s.PixelStatus()->isVisible());
    EXPECT_EQ(s.window->size(), QSize(848, menu + 564));

    // Each tool on has its row, empty or not.
    s.ActionOf("LiveReload")->trigger();
    QApplication::processEvents();
    const QSize withReload = s.window->size();
    EXPECT_EQ(withReload, QSize(848, menu + 564 + s.ReloadStatus()->height()));
    s.ActionOf("PixelInfo")->trigger();
    QApplication::processEvents();
    const QSize withBoth = s.window->size();
    EXPECT_EQ(withBoth.height(), withReload.height() + s.PixelStatus()->height());

    s.form->WMDropFiles({s.files.Skin().string()});
    // Moving the skin folder away makes the live reload fail, which is the way to get text into
    // its status row; pointing into Main then fills the other one.
    std::filesystem::rename(s.files.Skin(), s.files.dir / "away");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.ReloadStatus()->Line().isEmpty(); }, 5000));
    s.PointTo(7, 7);
    QApplication::processEvents();
    EXPECT_FALSE(s.PixelStatus()->Line().isEmpty());
    // With both rows filled the window has the size it had with both empty, so a message coming or
    // going does not shift the view.
    EXPECT_EQ(s.window->size(), withBoth);
}
