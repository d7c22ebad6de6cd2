// kelvane-render --fix: the repaired copy written from the command line, its summary as text
// and JSON, and the copy that a second run leaves alone unless forced.
#include "../app/program_fixture.h"
#include "io/package.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The fixture with a 16-bit back, a button named in another case and litter.
struct FixFixture : ProgramFixture {
    FixFixture() {
        WriteBmp(Skin() / "back.bmp", Solid(20, 10, kRed), Depth(16));
        std::filesystem::rename(Skin() / "btn.bmp", Skin() / "BTN.bmp");
        dir.Write("skins/Blue/Thumbs.db", "x");
    }
    CommandRun Fix(const std::filesystem::path& out, std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {
            "--program-dir", Program().string(), "--skin", Skin().string(), "--fix", out.string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunRender(args);
    }
};

TEST(Fix, WritesTheCopyAndSaysWhatItRepaired) {
    FixFixture f;
    const auto out = f.dir / "fixed";
    const CommandRun run = f.Fix(out);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "converted back.bmp: 16 bits to 24 bits, every pixel kept\n"
                       "renamed BTN.bmp: to btn.bmp, as setting.txt spells it\n"
                       "left-out Thumbs.db: litter; not in the copy\n"
                       "3 repairs, 4 files written to " +
                           out.string() + "\n");
    const CommandRun report =
        RunRender({"--program-dir", f.Program().string(), "--skin", out.string(), "--report"});
    EXPECT_EQ(report.status, 0) << report.out;

    // There now: refused, and left as it is, unless forced.
    const std::string back = ReadAll(out / "back.bmp");
    std::filesystem::remove(out / "btn.bmp");
    const CommandRun again = f.Fix(out);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("is there already: nothing was written (--force writes into it)"),
              std::string::npos)
        << again.err;
    EXPECT_FALSE(std::filesystem::exists(out / "btn.bmp"));
    EXPECT_EQ(f.Fix(out, {"--force"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(out / "btn.bmp"));
    EXPECT_EQ(ReadAll(out / "back.bmp"), back);
}

TEST(Fix, TellsTheRepairsAsJsonAndWritesAZip) {
    FixFixture f;
    const auto out = f.dir / "fixed.zip";
    const CommandRun run = f.Fix(out, {"--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["out"], out.string());
    EXPECT_EQ(json["summary"], "3 repairs");
    ASSERT_EQ(json["repairs"].size(), 3u);
    EXPECT_EQ(json["repairs"][0]["kind"], "converted");
    EXPECT_EQ(json["repairs"][0]["from_bits"], 16);
    EXPECT_EQ(json["repairs"][0]["to_bits"], 24);
    EXPECT_EQ(json["repairs"][1]["to"], "btn.bmp");
    EXPECT_EQ(json["written"],
              nlohmann::json({"back.bmp", "btn.bmp", "btn_hover.bmp", "basic_interface/chip.bmp"}));
    const CommandRun report =
        RunRender({"--program-dir", f.Program().string(), "--skin", out.string(), "--report"});
    EXPECT_EQ(report.status, 0) << report.out;
}

const char* Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// A button that setting.txt names in Shift-JIS, found on disk in another case, and a file beside
// it named in Shift-JIS, fixed into a zip: named there in Shift-JIS without the UTF-8 flag, as
// --pack names them (the button as setting.txt spells it), or with --names utf8 in UTF-8 with
// the flag. What the run prints names them for people either way, and the zip loads clean.
TEST(Fix, AZipNamesItsFilesInShiftJisUnlessAskedForUtf8) {
    std::string layout = kFixtureLayout;
    layout.replace(layout.find("btn,6,4"), 3, Sjis(u8"ボタン"));
    layout.replace(layout.find("btn,2,2"), 3, Sjis(u8"ボタン"));
    ProgramFixture f(layout);
    std::filesystem::rename(f.Skin() / "btn.bmp", f.Skin() / Sjis(u8"ボタン.BMP"));
    f.dir.Write("skins/Blue/" + Sjis(u8"説明.txt"), "painted here");
    const std::string button = ReadAll(f.Skin() / Sjis(u8"ボタン.BMP"));

    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "utf8" : "sjis");
        const auto out = f.dir / (utf8 ? "utf8.zip" : "sjis.zip");
        std::vector<std::string> args = {
            "--program-dir", f.Program().string(), "--skin",   f.Skin().string(),
            "--fix",         out.string(),         "--format", "json"};
        if (utf8) {
            args.insert(args.end(), {"--names", "utf8"});
        }
        const CommandRun run = RunRender(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["written"],
                  nlohmann::json({"back.bmp", Utf8(u8"ボタン.bmp"), "btn_hover.bmp",
                                  "basic_interface/chip.bmp", Utf8(u8"説明.txt")}));

        const auto named = [utf8](const char8_t* name) {
            return utf8 ? std::string(Utf8(name)) : Sjis(name);
        };
        std::vector<std::string> names;
        const auto package = Package::Open(out);
        for (const PackageEntry& e : package->Entries()) {
            names.push_back(e.name);
            // The others are ASCII, the same bytes either way.
            if (std::any_of(e.name.begin(), e.name.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                EXPECT_EQ(e.unicode, utf8) << e.path;
            }
        }
        EXPECT_EQ(names,
                  (std::vector<std::string>{"back.bmp", named(u8"ボタン.bmp"), "btn_hover.bmp",
                                            "basic_interface/chip.bmp", named(u8"説明.txt")}));
        FileBuffer buffer;
        const auto bytes = package->Root()->Read(named(u8"ボタン.bmp"), 1 << 20, buffer);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), button);

        const CommandRun report =
            RunRender({"--program-dir", f.Program().string(), "--skin", out.string(), "--report"});
        EXPECT_EQ(report.status, 0) << report.out;
        EXPECT_EQ(report.out, "No problems\n");
    }
}

