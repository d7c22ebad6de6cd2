// kelvane-render run as a separate program, as scripts and skin authors run it.
#include "../app/program_fixture.h"
#include "base/bitmap.h"
#include "support/image_compare.h"
#include "support/run_command.h"

#include <QImage>
#include <gtest/gtest.h>

// With no --skin the caption is the layout's own name alone. The tests that load f.Skin() get
// "Blue - " in front of it, taken from the skin's folder. The whole output is compared, so a stray
// question or message would fail here too.
TEST(Render, PrintsTheCaptionWithoutASkin) {
    ProgramFixture f;
    const CommandRun run = RunRender({"--program-dir", f.Program().string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "caption: Test Layout\n");
}

// Status 2 is kept for a command line that cannot be used, apart from 1 for a load that went
// wrong, so a script can tell the two. The cases are two bad values, an unknown option and an
// option without its value. The first list spells out its type because the loop takes its element
// type from there; the plain braces after it convert to that type.
TEST(Render, BadUsageExitsWithTwo) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--set", "10"},
                                                 {"--answer", "maybe"},
                                                 {"--bogus"},
                                                 {"--skin"}}) {
        EXPECT_EQ(RunRender(args).status, 2) << args[0];
    }
}

TEST(Render, PrintsQuestionsWithTheirAnswersAndWritesTheView) {
    ProgramFixture f;
    // One bitmap carries two faults: it is 7 pixels wide where setting.txt gives 6, and it has 16
    // bits per pixel. That shows the order of the questions for a single file, depth before size.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(16));
    f.dir.Write("skins/Blue/Thumbs.db", "x");
    const auto png = f.dir / "view.png";
    // --check turns the questions on and --answer yes replies to each of them, so the load runs on
    // to the end and no person is needed.
    const CommandRun run =
        RunRender({"--program-dir", f.Program().string(), "--skin", f.Skin().string(), "--check",
                   "--answer", "yes", "--set", "fried", "--out", png.string()});
    // Questions answered with yes do not make the run fail. The same kind of fault under --report
    // gives status 1.
    EXPECT_EQ(run.status, 0) << run.out;
    // The Thumbs.db question comes after those about the bitmaps. Its third line holds only the
    // indent, where the other questions name a file or a size.
    EXPECT_EQ(run.out, "question:\n"
                       "  色が16M色か256色ではありません！\n"
                       "  btn\n"
                       "  チェックを続けますか？\n"
                       "answer: yes\n"
                       "question:\n"
                       "  画像サイズが違います！\n"
                       "  btn\n"
                       "   W=6dot H=4dot\n"
                       "  チェックを続けますか？\n"
                       "answer: yes\n"
                       "question:\n"
                       "  Thumbs.dbが有りますよ！\n"
                       "  配布する前に消しましょう\n"
                       "  \n"
                       "  チェックを続けますか？\n"
                       "answer: yes\n"
                       "caption: Blue - Test Layout\n");
    const QImage view(QString::fromStdString(png.string()));
    // This must stop the test on failure, because the pixel check below reads fixed positions of
    // the view.
    ASSERT_EQ(view.size(), QSize(848, 564));
    // The second preset shows only Other, a grey palette fill at 0,0.
    EXPECT_TRUE(PixelsAre(view, 9, 0, 2, 1, {kGrey, kFuchsia}));
}

TEST(Render, AnErrorThatStopsTheLoadExitsWithOne) {
    std::string layout = kFixtureLayout;
    layout += "-D\r\n";
    ProgramFixture f(layout);
    const CommandRun run =
        RunRender({"--program-dir", f.Program().string(), "--skin", f.Skin().string()});
    // The error is printed as a message with its reason, not as a question, and gives status 1.
    // The caption still follows, so the output ends as that of a good load does.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "message:\n  setting.txtｴﾗｰ\n  18行目\n  -D\nreason:\n  unknown section\n"
                       "caption: Blue - Test Layout\n");
}

// A line of setting.txt in a message is shown as the file holds it, as the viewer's message box
// shows it: its tab stays a tab, while a control that would drive the terminal is written out.
TEST(Render, ALayoutErrorShowsItsLineWithItsTabs) {
    std::string layout = kFixtureLayout;
    // The escape sequence ESC [ 2 J clears a terminal. It must come out as the four characters
    // \x1B followed by [2J, while the tab before it passes unchanged.
    layout += "-D\tx\x1b[2J\r\n";
    ProgramFixture f(layout);
    const std::vector<std::string> where = {"--program-dir", f.Program().string(), "--skin",
                                            f.Skin().string()};
    const CommandRun run = RunRender(where);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "message:\n  setting.txtｴﾗｰ\n  18行目\n  -D\tx\\x1B[2J\nreason:\n"
                       "  unknown section\ncaption: Blue - Test Layout\n");

    // The same folders are loaded again with --report in front, so both ways of telling the error
    // are held to one rule for tabs and controls.
    std::vector<std::string> report = where;
    report.insert(report.begin(), "--report");
    const CommandRun found = RunRender(report);
    EXPECT_EQ(found.status, 1);
    // The report puts the lines of the message on one line with " / " between them and adds the
    // reason in brackets.
    EXPECT_EQ(found.out, "setting.txt (setting.txt line 18)\n"
                         "  layout: setting.txtｴﾗｰ / 18行目 / -D\tx\\x1B[2J (unknown section)\n"
                         "1 problem in 1 file\n");
}

