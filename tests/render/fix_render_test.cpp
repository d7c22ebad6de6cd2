// kelvane-render --fix: the repaired copy written from the command line, its summary as text
// and JSON, and the copy that a second run leaves alone unless forced.
#include "../app/program_fixture.h"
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
