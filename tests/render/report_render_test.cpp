// kelvane-render --report: every finding at once, for people and for scripts.
#include "../app/program_fixture.h"
#include "support/run_command.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The report's arguments go first, as a script would write them.
CommandRun Report(std::vector<std::string> args) {
    // `args` is a copy, so the caller's list stays as it was and can serve for another run.
    args.insert(args.begin(), "--report");
    return RunRender(args);
}

// Paths start from KELVANE_SOURCE_DIR, so they do not depend on the directory the tests are
// started in.
std::string Source(const std::string& relative) {
    return std::string(KELVANE_SOURCE_DIR) + "/" + relative;
}

} // namespace

// These are the four faults that --check asks about one by one, in the same order, but here no
// --check and no --answer is needed. The status is 1 as soon as there is a finding.
TEST(RenderReport, TheFaultySkinListsExactlyItsFaults) {
    const CommandRun run =
        Report({"--program-dir", Source("data/program"), "--skin", Source("skins/demo-faulty")});
    EXPECT_EQ(run.status, 1);
    // The whole text is compared, so a fifth finding fails the test as surely as a lost one. A
    // bitmap's heading gives the setting.txt line that lists it; Thumbs.db is in no list and has
    // no line.
    EXPECT_EQ(run.out,
              "slot.bmp (setting.txt line 86)\n"
              "  size: 36 x 40 pixels; setting.txt expects 40 x 40\n"
              "btn_use_hover.bmp (setting.txt line 88)\n"
              "  depth: 16 bits per pixel; a skin file has 8 (256 colours) or 24 (16M colours)\n"
              "basic_interface/menu_map_down.bmp (setting.txt line 115)\n"
              "  missing: no such file in the folder\n"
              "Thumbs.db\n"
              "  litter: left by a file manager or zip tool; delete it before you hand the skin "
              "out\n"
              "4 problems in 4 files\n");
}

// The JSON tells the same four findings with fields of their own instead of sentences: sizes as
// width and height, the depth as a number, and null where there is no line. It is compared as
// text, so the order of the keys and the layout of the lines are fixed too.
TEST(RenderReport, JsonOfTheFaultySkin) {
    const std::string skin = Source("skins/demo-faulty");
    const std::string program = Source("data/program");
    const CommandRun run =
        Report({"--program-dir", program, "--skin", skin, "--format", "json", "--near", "20"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "{\n"
              "  \"skin\": \"" +
                  skin +
                  "\",\n"
                  "  \"program\": \"" +
                  program +
                  "\",\n"
                  "  \"summary\": \"4 problems in 4 files\",\n"
                  "  \"findings\": [\n"
                  "    {\"kind\": \"size\", \"file\": \"slot.bmp\", \"line\": 86, \"expected\": "
                  "{\"width\": 40, \"height\": 40}, \"found\": {\"width\": 36, \"height\": 40}},\n"
                  "    {\"kind\": \"depth\", \"file\": \"btn_use_hover.bmp\", \"line\": 88, "
                  "\"bits_per_pixel\": 16},\n"
                  "    {\"kind\": \"missing\", \"file\": \"basic_interface/menu_map_down.bmp\", "
                  "\"line\": 115},\n"
                  "    {\"kind\": \"litter\", \"file\": \"Thumbs.db\", \"line\": null}\n"
                  "  ]\n"
                  "}\n");
}

TEST(RenderReport, TheDemoSkinHasNoProblemAndTheViewIsStillWritten) {
    TempDir dir;
    const auto png = dir / "view.png";
    const CommandRun run = Report({"--program-dir", Source("data/program"), "--skin",
                                   Source("skins/demo"), "--out", png.string()});
    // Status 0 goes with "No problems", so a script can rely on the status without reading the
    // text. The --out option still writes the full view next to the report.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No problems\n");
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).size(), QSize(848, 564));
}