// The shipped demo: the program's own data and skins, drawn as a person first sees them.
namespace {

std::string Source(const std::string& relative) {
    return std::string(KELVANE_SOURCE_DIR) + "/" + relative;
}

// Gives the view as an image in memory, so it outlives the file. A second call with the same `dir`
// writes over view.png. The status is checked with EXPECT because gtest's ASSERT macros need a
// function that returns void.
QImage RenderDemo(const TempDir& dir, const std::vector<std::string>& extra) {
    const auto png = dir / "view.png";
    std::vector<std::string> args = {"--program-dir", Source("data/program"),
                                     "--skin",        Source("skins/demo"),
                                     "--out",         png.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const CommandRun run = RunRender(args);
    EXPECT_EQ(run.status, 0) << run.out;
    return QImage(QString::fromStdString(png.string()));
}

} // namespace

TEST(RenderDemo, BothPresetsMatchTheirGoldenImages) {
    for (const char* set : {"usual", "fried"}) {
        TempDir dir;
        // --no-optional is given outright, so the comparison does not rest on a stored or default
        // setting.
        const QImage view = RenderDemo(dir, {"--set", set, "--no-optional"});
        const QImage golden(
            QString::fromStdString(Source("tests/data/golden/demo-") + set + ".png"));
        EXPECT_TRUE(SameImage(view, golden)) << set;
    }
}

// The PNG records the resolution of the screen the view is drawn for, 96 dpi on the offscreen
// platform, although the program makes its application only when it needs one.
TEST(RenderDemo, ThePngRecordsTheScreenResolution) {
    for (const char* optional : {"--no-optional", "--optional"}) {
        TempDir dir;
        const QImage view = RenderDemo(dir, {optional});
        // 96 dots per inch are 96 / 0.0254 = 3779.5 dots per metre, which rounds to 3780. The
        // value must be the same with and without the optional texts and images.
        EXPECT_EQ(view.dotsPerMeterX(), 3780) << optional;
        EXPECT_EQ(view.dotsPerMeterY(), 3780) << optional;
    }
}

TEST(RenderDemo, TheOptionalSwitchAddsTextsAndImages) {
    TempDir dir;
    const QImage plain = RenderDemo(dir, {"--no-optional"});
    const QImage full = RenderDemo(dir, {"--optional"});
    // The loops take their limits from `full` and read both images, so the sizes must agree first.
    ASSERT_EQ(plain.size(), full.size());
    int changed = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            // The comparison gives 0 or 1, so `changed` counts the pixels that differ.
            changed += PixelAt(plain, x, y) != PixelAt(full, x, y);
        }
    }
    // Texts in every shown window: far more than a few stray pixels.
    EXPECT_GT(changed, 2000);
}

TEST(RenderDemo, TheFaultySkinAsksEveryQuestionInLoadingOrder) {
    const CommandRun run =
        RunRender({"--program-dir", Source("data/program"), "--skin", Source("skins/demo-faulty"),
                   "--check", "--answer", "yes", "--language", "Japanese"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "question:\n"
                       "  画像サイズが違います！\n"
                       "  slot\n"
                       "   W=40dot H=40dot\n"
                       "  チェックを続けますか？\n"
                       "answer: yes\n"
                       "question:\n"
                       "  色が16M色か256色ではありません！\n"
                       "  btn_use_hover\n"
                       "  チェックを続けますか？\n"
                       "answer: yes\n"
                       "question:\n"
                       "  ファイルが開けません！\n"
                       "  menu_map_down\n"
                       "  チェックを続けますか？\n"
                       "answer: yes\n"
                       "question:\n"
                       "  Thumbs.dbが有りますよ！\n"
                       "  配布する前に消しましょう\n"
                       "  \n"
                       "  チェックを続けますか？\n"
                       "answer: yes\n"
                       "caption: demo-faulty - Kelvane demo layout\n");
}

TEST(Render, BackgroundLanguageAndCheckOptions) {
    ProgramFixture f;
    f.dir.Write("program/kelvane.ini", "[Main]\r\nCheck=1\r\n");
    // Without something to ask about, the run with --no-check would print the same caption and
    // prove nothing.
    f.dir.Write("skins/Blue/Thumbs.db", "x");
    const std::string program = f.Program().string();
    const std::string skin = f.Skin().string();
    // --no-check stands for unticking File check: the stored switch does not ask.
    EXPECT_EQ(RunRender({"--program-dir", program, "--skin", skin, "--no-check"}).out,
              "caption: Blue - Test Layout\n");
    // A language the program does not know is bad usage, so it gives 2 and not 1.
    EXPECT_EQ(RunRender({"--program-dir", program, "--language", "Klingon"}).status, 2);
    const auto bad = f.dir.Write("bad.jpg", "not a picture");
    const CommandRun badRun = RunRender(
        {"--program-dir", program, "--skin", skin, "--no-check", "--background", bad.string()});
    EXPECT_EQ(badRun.status, 1);
    // Only the presence of a message is checked; its wording is left open.
    EXPECT_NE(badRun.out.find("message:\n"), std::string::npos) << badRun.out;
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const auto good = f.dir / "good.jpg";
    // A Qt that cannot write JPEG stops the test here, so the run below is not blamed for a
    // picture that was not made.
    ASSERT_TRUE(picture.save(QString::fromStdString(good.string()), "JPEG"));
    EXPECT_EQ(RunRender({"--program-dir", program, "--skin", skin, "--no-check", "--background",
                         good.string()})
                  .status,
              0);
}
