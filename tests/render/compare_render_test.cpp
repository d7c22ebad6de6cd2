// kelvane-render --compare and --sheet, run as scripts and skin authors run them.
#include "../app/program_fixture.h"
#include "app/program_start.h"
#include "authoring/compare_picture.h"
#include "compose/compositor.h"
#include "compose/draw_mode.h"
#include "session/session.h"
#include "support/image_compare.h"
#include "support/run_command.h"

#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

using nlohmann::json;

// Builds a path from the source folder that the build passes in as KELVANE_SOURCE_DIR, so the
// result does not depend on the folder the tests are started from.
std::string Source(const std::string& relative) {
    return std::string(KELVANE_SOURCE_DIR) + "/" + relative;
}

// The fixture's skin as the newer version and a copy of it, made before the test changes
// either, as the older one.
struct TwoVersions : ProgramFixture {
    // The base class is constructed first, so the skin is already on disk when it is copied.
    // Whatever a test changes later in one folder leaves the other as it was.
    TwoVersions() {
        std::filesystem::copy(Skin(), Old(), std::filesystem::copy_options::recursive);
    }

    std::filesystem::path Old() const { return dir / "skins" / "Old"; }

    // Runs the program with Skin() as the newer version and Old() as the one to compare with.
    // Extra arguments go to the end, which lets a caller add options such as --format without
    // repeating the paths.
    CommandRun Compare(std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"--program-dir", Program().string(), "--skin",
                                         Skin().string(), "--compare",        Old().string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunRender(args);
    }
};

// Changes one pixel of a bitmap on disk by reading, editing and writing it whole. The bits should
// be the depth the file already has; another value would make the comparison report a change of
// depth beside the pixel.
void SetPixel(const std::filesystem::path& bmp, int x, int y, uint32_t pixel, int bits) {
    QImage image(QString::fromStdString(bmp.string()));
    ASSERT_FALSE(image.isNull()) << bmp;
    // On an image with a palette, setPixel takes an index and not a colour, so the picture is
    // brought to 32 bits first. The depth in the file is decided again by WriteBmp.
    image = image.convertToFormat(QImage::Format_RGB32);
    // The colours passed in may lack the alpha byte, so it is set to opaque here.
    image.setPixel(x, y, 0xFF000000u | pixel);
    WriteBmp(bmp, image, Depth(bits));
}

// Checks a value against the schema of the comparison's JSON in the README; says what breaks it.
class SchemaCheck {
public:
    // Filled as the check goes along, with the place of each thing found wrong. An empty list
    // means that the value fits, and a failing test prints all the places at once.
    std::vector<std::string> problems;