TEST(RenderReport, AsksNothingAndPrintsOnlyTheReport) {
    ProgramFixture f;
    // The stored switch would ask about the 16-bit button.
    f.dir.Write("program/kelvane.ini", "[Main]\r\nCheck=1\r\n");
    // The size is the 6 x 4 that setting.txt gives, so the depth is the one thing wrong with this
    // button.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kBlue), Depth(16));
    // The img folder belongs to the program and not to the skin. A file missing there is reported
    // too, with its own kind and the line of setting.txt that lists it.
    std::filesystem::remove(f.Program() / "img" / "logo.bmp");
    const CommandRun run = Report(
        {"--program-dir", f.Program().string(), "--skin", f.Skin().string(), "--format", "json"});
    EXPECT_EQ(run.status, 1);
    // With Check=1 stored, a plain run would ask. A question mixed into the output would also
    // break it as JSON.
    EXPECT_EQ(run.out.find("question"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{\"kind\": \"depth\", \"file\": \"btn.bmp\", \"line\": 4, "
                           "\"bits_per_pixel\": 16}"),
              std::string::npos)
        << run.out;
    // The message has two lines. In the JSON its line break is written as a backslash and an n,
    // which is why the backslash is doubled here.
    EXPECT_NE(run.out.find("{\"kind\": \"img\", \"file\": \"img/logo.bmp\", \"line\": 9, "
                           "\"message\": \"imgディレクトリのファイルが開けない\\nlogo\", "
                           "\"reason\": \"no such file\"}"),
              std::string::npos)
        << run.out;
}

TEST(RenderReport, ALoadThatStopsIsAFinding) {
    std::string layout = kFixtureLayout;
    layout += "-D\r\n";
    ProgramFixture f(layout);
    const CommandRun run =
        Report({"--program-dir", f.Program().string(), "--skin", f.Skin().string()});
    // A load that stops early still gives a whole report: heading, finding and summary, with "1
    // problem in 1 file" in the singular.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "setting.txt (setting.txt line 18)\n"
                       "  layout: setting.txtｴﾗｰ / 18行目 / -D (unknown section)\n"
                       "1 problem in 1 file\n");
    // Without setting.txt the load stops at once.
    std::filesystem::remove(f.Program() / "setting.txt");
    const CommandRun none = Report(
        {"--program-dir", f.Program().string(), "--skin", f.Skin().string(), "--format", "json"});
    EXPECT_EQ(none.status, 1);
    // With no setting.txt there is no line to point at and no further reason, so file, line and
    // reason are null and the message alone carries the path.
    EXPECT_NE(none.out.find("{\"kind\": \"layout\", \"file\": null, \"line\": null, "
                            "\"message\": \"cannot open " +
                            (f.Program() / "setting.txt").string() + "\", \"reason\": null}"),
              std::string::npos)
        << none.out;
}

TEST(RenderReport, ADrawingErrorThatStopsTheLoadIsAFinding) {
    // The two added lines are 18 and 19. The second has 12 as its fourth field, the drawing mode,
    // and the highest mode is 11. Unlike an unknown section, this error is about how a piece is
    // drawn, and it must be reported with its line all the same.
    ProgramFixture f(std::string(kFixtureLayout) + "*Main\r\nNONFILE,0,0,12,0,NONFILE,1,1,\r\n");
    const CommandRun run = Report(
        {"--program-dir", f.Program().string(), "--skin", f.Skin().string(), "--format", "json"});
    EXPECT_EQ(run.status, 1);
    // The finding has no file in the JSON, yet the summary counts it as one file.
    EXPECT_NE(run.out.find("\"summary\": \"1 problem in 1 file\""), std::string::npos) << run.out;
    // The text ends before the message, whose wording is not fixed by this test; the reason is
    // checked on its own below.
    EXPECT_NE(run.out.find("{\"kind\": \"layout\", \"file\": null, \"line\": 19, "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"reason\": \"drawing mode 12 is beyond 11\"}"), std::string::npos)
        << run.out;
}

TEST(RenderReport, BadUsageExitsWithTwo) {
    const std::string skin = Source("skins/demo");
    // The cases are an unknown format, three values --near refuses, and a report without a skin.
    // With -1 and 256 refused, the number has to lie from 0 to 255.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--skin", skin, "--format", "xml"},
          {"--skin", skin, "--near", "-1"},
          {"--skin", skin, "--near", "many"},
          {"--skin", skin, "--near", "256"},
          {"--format", "json"}}) {
        // The last argument names the case in a failure, since the bad value stands there. For the
        // report without a skin it is "json".
        EXPECT_EQ(Report(args).status, 2) << args[args.size() - 1];
    }
}

