// kelvane-render --usage, --usage-all and --template: where each file of a skin is used, its
// map, and a starter skin that loads clean.
#include "../app/program_fixture.h"
#include "support/archive_writer.h"
#include "support/run_command.h"

#include <QImage>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace {

// Used for the shipped demo layout; the other tests work on a ProgramFixture of their own.
std::string Source(const std::string& relative) {
    return std::string(KELVANE_SOURCE_DIR) + "/" + relative;
}

// Puts the fixture's folders in front of `args`. As --skin is always among them, a test of
// --template or of a missing skin has to call RunRender itself, unless the clash is what it tests.
CommandRun RunOnFixture(const ProgramFixture& f, std::vector<std::string> args) {
    args.insert(args.begin(), {"--program-dir", f.Program().string(), "--skin", f.Skin().string()});
    return RunRender(args);
}

// The keys an object of the schema has, in order, and the JSON type of each value; a key
// whose value may also be null lists both.
using Schema = std::vector<std::pair<std::string, std::vector<nlohmann::json::value_t>>>;

// Checks one object and does not go into its arrays; the caller does that for each element. A
// failed ASSERT leaves only this function, so the caller goes on with its next check. `where`
// names the object in the failure.
void ExpectSchema(const nlohmann::json& object, const Schema& schema, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_TRUE(object.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    std::vector<std::string> expected;
    for (const auto& [key, types] : schema) {
        expected.push_back(key);
        // Looked up before at(), which throws on a missing key. The failure then names the key
        // instead of ending the test with an exception.
        ASSERT_TRUE(object.contains(key)) << key;
        const nlohmann::json::value_t type = object.at(key).type();
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end())
            << key << " is " << object.at(key).type_name();
    }
    // Both lists are sorted, so the order of the keys does not matter. The comparison catches a
    // key that the schema does not have; the loop above finds only missing keys and wrong types.
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
}

using T = nlohmann::json::value_t;
// The JSON parser stores a whole number without a minus sign as unsigned and one with it as
// signed. A number with a fraction is a third type and fails.
const std::vector<T> kNumber = {T::number_unsigned, T::number_integer};

// A file of the usage; `file_bytes` only where its name is not UTF-8.
Schema UsageFileSchema(bool bytes) {
    // "line" takes the unsigned type or null, so a negative line fails, while the fields with
    // kNumber take either kind of whole number.
    Schema file = {{"file", {T::string}},      {"line", {T::number_unsigned, T::null}},
                   {"width", kNumber},         {"height", kNumber},
                   {"size_from", {T::string}}, {"unused_pixels", kNumber},
                   {"rectangles", {T::array}}};
    // The key is either required or not allowed, as ExpectSchema refuses keys that are not listed.
    // A file whose name is plain UTF-8 must therefore not have it.
    if (bytes) {
        file.insert(file.begin() + 1, {"file_bytes", {T::string}});
    }
    return file;
}

bool IsFile(const std::filesystem::path& path) {
    // A path that does not exist gives false and no exception, so this also serves to check that a
    // file was not written.
    return std::filesystem::is_regular_file(path);
}

} // namespace

TEST(RenderUsage, TextOfOneFileNamedAsSettingTxtNamesIt) {
    ProgramFixture f;
    // The name is matched without regard to case, and with or without ".bmp". Both spellings must
    // give the same text, headed by the name as the program writes it.
    for (const std::string name : {"BTN_hover", "btn_hover.bmp"}) {
        SCOPED_TRACE(name);
        const CommandRun run = RunOnFixture(f, {"--usage", name});
        EXPECT_EQ(run.status, 0) << run.err;
        // The one rectangle covers x 0 to 5 and y 0 to 3, the whole 6 x 4 file, so no pixel is
        // left unused. Both ends of a range are included.
        EXPECT_EQ(run.out, "btn_hover.bmp (setting.txt line 5): 6 x 4 pixels, 1 rectangle, 0 "
                           "pixels unused\n"
                           "  1: x 0..5, y 0..3: Main line 15, hover look, image\n");
    }
    const CommandRun chip = RunOnFixture(f, {"--usage", "basic_interface/chip.bmp"});
    EXPECT_EQ(chip.status, 0);
    // A palette cell is read at a single pixel, here 14,2. Of 32 x 8 = 256 pixels that leaves 255
    // unused. The use is listed although its piece is hidden.
    EXPECT_EQ(chip.out, "basic_interface/chip.bmp (setting.txt line 7): 32 x 8 pixels, 1 "
                        "rectangle, 255 pixels unused\n"
                        "  1: x 14, y 2: Other line 17, normal look, palette cell 3, hidden\n");
}