    void Comparison(const json& j) {
        Keys(j, "", {"new", "old", "program", "summary", "files", "windows", "view"});
        for (const char* k : {"new", "old", "program", "summary"}) {
            Expect(j[k].is_string(), k);
        }
        Expect(j["files"].is_array(), "files");
        for (const json& f : j["files"]) {
            File(f);
        }
        Expect(j["windows"].is_array(), "windows");
        for (const json& w : j["windows"]) {
            Window(w);
        }
        Pixels(j["view"], "view");
    }

private:
    void Expect(bool ok, const std::string& what) {
        if (!ok) {
            problems.push_back(what);
        }
    }
    // The object has exactly these keys, in this order.
    void Keys(const json& j, const std::string& where, const std::vector<std::string>& keys) {
        std::vector<std::string> found;
        // A value that is no object leaves the list empty, so it is reported as having the wrong
        // keys.
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                found.push_back(it.key());
            }
        }
        // json hands out the keys of an object in sorted order, so the expected ones are sorted
        // too before the two lists are compared. Callers can then list them in whatever order
        // reads best.
        std::vector<std::string> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        Expect(found == sorted, where + " keys");
    }
    void Size(const json& j, const std::string& where) {
        Keys(j, where, {"width", "height"});
        Expect(j["width"].is_number_integer() && j["height"].is_number_integer(), where);
    }
    // Ties the two members together: a count of 0 goes with a null box, and another count needs a
    // box with four integers.
    void Pixels(const json& j, const std::string& where) {
        Keys(j, where, {"count", "box"});
        Expect(j["count"].is_number_integer(), where + ".count");
        const json& box = j["box"];
        if (j["count"] == 0) {
            Expect(box.is_null(), where + ".box");
            return;
        }
        Keys(box, where + ".box", {"x", "y", "width", "height"});
        for (const char* k : {"x", "y", "width", "height"}) {
            Expect(box[k].is_number_integer(), where + ".box." + k);
        }
    }
    // For a pair of values, one per version. Null in place of the pair means that there is nothing
    // to tell, as for the depth of back.bmp when just a pixel differs; otherwise both sides must
    // be there, and each is passed to the callback with its place.
    template <class F> void OldNew(const json& j, const std::string& where, F&& each) {
        if (j.is_null()) {
            return;
        }
        Keys(j, where, {"old", "new"});
        each(j["old"], where + ".old");
        each(j["new"], where + ".new");
    }
    void File(const json& f) {
        // A missing change reads as an empty string, which the next line reports as a problem
        // instead of stopping the check.
        const std::string change = f.value("change", "");
        Expect(change == "changed" || change == "added" || change == "removed", "file change");
        std::vector<std::string> keys = {"change", "file", "line", "windows"};
        // Files that were added or removed have just the four keys above, as there is no second
        // version to compare them with. A changed file has four more, and these must be present
        // even when their value is null.
        if (change == "changed") {
            keys.insert(keys.end(), {"pixels", "bits_per_pixel", "size", "unreadable"});
        }
        Keys(f, "file", keys);
        Expect(f["file"].is_string(), "file.file");
        // Null is allowed, as a file need not have a line in setting.txt to its name.
        Expect(f["line"].is_null() || f["line"].is_number_integer(), "file.line");
        Expect(f["windows"].is_array(), "file.windows");
        for (const json& w : f["windows"]) {
            Expect(w.is_string(), "file.windows[]");
        }
        if (change != "changed") {
            return;
        }
        if (!f["pixels"].is_null()) {
            Pixels(f["pixels"], "file.pixels");
        }
        OldNew(f["bits_per_pixel"], "file.bits_per_pixel",
               [&](const json& b, const std::string& w) { Expect(b.is_number_integer(), w); });
        OldNew(f["size"], "file.size", [&](const json& s, const std::string& w) { Size(s, w); });
        // Null stands at two levels here. The whole member is null when both versions could be
        // read; inside the pair, null marks the version that could be read and a string gives the
        // reason for the other.
        OldNew(f["unreadable"], "file.unreadable", [&](const json& r, const std::string& w) {
            Expect(r.is_null() || r.is_string(), w);
        });
    }
    void Window(const json& w) {
        Keys(w, "window", {"change", "window", "size", "pixels"});
        const std::string change = w.value("change", "");
        Expect(change == "changed" || change == "added" || change == "removed", "window change");
        Expect(w["window"].is_string(), "window.window");
        Keys(w["size"], "window.size", {"old", "new"});
        for (const char* k : {"old", "new"}) {
            const json& s = w["size"][k];
            if (s.is_null()) {
                // A size may be missing on one side only: the old one for an added window, the new
                // one for a removed window. A changed window must have both.
                Expect((change == "added" && std::string(k) == "old") ||
                           (change == "removed" && std::string(k) == "new"),
                       std::string("window.size.") + k);
            } else {
                Size(s, std::string("window.size.") + k);
            }
        }
        Pixels(w["pixels"], "window.pixels");
    }
};

} // namespace

TEST(RenderCompare, ExitsAsDiffDoes) {
    // The two skins start out identical, which gives the run with status 0; the pixel set
    // afterwards turns the same command into one with status 1.
    TwoVersions f;
    {
        const CommandRun same = f.Compare();
        EXPECT_EQ(same.status, 0);
        EXPECT_EQ(same.out, "No changes\n");
    }
    SetPixel(f.Skin() / "back.bmp", 0, 0, kBlue, 24);
    EXPECT_EQ(f.Compare().status, 1);
    // The output format must not influence the status, so a script can rely on it in either.
    EXPECT_EQ(f.Compare({"--format", "json"}).status, 1);

    // Bad usage.
    const std::string program = f.Program().string();
    const std::string skin = f.Skin().string();
    const std::string old = f.Old().string();
    // Status 2 is kept for trouble, apart from 1 for a difference. The list has a missing --skin,
    // options that do not go with --compare, an unknown format, a plain text file as the older
    // version and --compare without a value. The type is spelled out in the first entry because it
    // cannot be deduced from nested braces.
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"--program-dir", program, "--compare", old},
             {"--program-dir", program, "--skin", skin, "--compare", old, "--report"},
             {"--program-dir", program, "--skin", skin, "--compare", old, "--probe", "1,1"},
             {"--program-dir", program, "--skin", skin, "--compare", old, "--sheet", "x.png"},
             {"--program-dir", program, "--skin", skin, "--compare", old, "--format", "xml"},
             {"--program-dir", program, "--skin", skin, "--compare", program + "/setting.txt"},
             {"--program-dir", program, "--skin", skin, "--compare"},
         }) {
        // The last argument is printed on failure to tell which of the entries went wrong.
        EXPECT_EQ(RunRender(args).status, 2) << args.back();
    }
}