TEST(RenderReport, HostileNamesStayOnTheirLinesAndKeepTheirBytes) {
    // The four extra bitmaps are in no list of setting.txt, so each one is there to be reported
    // under its difficult name.
    ProgramFixture f;
    const QImage spare = ProgramFixture::Solid(2, 2, kRed);
    // A name that would split the report's lines and colour the terminal, two names that read
    // "あ" (Shift-JIS and UTF-8 bytes), and one that is no text at all.
    WriteBmp(f.Skin() / "evil\n\x1b[31mred\t.bmp", spare);
    WriteBmp(f.Skin() / "\x82\xa0.bmp", spare);
    WriteBmp(f.Skin() / "\xe3\x81\x82.bmp", spare);
    WriteBmp(f.Skin() / "bad\xff\xfe.bmp", spare);
    const std::vector<std::string> where = {"--program-dir", f.Program().string(), "--skin",
                                            f.Skin().string()};

    const CommandRun text = Report(where);
    EXPECT_EQ(text.status, 1);
    // Neither a raw escape nor a raw tab may reach the text report. In a file name the tab is
    // written out as \t, although it stays a tab in a quoted line of setting.txt.
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.out.find('\t'), std::string::npos);
    // The leading line break shows that the name begins its own line, and the text after it that
    // the name did not spill onto another.
    EXPECT_NE(text.out.find("\nevil\\n\\x1B[31mred\\t.bmp\n  unused:"), std::string::npos)
        << text.out;
    // This one finding for the pair that reads alike comes on top of those for the unused files,
    // which is how four files make five problems.
    EXPECT_NE(text.out.find("  same-name: its bytes differ from those of another name that "
                            "reads あ.bmp"),
              std::string::npos)
        << text.out;
    // The two names differ in their bytes and not in the case of their letters, so they must not
    // be taken for that other kind of fault.
    EXPECT_EQ(text.out.find("case-duplicate"), std::string::npos) << text.out;
    // Counted by their bytes: four files, not three.
    EXPECT_NE(text.out.find("\n5 problems in 4 files\n"), std::string::npos) << text.out;

    std::vector<std::string> json = where;
    json.insert(json.end(), {"--format", "json"});
    const CommandRun run = Report(json);
    // The digits are the name's own bytes: 82a0 for the Shift-JIS character and 2e626d70 for
    // ".bmp". They let a script find the file, which the text あ.bmp alone would not.
    EXPECT_NE(run.out.find(R"({"kind": "unused", "file": "あ.bmp", "file_bytes": "82a02e626d70", )"
                           R"("line": null, "list": "A"})"),
              std::string::npos)
        << run.out;
    // The UTF-8 name gives its bytes back by itself, so it has no file_bytes. This tells the two
    // entries apart.
    EXPECT_NE(run.out.find(R"({"kind": "unused", "file": "あ.bmp", "line": null, "list": "A"})"),
              std::string::npos)
        << run.out;
    // These are the letters b, a, d, the bytes ff and fe, and ".bmp". The readable name is not
    // checked, as such bytes have no proper text.
    EXPECT_NE(run.out.find(R"("file_bytes": "626164fffe2e626d70")"), std::string::npos) << run.out;
}

// Names whose characters would reorder the line on the terminal, end it without a control, or
// hide between the letters (U+202E, U+2028, U+200B, U+FEFF in UTF-8) are written out.
TEST(RenderReport, BidirectionalAndInvisibleCharactersOfANameAreWrittenOut) {
    ProgramFixture f;
    const QImage spare = ProgramFixture::Solid(2, 2, kRed);
    // In these names each escape is followed by another escape, a full stop or a letter that is no
    // hexadecimal digit. In C++ a \x escape takes in the digits after it, so a name going on with
    // "b" or "e" would change the byte.
    WriteBmp(f.Skin() / "right\xe2\x80\xaepmb.exe.bmp", spare);
    WriteBmp(f.Skin() / "two\xe2\x80\xa8lines.bmp", spare);
    WriteBmp(f.Skin() / "zero\xe2\x80\x8bwidth\xef\xbb\xbf.bmp", spare);
    const CommandRun run =
        Report({"--program-dir", f.Program().string(), "--skin", f.Skin().string()});
    EXPECT_EQ(run.status, 1);
    // The first text has no leading line break, so it also matches at the very start of the
    // output.
    for (const char* written :
         {"right\\u202Epmb.exe.bmp\n  unused:", "\ntwo\\u2028lines.bmp\n  unused:",
          "\nzero\\u200Bwidth\\uFEFF.bmp\n  unused:"}) {
        EXPECT_NE(run.out.find(written), std::string::npos) << written << "\n" << run.out;
    }
    // Written out is not enough: the raw UTF-8 bytes of the four characters must be gone from the
    // whole output.
    for (const char* raw : {"\xe2\x80\xae", "\xe2\x80\xa8", "\xe2\x80\x8b", "\xef\xbb\xbf"}) {
        EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
    }
}

TEST(RenderReport, AControlCharacterInTheSkinFolderStaysOnTheCaptionLine) {
    ProgramFixture f;
    // ESC ] 0 ; text BEL is the sequence that sets a terminal's window title. The caption shows
    // the folder's name, so the name would reach the terminal that way.
    const std::filesystem::path hostile = f.dir / "skins" / "Blue\x1b]0;title\x07";
    // After the rename f.Skin() names a folder that is gone, so the run below is given the new
    // path.
    std::filesystem::rename(f.Skin(), hostile);
    const CommandRun run =
        RunRender({"--program-dir", f.Program().string(), "--skin", hostile.string()});
    // An odd folder name is no fault of the skin, and the load succeeds.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("caption: Blue\\x1B]0;title\\x07 - Test Layout\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}