TEST(RenderUsage, JsonOfEveryFileFollowsItsSchemaAndEachMapIsWritten) {
    ProgramFixture f;
    const auto maps = f.dir / "maps";
    // The test names the folder for the maps and does not make it; the run has to.
    const CommandRun run = RunOnFixture(f, {"--usage-all", maps.string(), "--format", "json"});
    // This stops the test, since the output of a failed run need not be JSON and parse() would
    // throw.
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json usage = nlohmann::json::parse(run.out);
    const std::vector<T>& number = kNumber;
    ExpectSchema(usage, {{"skin", {T::string}}, {"program", {T::string}}, {"files", {T::array}}},
                 "top");
    EXPECT_EQ(usage["skin"], f.Skin().string());
    EXPECT_EQ(usage["program"], f.Program().string());
    // The fixture's file names are plain ASCII, so none of them may have file_bytes.
    const Schema file = UsageFileSchema(false);
    // The line and the palette cell may be null, for a use that has none. The other keys must have
    // a value.
    const Schema rect = {{"number", number},
                         {"x", number},
                         {"y", number},
                         {"width", number},
                         {"height", number},
                         {"window", {T::string}},
                         {"line", {T::number_unsigned, T::null}},
                         {"look", {T::string}},
                         {"reader", {T::string}},
                         {"palette_cell", {T::number_unsigned, T::null}},
                         {"shown", {T::boolean}},
                         {"optional", {T::boolean}},
                         {"shared_with", {T::array}}};
    std::vector<std::string> names;
    for (const nlohmann::json& f1 : usage["files"]) {
        // value() falls back to "?" when the name is missing, so the label of the check does not
        // itself depend on the key being there.
        ExpectSchema(f1, file, f1.value("file", "?"));
        names.push_back(f1["file"]);
        for (const nlohmann::json& r : f1["rectangles"]) {
            ExpectSchema(r, rect, f1.value("file", "?") + " rectangle");
            EXPECT_TRUE(r["look"] == "normal" || r["look"] == "hover" || r["look"] == "pressed");
        }
        EXPECT_TRUE(f1["size_from"] == "file" || f1["size_from"] == "layout");
    }
    // The order is checked as well: that of the lines of setting.txt, with the program's own img
    // files after the skin's. The index 3 below relies on it.
    EXPECT_EQ(names, (std::vector<std::string>{"back.bmp", "btn.bmp", "btn_hover.bmp",
                                               "basic_interface/chip.bmp", "img/logo.bmp"}));
    const nlohmann::json& chip = usage["files"][3];
    EXPECT_EQ(chip["unused_pixels"], 255);
    EXPECT_EQ(chip["rectangles"][0]["reader"], "palette-cell");
    EXPECT_EQ(chip["rectangles"][0]["palette_cell"], 3);
    EXPECT_EQ(chip["rectangles"][0]["shown"], false);
    // The logo is used by no window, yet it is listed and gets its map like the others.
    EXPECT_EQ(usage["files"][4]["rectangles"].size(), 0u);

    // A map per file, beside its folder's; a 32-pixel wide colorchip magnified 8 times.
    for (const char* png :
         {"back.png", "btn.png", "btn_hover.png", "basic_interface/chip.png", "img/logo.png"}) {
        EXPECT_TRUE(IsFile(maps / png)) << png;
    }
    const QImage chipMap(QString::fromStdString((maps / "basic_interface/chip.png").string()));
    // The map has a margin of 8 pixels and then 32 pixels at 8 times their size, at least 8 + 256
    // = 264 in width. It is checked first because fixed pixels are read below.
    ASSERT_GE(chipMap.width(), 8 + 32 * 8);
    // The palette cell's centre as it is, inside its frame; a pixel nothing reads, dimmed.
    EXPECT_EQ(chipMap.pixel(8 + 14 * 8 + 3, 8 + 2 * 8 + 3) & 0xFFFFFF, kGrey);
    // The point 12,12 lies in the square of the file's pixel 0,0.
    EXPECT_EQ(chipMap.pixel(8 + 4, 8 + 4) & 0xFFFFFF, 0x9F9F9Fu);
}

