// Tools > Export picture: the view as kelvane-render --out writes it, through the save dialog of
// the real windows, never with what the shell draws over the view.
#include "io/output_file.h"
#include "shell_fixture.h"
#include "support/image_compare.h"
#include "support/run_command.h"

#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::filesystem::path Source(const std::string& relative) {
    return std::filesystem::path(KELVANE_SOURCE_DIR) / relative;
}

// The shipped program data and demo skin, with a settings file of their own.
struct Demo {
    // Members are destroyed in reverse order: the magnifier form first, then the main form whose
    // view it was given, then the host both refer to, and the folder last. Keep the order when
    // adding members.
    TempDir dir;
    HeadlessHost host;
    std::unique_ptr<TKelvaneForm> form;
    std::unique_ptr<TZoomForm> zoom;

    std::filesystem::path Program() const { return dir / "program"; }

    explicit Demo(bool optional) {
        App();
        std::filesystem::copy(Source("data/program"), Program(),
                              std::filesystem::copy_options::recursive);
        form = std::make_unique<TKelvaneForm>(host, Program(), Program() / "kelvane.ini");
        zoom = std::make_unique<TZoomForm>(host, form->SettingsFile(), form->Session().View());
        form->ZoomForm = zoom.get();
        form->SetOptionalShown(optional);
        host.folders.push_back(Source("skins/demo").string());
        form->Item("Open1").Click();
    }
};

} // namespace

TEST(ExportPicture, WritesTheSameFileAsKelvaneRenderOut) {
    for (const bool optional : {false, true}) {
        SCOPED_TRACE(optional ? "optional images and texts" : "without them");
        Demo demo(optional);
        ASSERT_TRUE(demo.form->Session().Shown().Loaded);
        const std::filesystem::path exported = demo.dir / "exported.png";
        demo.host.saveFiles.push_back(exported.string());
        demo.form->Item("ExportPicture").Click();
        EXPECT_TRUE(demo.host.events.empty());
        // Named after the skin, beside its folder.
        EXPECT_EQ(demo.host.saveFileSuggestions,
                  std::vector<std::string>{(Source("skins") / "demo.png").string()});

        const std::filesystem::path rendered = demo.dir / "rendered.png";
        const CommandRun run = RunRender(
            {"--program-dir", demo.Program().string(), "--skin", Source("skins/demo").string(),
             optional ? "--optional" : "--no-optional", "--out", rendered.string()});
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string bytes = ReadAll(exported);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == ReadAll(rendered));
        const QImage picture(QString::fromStdString(exported.string()));
        EXPECT_TRUE(SameImage(picture, demo.form->Session().View()));
        EXPECT_EQ(picture.dotsPerMeterX(), kViewPictureDotsPerMeter);
    }
}

TEST(ExportPicture, AHoverLookLeftLitIsNotExported) {
    Demo demo(false);
    ASSERT_TRUE(demo.form->Session().Shown().Loaded);
    const QImage normal = demo.form->Session().View().copy();
    // The pointer goes over the view until it lights a look, then leaves it lit: it jumped
    // outside the window, which resets nothing.
    bool lit = false;
    for (int y = 0; y < normal.height() && !lit; y += 3) {
        for (int x = 0; x < normal.width() && !lit; x += 3) {
            demo.form->ImageBackMouseMove(false, x, y);
            lit = demo.form->Session().View() != normal;
        }
    }
    ASSERT_TRUE(lit) << "the demo skin has a hover look";
    const std::filesystem::path exported = demo.dir / "exported.png";
    demo.host.saveFiles.push_back(exported.string());
    demo.form->Item("ExportPicture").Click();
    EXPECT_TRUE(demo.host.events.empty());
    const std::filesystem::path rendered = demo.dir / "rendered.png";
    const CommandRun run =
        RunRender({"--program-dir", demo.Program().string(), "--skin",
                   Source("skins/demo").string(), "--no-optional", "--out", rendered.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(SameImage(QImage(QString::fromStdString(exported.string())),
                          QImage(QString::fromStdString(rendered.string()))));
    // The view keeps its look: only the picture is drawn anew.
    EXPECT_NE(demo.form->Session().View(), normal);
}

// Opening a FIFO for writing normally blocks until someone opens it for reading. Nobody does here,
// so an export that simply opened the path would hang the test instead of failing it.
TEST(ExportPicture, APlaceThatCannotTakeTheFileIsToldAndWaitsForNoReader) {
    Demo demo(false);
    const std::filesystem::path fifo = demo.dir / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path nowhere = demo.dir / "no such folder" / "view.png";
    // One answer for each of the three clicks below. The last, nullopt, is a dialog closed without
    // a choice, which is why three clicks bring only two errors.
    demo.host.saveFiles = {fifo.string(), nowhere.string(), std::nullopt};
    for (int i = 0; i < 3; ++i) {
        demo.form->Item("ExportPicture").Click();
    }
    ASSERT_EQ(demo.host.events.size(), 2u);
    EXPECT_EQ(demo.host.events[0].kind, HeadlessHost::Event::Kind::Error);
    EXPECT_EQ(demo.host.events[0].text,
              QString("Cannot write %1: it is not a regular file").arg(fifo.c_str()));
    // Only the start of the message is compared, so the reason given after the path is left open.
    EXPECT_TRUE(demo.host.events[1].text.startsWith("Cannot write " + QString(nowhere.c_str())))
        << demo.host.events[1].text.toStdString();
    // A failed export must not create the folder it was pointed at.
    EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));
    // The next dialog starts in the folder last chosen.
    EXPECT_EQ(demo.host.saveFileSuggestions.back(), (nowhere.parent_path() / "demo.png").string());
}

TEST(ExportPicture, InTheViewerTheDialogNamesTheFileAndTheOutlinesStayOut) {
    Shell s(ShippedLanguages());
    QAction* item = s.ActionOf("ExportPicture");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+Shift+E"));
    EXPECT_FALSE(item->isEnabled());
    std::filesystem::remove(s.files.Skin() / "back.bmp");
    s.form->WMDropFiles({s.files.Skin().string()});
    EXPECT_TRUE(item->isEnabled());
    // A missing file's row selected: its outline shows over the view.
    s.ActionOf("Report1")->trigger();
    s.report->Table()->selectRow(0);
    ASSERT_FALSE(s.report->Overlay()->AbsentOutlines().empty());

    // The name typed without its ending gets ".png".
    const std::filesystem::path typed = s.files.dir / "picture";
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile(QString::fromStdString(typed.string()));
        static_cast<QDialog*>(dialog)->accept();
        answered = true;
    });
    item->trigger();
    ASSERT_TRUE(answered);
    const QImage picture(QString::fromStdString(typed.string() + ".png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(SameImage(picture, s.form->Session().View()));
    // Where the outline lies over the view, the picture holds the skin's own pixel.
    EXPECT_EQ(PixelAt(picture, 4, 5), PixelAt(s.form->Session().View(), 4, 5));
}