TEST(RenderCompare, AVersionThatCannotBeLoadedIsTroubleWithItsMessage) {
    // One pair of versions serves all cases, as they differ in setting.txt alone, and that file
    // belongs to the program folder both versions use.
    TwoVersions f;
    struct Case {
        const char* name;
        std::string layout;
        std::string said;
    };
    const Case cases[] = {
        {"a bad line", std::string(kFixtureLayout) + "-D\r\n", "(unknown section)"},
        {"a bad line shown as the file holds it, its control written out",
         std::string(kFixtureLayout) + "-D\tx\x1b[2J\r\n",
         "18行目 / -D\tx\\x1B[2J (unknown section)"},
        {"a drawing mode out of range",
         std::string(kFixtureLayout) + "*Main\r\nNONFILE,0,0,12,0,NONFILE,1,1,\r\n",
         "(drawing mode 12 is beyond 11)"},
        {"no setting.txt", "", "cannot open " + (f.Program() / "setting.txt").string()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Removed before each case, so an empty layout really leaves the program without a
        // setting.txt instead of with the one from the case before.
        std::filesystem::remove(f.Program() / "setting.txt");
        if (!k.layout.empty()) {
            f.dir.Write("program/setting.txt", k.layout);
        }
        const CommandRun run = f.Compare();
        EXPECT_EQ(run.status, 2);
        // Nothing may reach the standard output, so a script that reads it does not get half a
        // comparison.
        EXPECT_EQ(run.out, "");
        // The newer version is loaded first.
        EXPECT_NE(run.err.find("kelvane-render: cannot load " + f.Skin().string() + ": "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(k.said), std::string::npos) << run.err;
    }
}

TEST(RenderCompare, TheTextIsGroupedByWindowWithTheSummaryLast) {
    TwoVersions f;
    SetPixel(f.Skin() / "back.bmp", 3, 1, kBlue, 24);
    // A file that is missing from the older version counts as added, even though the test gets
    // there by removing it.
    std::filesystem::remove(f.Old() / "btn_hover.bmp");
    // Changes the colour and the depth of one file, to see both reported on a single line. The
    // chip lies in a window that is hidden, so the view does not show the difference.
    WriteBmp(f.Skin() / "basic_interface" / "chip.bmp", ProgramFixture::Solid(32, 8, kWhite),
             Depth(8));
    // The program folder is the same for both versions, so a file missing from it makes no
    // difference between them and is not in the expected text.
    std::filesystem::remove(f.Program() / "img" / "logo.bmp");
    const CommandRun run = f.Compare();
    EXPECT_EQ(run.status, 1);
    // back.bmp lies at 0,0 of Main, which stands at 5,6; Other is hidden.
    EXPECT_EQ(run.out,
              "Window Main\n"
              "  picture: 1 pixel changed in x 3..3, y 1..1\n"
              "  back.bmp (setting.txt line 3): 1 pixel changed in x 3..3, y 1..1\n"
              "  btn_hover.bmp (setting.txt line 5): added\n"
              "Window Other\n"
              "  picture: 100 pixels changed in x 0..9, y 0..9\n"
              "  basic_interface/chip.bmp (setting.txt line 7): depth 24 -> 8 bits per pixel; 16 "
              "pixels changed in x 12..15, y 0..3\n"
              "View\n"
              "  1 pixel changed in x 8..8, y 7..7\n"
              "2 windows changed, 101 pixels; 3 files changed\n");
}

TEST(RenderCompare, TheJsonKeepsItsSchema) {
    TwoVersions f;
    SetPixel(f.Skin() / "back.bmp", 3, 1, kBlue, 24);
    // One pixel wider than before and with another depth, so that the size and the depth of one
    // file change together.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(24));
    // Removed from the newer version this time, which makes it "removed", the opposite of the test
    // above.
    std::filesystem::remove(f.Skin() / "btn_hover.bmp");
    // The older chip becomes a file that cannot be decoded. That is a finding about the file and
    // not trouble with the run, so the status stays 1.
    f.dir.Write("skins/Old/basic_interface/chip.bmp", "not a bitmap");
    const CommandRun run = f.Compare({"--format", "json"});
    EXPECT_EQ(run.status, 1);
    const json j = json::parse(run.out);
    // The general shape is checked first; the comparisons further down look at the values this set
    // of changes has to give.
    SchemaCheck check;
    check.Comparison(j);
    EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems) << run.out;

    EXPECT_EQ(j["new"], f.Skin().string());
    EXPECT_EQ(j["old"], f.Old().string());
    EXPECT_EQ(j["summary"], "2 windows changed, 105 pixels; 4 files changed");
    ASSERT_EQ(j["files"].size(), 4u);
    EXPECT_EQ(j["files"][0], json::parse(R"({"change": "changed", "file": "back.bmp", "line": 3,
                  "windows": ["Main"], "pixels": {"count": 1, "box": {"x": 3, "y": 1, "width": 1,
                  "height": 1}}, "bits_per_pixel": null, "size": null, "unreadable": null})"));
    EXPECT_EQ(j["files"][1]["bits_per_pixel"], json::parse(R"({"old": 8, "new": 24})"));
    EXPECT_EQ(j["files"][1]["size"],
              json::parse(R"({"old": {"width": 6, "height": 4}, "new": {"width": 7,
                  "height": 4}})"));
    // Compared as a whole object, so the members that belong to changed files must be absent here
    // and not merely null.
    EXPECT_EQ(j["files"][2], json::parse(R"({"change": "removed", "file": "btn_hover.bmp",
                  "line": 5, "windows": ["Main"]})"));
    EXPECT_EQ(j["files"][3]["file"], "basic_interface/chip.bmp");
    EXPECT_EQ(j["files"][3]["unreadable"]["new"], nullptr);
    EXPECT_TRUE(j["files"][3]["unreadable"]["old"].is_string());
    // Far fewer than the 105 pixels of the summary, because the hidden window counts there but is
    // not part of the view.
    EXPECT_EQ(j["view"]["count"], 5);
}