// A file named in Shift-JIS, in a folder and in a package whose folder is named so: where its
// text does not give the name's bytes back, the JSON gives them, as the report's JSON does.
TEST(RenderUsage, ANameThatIsNotUtf8HasItsBytesAsInTheReport) {
    std::string layout = kFixtureLayout;
    // The list's line and the line that uses the file must both get the new name, or the layout
    // would use a name that it does not list. The size or position after "btn" tells the two lines
    // apart, and only the three letters are replaced.
    layout.replace(layout.find("btn,6,4"), 3, Sjis(u8"ボタン"));
    layout.replace(layout.find("btn,2,2"), 3, Sjis(u8"ボタン"));
    ProgramFixture f(layout);
    // 16 bits and missing: findings of the report for the same files.
    std::filesystem::remove(f.Skin() / "btn.bmp");
    WriteBmp(f.Skin() / Sjis(u8"ボタン.bmp"), ProgramFixture::Solid(6, 4, kBlue), Depth(16));
    std::filesystem::remove(f.Skin() / "btn_hover.bmp");
    // As a zip made on Japanese Windows holds it: Shift-JIS names, not flagged.
    std::vector<ArchiveEntry> entries = FolderEntries(f.Skin(), Sjis(u8"青/"));
    // Without the flag the reader has to find out for itself that the names are Shift-JIS.
    for (ArchiveEntry& e : entries) {
        e.utf8Flag = false;
    }
    const auto zip = WriteArchive(f.dir / "Blue.zip", entries);

    const std::string blue = QByteArray::fromStdString(Sjis(u8"青/")).toHex().toStdString();
    // Each of the three characters takes two bytes, 837b, 835e and 8393, and 2e626d70 is ".bmp".
    const std::string button = "837b835e83932e626d70"; // ボタン.bmp
    // In the folder only the button needs its bytes. In the package the name begins with the
    // folder 青, so even back.bmp has them there. The logo comes from the program's folder both
    // times and has none.
    const struct {
        std::filesystem::path skin;
        // Each file and its bytes as hexadecimal digits; "" for none.
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {f.Skin(),
         {{"back.bmp", ""},
          {reinterpret_cast<const char*>(u8"ボタン.bmp"), button},
          {"btn_hover.bmp", ""},
          {"basic_interface/chip.bmp", ""},
          {"img/logo.bmp", ""}}},
        {zip,
         {{reinterpret_cast<const char*>(u8"青/back.bmp"), blue + "6261636b2e626d70"},
          {reinterpret_cast<const char*>(u8"青/ボタン.bmp"), blue + button},
          {reinterpret_cast<const char*>(u8"青/btn_hover.bmp"),
           blue + "62746e5f686f7665722e626d70"},
          {reinterpret_cast<const char*>(u8"青/basic_interface/chip.bmp"),
           blue + "62617369635f696e746572666163652f636869702e626d70"},
          {"img/logo.bmp", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin.string());
        const std::vector<std::string> where = {"--program-dir", f.Program().string(), "--skin",
                                                c.skin.string(), "--format",           "json"};
        std::vector<std::string> args = where;
        // Both cases write to the same folder, so the second run also shows that maps may go into
        // a folder that exists.
        args.insert(args.end(), {"--usage-all", (f.dir / "maps").string()});
        const CommandRun run = RunRender(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json usage = nlohmann::json::parse(run.out);
        // The loop below reads the list by index, so a different count must stop the test.
        ASSERT_EQ(usage["files"].size(), c.files.size());
        std::map<std::string, std::string> bytesOf;
        for (size_t i = 0; i < c.files.size(); ++i) {
            const nlohmann::json& file = usage["files"][i];
            const auto& [name, bytes] = c.files[i];
            ExpectSchema(file, UsageFileSchema(!bytes.empty()), name);
            EXPECT_EQ(file["file"], name);
            // A missing key and an empty one look alike here. The schema check above is what makes
            // sure that the key is left out when there are no bytes to give.
            EXPECT_EQ(file.value("file_bytes", ""), bytes) << name;
            bytesOf[name] = bytes;
        }

        args = where;
        args.push_back("--report");
        const nlohmann::json report = nlohmann::json::parse(RunRender(args).out);
        std::set<std::string> compared;
        for (const nlohmann::json& finding : report["findings"]) {
            // The file of a finding can be null, which does not convert to a string.
            const std::string file = finding["file"].is_string() ? finding["file"] : "";
            // Findings about files that the usage does not list are passed over. The test for the
            // key comes first because [] would add it to the map.
            if (bytesOf.contains(file)) {
                EXPECT_EQ(finding.value("file_bytes", ""), bytesOf[file]) << file;
                // A set counts a file once however many findings it has. The count below makes
                // sure that the comparison really took place.
                compared.insert(file);
            }
        }
        // The 16-bit button and the missing hover look.
        EXPECT_EQ(compared.size(), 2u) << report.dump();
    }
}

TEST(RenderUsage, OneMapWithOutAndTheWrongUses) {
    ProgramFixture f;
    const auto png = f.dir / "btn.png";
    // With --usage the picture written to --out is the map of that one file, not the view of the
    // skin.
    const CommandRun run = RunOnFixture(f, {"--usage", "btn", "--out", png.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const QImage map(QString::fromStdString(png.string()));
    ASSERT_FALSE(map.isNull());
    // Inside the frame, the button's own blue, magnified 16 times.
    EXPECT_EQ(map.pixel(8 + 40, 8 + 40) & 0xFFFFFF, kBlue);

    // RunOnFixture adds --skin to each of these, and that is what makes --template wrong in the
    // last one. Each case is refused with status 2 and a message that says what does not fit.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--usage", "nothing"}, 2, "nothing is no file of setting.txt's lists"},
        {{"--usage", "btn", "--report"}, 2, "--report does not go with --usage"},
        {{"--usage-all", (f.dir / "m").string(), "--out", png.string()},
         2,
         "--out does not go with --usage-all"},
        {{"--template", (f.dir / "t").string()}, 2, "--template does not go with --skin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const CommandRun wrong = RunOnFixture(f, c.args);
        EXPECT_EQ(wrong.status, c.status);
        EXPECT_NE(wrong.err.find(c.err), std::string::npos) << wrong.err;
    }
    // Without a skin there is nothing to show the usage of. This one needs RunRender, which adds
    // no folders.
    EXPECT_EQ(RunRender({"--usage", "btn"}).status, 2);
    // The refused --template must not have made its folder before the options were checked.
    EXPECT_FALSE(std::filesystem::exists(f.dir / "t"));
}

// A starter skin of the fixture's layout: every file of the skin's lists, 8-bit, loaded with
// the file check on and no question, and a report without a finding. It is never written over
// a folder that exists, unless forced.
TEST(RenderTemplate, LoadsCleanAndNeverOverwritesUnasked) {
    ProgramFixture f;
    const auto out = f.dir / "starter";
    // --template is given without --skin: the starter skin is made from the program's layout
    // alone.
    const CommandRun made =
        RunRender({"--program-dir", f.Program().string(), "--template", out.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const std::string bmp :
         {"back.bmp", "btn.bmp", "btn_hover.bmp", "basic_interface/chip.bmp"}) {
        const std::string bytes = ReadAll(out / bmp);
        // The byte at 28 is read next, so the file has to be longer than that.
        ASSERT_GT(bytes.size(), 30u) << bmp;
        // A BMP file has a header of 14 bytes, and the bits per pixel stand 14 bytes into the next
        // one, at 28. The number is stored low byte first, so this byte alone holds the 8.
        EXPECT_EQ(uint8_t(bytes[28]), 8) << bmp;
    }
    // The starter skin carries its usage as text. The range is that of the whole 20 x 10 back.bmp.
    EXPECT_NE(ReadAll(out / "USAGE.txt").find("1: x 0..19, y 0..9: Main line 14, normal look"),
              std::string::npos);
    // The img files are the program's own and no part of a skin.
    EXPECT_FALSE(std::filesystem::exists(out / "img"));

    // With --check on, a fault in the new files would show up as a question in the output.
    const CommandRun checked = RunRender({"--program-dir", f.Program().string(), "--skin",
                                          out.string(), "--check", "--answer", "no"});
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out.find("question:"), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find("message:"), std::string::npos) << checked.out;
    const CommandRun report =
        RunRender({"--program-dir", f.Program().string(), "--skin", out.string(), "--report"});
    EXPECT_EQ(report.status, 0);
    // The report looks for more than the questions do, such as unused files, so USAGE.txt must not
    // count as a finding either.
    EXPECT_EQ(report.out, "No problems\n");

    // Written over only when forced.
    std::filesystem::remove(out / "btn.bmp");
    const CommandRun again =
        RunRender({"--program-dir", f.Program().string(), "--template", out.string()});
    // The command line itself is right and the folder stands in the way, so the status is 1 and
    // not 2.
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists; --force writes into it"), std::string::npos) << again.err;
    EXPECT_FALSE(IsFile(out / "btn.bmp"));
    EXPECT_EQ(
        RunRender({"--program-dir", f.Program().string(), "--template", out.string(), "--force"})
            .status,
        0);
    EXPECT_TRUE(IsFile(out / "btn.bmp"));
}

// A file whose line gives no size is made as large as its windows show it.
TEST(RenderTemplate, AFileWithoutSizeTakesWhatTheLayoutShows) {
    std::string layout = kFixtureLayout;
    // Width and height 0 in the list mean that the line gives no size.
    layout.replace(layout.find("back,20,10"), 10, "back,0,0");
    // The longer search text finds the line that uses the file, not the list's line just changed.
    // The piece now starts at 4,3 in place of 0,0.
    layout.replace(layout.find("back,0,0,0,"), 11, "back,4,3,0,");
    ProgramFixture f(layout);
    const auto out = f.dir / "starter";
    ASSERT_EQ(RunRender({"--program-dir", f.Program().string(), "--template", out.string()}).status,
              0);
    const QImage back(QString::fromStdString((out / "back.bmp").string()));
    // The window shows 20 x 10 pixels. A piece that starts at 4,3 has 20 - 4 = 16 by 10 - 3 = 7 of
    // them left, and that becomes the size of the file.
    EXPECT_EQ(back.size(), QSize(16, 7));
    EXPECT_EQ(
        RunRender({"--program-dir", f.Program().string(), "--skin", out.string(), "--report"}).out,
        "No problems\n");
}

// The demo layout, with every drawing mode, groups of pieces and both looks: its starter skin
// loads without a finding.
TEST(RenderTemplate, TheDemoLayoutsStarterSkinHasNoFinding) {
    // There is no fixture here: the program's folder is the shipped one and is only read, and the
    // starter skin goes into the temporary folder.
    TempDir dir;
    const auto out = dir / "starter";
    const std::string program = Source("data/program");
    // The report below needs the skin this run writes, so a failure stops the test here.
    ASSERT_EQ(RunRender({"--program-dir", program, "--template", out.string()}).status, 0);
    const CommandRun report =
        RunRender({"--program-dir", program, "--skin", out.string(), "--report"});
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.out, "No problems\n");
}
