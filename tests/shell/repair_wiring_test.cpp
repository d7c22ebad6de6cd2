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

// Clicks `answer` in the message box once one is up, keeping its text in `said`; a dialog still
// up after `tries` looks is closed, so that the test fails instead of waiting.
void AnswerBox(QMessageBox::StandardButton answer, bool& done, QString* said = nullptr,
               int tries = 200) {
    QTimer::singleShot(0, [answer, &done, said, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box) {
            if (said) {
                *said = box->text();
            }
            box->button(answer)->click();
            done = true;
        } else if (tries > 0) {
            AnswerBox(answer, done, said, tries - 1);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
}

// Answers the save dialog with `out`, then the message box that follows with `answer`; `done`
// once both were answered, with the box's text in `said`.
void Answer(const std::filesystem::path& out, QMessageBox::StandardButton answer, bool& done,
            QString* said = nullptr) {
    QTimer::singleShot(0, [out, answer, &done, said] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile(QString::fromStdString(out.string()));
        static_cast<QDialog*>(dialog)->accept();
        AnswerBox(answer, done, said);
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

TEST(RepairWiring, WhatWasRepairedAndWhyNothingWasWrittenAreInTheChosenLanguage) {
    // "OUT" stands for the copy's path, "N" for how many files it holds, "FILE" for a file that
    // is there.
    struct Case {
        const char* language;
        const char8_t* done;
        const char8_t* refused;
    };
    const Case cases[] = {
        {"English",
         u8"converted back.bmp: 16 bits to 24 bits, every pixel kept\n"
         u8"left-out Thumbs.db: litter; not in the copy\n"
         u8"2 repairs, N files written to OUT\n\nCompare the repaired copy with the skin?",
         u8"Cannot write the repaired copy: FILE is not a folder: nothing was written"},
        {"Japanese",
         u8"変換 back.bmp: 16 ビットを 24 ビットに、すべてのピクセルはそのまま\n"
         u8"除外 Thumbs.db: ファイルマネージャーか zip "
         u8"ツールが残したものです。複製には入れていません\n"
         u8"2 件を修復、N 個のファイルを OUT "
         u8"に書き込みました\n\n修復した複製をスキンと比較しますか?",
         u8"修復した複製を作成できません: FILE はフォルダではありません。何も書き込んでいません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Shell s(ShippedLanguages());
        s.Action(c.language)->trigger();
        WriteBmp(s.files.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kRed), Depth(16));
        s.files.dir.Write("skins/Blue/Thumbs.db", "litter");
        s.ActionOf("Report1")->trigger();
        s.form->WMDropFiles({s.files.Skin().string()});
        QPushButton* button = s.report->RepairButton();
        ASSERT_TRUE(button->isEnabled());

        const std::filesystem::path out = s.files.dir / "Blue-repaired";
        bool done = false;
        QString said;
        Answer(out, QMessageBox::No, done, &said);
        button->click();
        ASSERT_TRUE(done);
        size_t written = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
            written += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(said, QString::fromUtf8(c.done)
                            .replace("N", QString::number(written))
                            .replace("OUT", QString::fromStdString(out.string())));

        // A file of that name is no folder to write the copy into: refused, and said why.
        const std::filesystem::path file = s.files.dir.Write("Blue-file", "x");
        done = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Replacing it was asked and granted.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(QString::fromStdString(file.string()));
            static_cast<QDialog*>(dialog)->accept();
            AnswerBox(QMessageBox::Ok, done, &said);
        });
        button->click();
        ASSERT_TRUE(done);
        EXPECT_EQ(said, QString::fromUtf8(c.refused).replace(
                            "FILE", QString::fromStdString(file.string())));
        EXPECT_EQ(ReadAll(file), "x");
    }
}