TEST(RenderCompare, ThePictureShowsOldNewAndTheChangedPixelsMarked) {
    TwoVersions f;
    // Two pixels apart from each other, so that marking the whole box around them instead of the
    // pixels would be noticed.
    SetPixel(f.Skin() / "back.bmp", 3, 1, kBlue, 24);
    SetPixel(f.Skin() / "back.bmp", 10, 9, kGreen, 24);
    TempDir out;
    const std::string png = (out / "diff.png").string();
    ASSERT_EQ(f.Compare({"--out", png}).status, 1);
    // Each version's own view, as kelvane-render writes it.
    auto view = [&](const std::filesystem::path& skin, const std::string& name) {
        const std::string file = (out / name).string();
        // The lambda returns an image, so a failed run can be recorded with EXPECT but not end the
        // test through ASSERT.
        EXPECT_EQ(RunRender({"--program-dir", f.Program().string(), "--skin", skin.string(),
                             "--out", file})
                      .status,
                  0);
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    };
    const QImage newer = view(f.Skin(), "new.png");
    const QImage older = view(f.Old(), "old.png");

    const QImage picture =
        QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    // Three panels of 848 pixels with 8 pixels before each and 8 after the last make 8 + 3 * 856 =
    // 2576. The panels begin at x = 8, 864 and 1720.
    ASSERT_EQ(picture.width(), 8 + 3 * (848 + 8));
    // Measured up from the lower edge, by the margin of 8 and the panel height of 564, so the
    // height of what stands above the panels does not matter.
    const int top = picture.height() - 8 - 564;
    EXPECT_TRUE(SameImage(picture.copy(8, top, 848, 564), older));
    EXPECT_TRUE(SameImage(picture.copy(8 + 856, top, 848, 564), newer));
    const QImage marked = picture.copy(8 + 2 * 856, top, 848, 564);
    int marks = 0;
    for (int y = 0; y < 564; ++y) {
        for (int x = 0; x < 848; ++x) {
            const bool changed = PixelAt(newer, x, y) != PixelAt(older, x, y);
            // Works in both directions: a pixel that differs must have the mark colour, and one
            // that does not must have another colour.
            EXPECT_EQ(PixelAt(marked, x, y) == kChangeMark, changed) << x << "," << y;
            marks += changed;
        }
    }
    EXPECT_EQ(marks, 2);
    // The second pixel, 10,9 of back.bmp, with the position 5,6 of Main added. It makes sure that
    // the marks lie where the window stands.
    EXPECT_EQ(PixelAt(marked, 5 + 10, 6 + 9), kChangeMark);
}