// A name that Shift-JIS cannot hold keeps a zip in Shift-JIS from being written at all, rather
// than reaching the receiver garbled; in UTF-8 it goes in, and a folder copy takes it either way.
TEST(Fix, ANameShiftJisLacksWritesNoShiftJisZip) {
    FixFixture f;
    f.dir.Write("skins/Blue/" + std::string(Utf8(u8"café.txt")), "painted here");
    const auto sjis = f.dir / "sjis.zip";
    const CommandRun refused = f.Fix(sjis);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(Utf8(u8"the name café.txt cannot be written in Shift-JIS: write the "
                                    u8"names in UTF-8: nothing was written")),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(sjis));

    const auto utf8 = f.dir / "utf8.zip";
    ASSERT_EQ(f.Fix(utf8, {"--names", "utf8"}).status, 0);
    const auto package = Package::Open(utf8);
    EXPECT_EQ(package->Entries().back().name, Utf8(u8"café.txt"));
    EXPECT_TRUE(package->Entries().back().unicode);
    ASSERT_EQ(f.Fix(f.dir / "folder").status, 0);
    EXPECT_EQ(ReadAll(f.dir / "folder" / Utf8(u8"café.txt")), "painted here");
}

TEST(Fix, GoesWithNothingElseThatWrites) {
    FixFixture f;
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--report"},
                                                  {"--out", (f.dir / "v.png").string()},
                                                  {"--pack", (f.dir / "p.zip").string()}}) {
        EXPECT_EQ(f.Fix(f.dir / "x", extra).status, 2) << extra[0];
    }
    EXPECT_EQ(RunRender({"--skin", f.Skin().string(), "--snap-near-key", "fuchsia"}).status, 2);
    EXPECT_EQ(RunRender({"--skin", f.Skin().string(), "--fix", (f.dir / "x").string(),
                         "--snap-near-key", "sideways"})
                  .status,
              2);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "x"));
}

} // namespace
