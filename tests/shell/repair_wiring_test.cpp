// The report window's Repair into... button: the copy written where the save dialog says, the
// skin left as it was, and the comparison of the copy with it when the author wants one.
#include "io/package.h"
#include "shell_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Clicks `answer` in the message box once one is up; a dialog still up after `tries` looks is
// closed, so that the test fails instead of waiting.
void AnswerBox(QMessageBox::StandardButton answer, bool& done, int tries = 200) {
    QTimer::singleShot(0, [answer, &done, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box) {
            box->button(answer)->click();
            done = true;
        } else if (tries > 0) {
            AnswerBox(answer, done, tries - 1);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
}

// Answers the save dialog with `out`, then the message box that follows with `answer`; `done`
// once both were answered.
void Answer(const std::filesystem::path& out, QMessageBox::StandardButton answer, bool& done) {
    QTimer::singleShot(0, [out, answer, &done] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile(QString::fromStdString(out.string()));
        static_cast<QDialog*>(dialog)->accept();
        AnswerBox(answer, done);
    });
}

} // namespace

TEST(RepairWiring, TheReportWindowsButtonWritesTheCopyAndComparesWithIt) {
    Shell s(ShippedLanguages());
    QAction* report = s.ActionOf("Report1");
    report->trigger();
    QPushButton* button = s.report->RepairButton();
    EXPECT_EQ(button->text(), "Repair &into...");
    EXPECT_FALSE(button->isEnabled());

    WriteBmp(s.files.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kRed), Depth(16));
    s.files.dir.Write("skins/Blue/" + Sjis(u8"説明.txt"), "painted here");
    const std::string original = ReadAll(s.files.Skin() / "back.bmp");
    s.form->WMDropFiles({s.files.Skin().string()});
    ASSERT_EQ(s.report->Table()->rowCount(), 1);
    ASSERT_TRUE(button->isEnabled());

    const std::filesystem::path out = s.files.dir / "Blue-repaired";
    bool done = false;
    Answer(out, QMessageBox::Yes, done);
    button->click();
    ASSERT_TRUE(done);
    EXPECT_EQ(ReadAll(s.files.Skin() / "back.bmp"), original);
    EXPECT_TRUE(std::filesystem::exists(out / "back.bmp"));
    ASSERT_TRUE(s.form->Session().Comparing());
    EXPECT_EQ(s.form->Session().OtherName(), "Blue-repaired");
    EXPECT_EQ(s.form->Session().OtherLoad().files.front().bitsPerPixel, 24);

    // A zip, and no comparison this time.
    s.form->Session().EndComparison();
    done = false;
    Answer(s.files.dir / "Blue-repaired.zip", QMessageBox::No, done);
    button->click();
    ASSERT_TRUE(done);
    EXPECT_TRUE(std::filesystem::is_regular_file(s.files.dir / "Blue-repaired.zip"));
    EXPECT_FALSE(s.form->Session().Comparing());
    // Named as the viewer's hand-out package names its files: in Shift-JIS, not flagged UTF-8.
    const auto zip = Package::Open(s.files.dir / "Blue-repaired.zip");
    ASSERT_FALSE(zip->Entries().empty());
    EXPECT_EQ(zip->Entries().back().name, Sjis(u8"説明.txt"));
    EXPECT_FALSE(zip->Entries().back().unicode);
}