TEST(RenderSheet, EveryPanelIsTheCompositorsDrawingOfItsLook) {
    const std::string program = Source("data/program");
    const std::string skin = Source("skins/demo");
    TempDir out;
    const std::string png = (out / "sheet.png").string();
    const std::string map = (out / "sheet.json").string();
    // The demo skin of the source tree is drawn, optional elements included, with a map that tells
    // where on the sheet each panel lies.
    const CommandRun run = RunRender({"--program-dir", program, "--skin", skin, "--optional",
                                      "--sheet", png, "--sheet-map", map});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const QImage sheet = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    const json panels = json::parse(ReadAll(map))["panels"];

    // The same skin in this process, drawn window by window on the view as the viewer draws it.
    HeadlessHost host;
    // The session gets a copy of the program folder, so its settings file lies in the temporary
    // folder and not in the source tree.
    std::filesystem::copy(program, out / "program", std::filesystem::copy_options::recursive);
    const std::filesystem::path settings = out / "program" / "kelvane.ini";
    const ProgramStart start = ReadProgramStart(out / "program", settings);
    SkinSession session(host, out / "program", settings);
    session.SetMessages(MessagesIn(start.languages, start.language));
    session.StartView(start.width, start.height);
    // The counterpart of --optional in the run above. It has to be on here too, or the element
    // lists and drawings would not match the sheet.
    session.SetOptionalShown(true);
    session.SetPlace(SkinPlace::Folder(skin));
    session.Load();
    ASSERT_TRUE(session.Shown().Loaded);
    Viewer& v = session.Edit();
    // Draws one window by itself in one look and cuts it out of the view. An element of -1 asks
    // for the normal look, which needs no drawing after the refresh.
    auto expected = [&](size_t w, int element, int look) {
        // The other windows are hidden so that none of them can cover the part that is cut out.
        for (vWindow& other : v.Layout.Windows) {
            other.Visible = false;
        }
        vWindow& win = v.Layout.Windows[w];
        win.Visible = true;
        // The same place is used for each window, whatever the skin says. The window has to fit
        // into the view from there, as the copy is taken from the view.
        win.Left = 100;
        win.Top = 50;
        // Comes before DrawElementLook, which draws one element's look onto the finished window;
        // in the other order the refresh would draw over it.
        RefreshWindow(v, host, session.Messages(), int(w));
        if (element >= 0) {
            DrawElementLook(v, host, session.Messages(), int(w), element, look);
        }
        return v.View.copy(100, 50, win.Width, win.Height);
    };

    size_t count = 0;
    // Runs on through the panels of all windows and is not reset per window, as the map is one
    // flat list.
    size_t p = 0;
    for (size_t w = 0; w < v.Layout.Windows.size(); ++w) {
        const vWindow& win = v.Layout.Windows[w];
        // The normal look first, then each look of each element in order.
        std::vector<std::tuple<int, int, const char*>> looks = {{-1, kLookNormal, "normal"}};
        // The order within an element matters: hover before pressed, as on the sheet. An element
        // can add two panels, one or none.
        for (size_t e = 0; e < win.DataList.size(); ++e) {
            const Data& d = win.DataList[e];
            if (HasHoverLook(d)) {
                looks.emplace_back(int(e), kLookHover, "hover");
            }
            if (HasOwnPressedLook(d)) {
                looks.emplace_back(int(e), kLookPressed, "pressed");
            }
        }
        for (const auto& [element, look, name] : looks) {
            // Guards the index below, in case the sheet has fewer panels than are expected here.
            ASSERT_LT(p, panels.size());
            const json& panel = panels[p++];
            SCOPED_TRACE(panel.dump());
            EXPECT_EQ(panel["window"], DecodeSjis(win.Name).toStdString());
            EXPECT_EQ(panel["look"], name);
            // The panel of the normal look belongs to no element, so its line is null in the map.
            EXPECT_EQ(panel["line"], element < 0 ? json() : json(win.DataLines[size_t(element)]));
            const QRect r(panel["x"].get<int>(), panel["y"].get<int>(), panel["width"].get<int>(),
                          panel["height"].get<int>());
            // QRect::right() is the last column inside the rectangle, so 1 is added to get the
            // outer edge. No panel may reach beyond a width of 2048.
            EXPECT_LE(r.right() + 1, 2048);
            EXPECT_TRUE(SameImage(sheet.copy(r), expected(w, element, look)));
            // Adds 1 for the panel of an element and 0 for a normal look.
            count += element >= 0;
        }
    }
    // The loop has used up the whole list, so the sheet holds no panel beyond the expected ones.
    EXPECT_EQ(p, panels.size());
    // The demo skin has buttons with hover and pressed looks, and an optional badge with one.
    EXPECT_GT(count, 10u);

    // The same input gives the same sheet.
    const std::string again = (out / "again.png").string();
    // Run without --sheet-map this time; the bytes of the two files must agree all the same.
    ASSERT_EQ(RunRender({"--program-dir", program, "--skin", skin, "--optional", "--sheet", again})
                  .status,
              0);
    EXPECT_EQ(ReadAll(again), ReadAll(png));
}

TEST(RenderSheet, BadUsageAndAPlaceThatIsNoFile) {
    ProgramFixture f;
    const std::string program = f.Program().string();
    const std::string skin = f.Skin().string();
    // A sheet without a skin and, below, a map without a sheet are both refused as bad usage,
    // before anything is drawn.
    EXPECT_EQ(RunRender({"--program-dir", program, "--sheet", "x.png"}).status, 2);
    EXPECT_EQ(RunRender({"--program-dir", program, "--skin", skin, "--sheet-map", "x.json"}).status,
              2);
    const std::string fifo = (f.dir / "fifo").string();
    // Opening a pipe for writing waits until someone reads from it, and here nobody does. The
    // program has to look at what stands at the place before opening it, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const CommandRun run = RunRender({"--program-dir", program, "--skin", skin, "--sheet", fifo});
    // Status 1 and not 2: the arguments are well formed, it is the output that cannot be written.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("kelvane-render: --sheet " + fifo + " is not a regular file"),
              std::string::npos)
        << run.err;
}

TEST(RenderCompare, AVersionTooLargeToLoadIsTroubleNeverAChange) {
    // Bitmaps of 1 080 bytes that declare 8 000 x 8 000 pixels each: together beyond what a
    // skin may hold, in either version or in both.
    BmpFormat format;
    format.bitsPerPixel = 8;
    // Run-length encoding lets a file leave out pixels, which is how a tiny one can declare so
    // large a picture.
    format.rle = true;
    format.palette.assign(256, 0);
    // The two bytes 00 01 are the end-of-bitmap mark of the encoding. Their number is given
    // because the first is zero and would otherwise end the string at once. The size comes to 14 +
    // 40 + 256 * 4 + 2 = 1080 bytes.
    const std::string huge = BmpBytesWithPixelData(8000, 8000, format, std::string("\x00\x01", 2));
    struct Case {
        const char* name;
        bool newer, older;
    };
    for (const Case& c : {Case{"both", true, true}, Case{"the newer", true, false},
                          Case{"the older", false, true}}) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the huge files of one do not stay in the next.
        TwoVersions f;
        // Three pictures of 64 million pixels make 192 million in one version. The limit expected
        // below is about the sum for a skin, so one such file would not test the same thing.
        for (const char* name : {"back.bmp", "btn.bmp", "btn_hover.bmp"}) {
            if (c.newer) {
                f.dir.Write("skins/Blue/" + std::string(name), huge);
            }
            if (c.older) {
                f.dir.Write("skins/Old/" + std::string(name), huge);
            }
        }
        const CommandRun run = f.Compare();
        // Not 1, which would tell a script that the versions differ although they were not
        // compared.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // When both are too large, the message names the newer version, since that is loaded
        // first. The older one is named when the newer has loaded.
        EXPECT_NE(run.err.find("kelvane-render: cannot load " +
                               (c.newer ? f.Skin() : f.Old()).string() + ": "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("pixels together, more than this program loads for a skin"),
                  std::string::npos)
            << run.err;
    }
}
