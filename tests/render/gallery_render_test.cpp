// kelvane-render --gallery, run on folders of skins as a host of skins or an author runs it.
#include "../app/program_fixture.h"
#include "support/archive_writer.h"
#include "support/image_compare.h"
#include "support/run_command.h"

#include <QImage>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A name with every character that means something in HTML, and Shift-JIS bytes (スキン).
const std::string kHostileBytes = "<b>&\"x\x83\x58\x83\x4c\x83\x93";
// The same name as the site must show it, in UTF-8. Tests create the folder with the bytes above
// and look the skin up by this.
const std::string kHostileShown = "<b>&\"xスキン";

// Binary, because reports and maps are compared byte for byte. A file that cannot be opened reads
// as an empty string, so a search in it fails the expectation without throwing.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QImage ReadPng(const fs::path& file) {
    return QImage(QString::fromStdString(file.string()));
}

// The fixture's program and its skin Blue, and more skins beside it in the same folder.
struct Collection : ProgramFixture {
    fs::path Skins() const { return dir / "skins"; }
    // Beside the skins folder and not inside it, so the output is never scanned as input. The
    // fixture does not create it, which lets a test tell whether a run wrote anything.
    fs::path Site() const { return dir / "site"; }

    // Copies Blue as it is at the time of the call, so a file changed in Blue earlier is carried
    // over. Copies differ from it by name alone until a test alters them.
    fs::path Copy(const std::string& name) const {
        fs::copy(Skin(), Skins() / name, fs::copy_options::recursive);
        return Skins() / name;
    }

    // Each call in a test uses the same site, so a later run finds what the earlier ones left and
    // can skip unchanged skins.
    CommandRun Gallery(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {"--program-dir", Program().string(),
                                         "--gallery",     Skins().string(),
                                         "--out",         Site().string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunRender(args);
    }

    // The summary of every skin the site holds, by the name it shows, and its folder.
    std::map<std::string, std::pair<json, fs::path>> Summaries() const {
        std::map<std::string, std::pair<json, fs::path>> found;
        // With an error code, a site that does not exist yet gives an empty map and no exception.
        // The test of shares relies on this before its first run.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Site() / "skins", ec)) {
            const fs::path summary = entry.path() / "summary.json";
            if (fs::exists(summary)) {
                const json j = json::parse(ReadText(summary));
                // Keyed by the name in the summary, because the folder's own name does not show
                // which skin it belongs to.
                found[j["name"]] = {j, entry.path()};
            }
        }
        return found;
    }

    std::map<std::string, std::string> Stamps() const {
        std::map<std::string, std::string> stamps;
        for (const auto& [name, summary] : Summaries()) {
            stamps[name] = summary.first["stamp"];
        }
        return stamps;
    }
};

// Builds the whole standard output of a run, so comparing with it also proves that nothing else
// was printed. The numbers come in the order of the text: Line(1, 0, 0, 1) is "gallery: 1 skin, 0
// rendered, 0 unchanged, 1 failed".
std::string Line(size_t skins, size_t rendered, size_t unchanged, size_t failed) {
    return "gallery: " + std::to_string(skins) + (skins == 1 ? " skin, " : " skins, ") +
           std::to_string(rendered) + " rendered, " + std::to_string(unchanged) + " unchanged, " +
           std::to_string(failed) + " failed\n";
}

// The data of the index's cards, as its script reads it.
json IndexData(const fs::path& index) {
    const std::string html = ReadText(index);
    const std::string open = "<script type=\"application/json\" id=\"skins\">";
    const size_t begin = html.find(open);
    // A page without the element gives null, whose size is 0, so the caller's check on the number
    // of cards fails plainly.
    if (begin == std::string::npos) {
        return json();
    }
    // The data ends at the first closing tag, as it does for a browser. A skin's name that put an
    // unescaped one into the data would cut it short and make the parse throw.
    const size_t end = html.find("</script>", begin);
    return json::parse(html.substr(begin + open.size(), end - begin - open.size()));
}

// A set, so tests compare which skins are listed and not the order of their cards.
std::set<std::string> Names(const json& data) {
    std::set<std::string> names;
    for (const json& card : data) {
        names.insert(card["name"].get<std::string>());
    }
    return names;
}

// Writes the fixture's button in another colour: the file changes, its size does not.
void Repaint(const fs::path& skin) {
    WriteBmp(skin / "btn.bmp", ProgramFixture::Solid(6, 4, kWhite), Depth(8));
}

} // namespace

TEST(Gallery, EverySkinGetsItsPicturesReportAndPageAsTheSingleCommandsWriteThem) {
    Collection c;
    // A second skin with a problem: its button a pixel too wide.
    const fs::path red = c.Copy("Red");
    WriteBmp(red / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(8));
    const fs::path zip = WriteArchive(c.Skins() / "Packed.zip", FolderEntries(c.Skin(), "Packed/"));
    // Neither is a skin: no bitmap, or not a package.
    c.dir.Write("skins/notes/readme.txt", "notes");
    c.dir.Write("skins/readme.txt", "notes");
    fs::create_directories(c.Skins() / "empty");

    const CommandRun run = c.Gallery({"--jobs", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Line(3, 3, 0, 0));
    // Standard error is no terminal here: no progress line.
    EXPECT_EQ(run.err.find("[1/3]"), std::string::npos) << run.err;

    const auto summaries = c.Summaries();
    ASSERT_EQ(summaries.size(), 3u);
    const std::map<std::string, std::pair<fs::path, const char*>> expected = {
        {"Blue", {c.Skin(), "No problems"}},
        {"Red", {red, "1 problem in 1 file"}},
        {"Packed.zip", {zip, "No problems"}}};
    const json index = IndexData(c.Site() / "index.html");
    ASSERT_EQ(index.size(), 3u);
    for (const auto& [name, want] : expected) {
        ASSERT_TRUE(summaries.contains(name)) << name;
        const auto& [summary, folder] = summaries.at(name);
        EXPECT_EQ(summary["rendered"], true) << name;
        EXPECT_EQ(summary["summary"], want.second) << name;
        EXPECT_NE(ReadText(c.Site() / "index.html")
                      .find("href=\"skins/" + folder.filename().string() + "/index.html\""),
                  std::string::npos)
            << name;
        // The view, as --out writes it for the same skin.
        const fs::path out = c.dir / (name + "-view.png");
        ASSERT_EQ(RunRender({"--program-dir", c.Program().string(), "--skin", want.first.string(),
                             "--out", out.string()})
                      .status,
                  0);
        EXPECT_TRUE(SameImage(ReadPng(folder / "preview.png"), ReadPng(out))) << name;
        // The thumbnail is the part of the view the shown window covers: Main at 5,6.
        EXPECT_TRUE(SameImage(ReadPng(folder / "thumb.png"), ReadPng(out).copy(5, 6, 20, 10)))
            << name;
        EXPECT_NE(ReadText(folder / "index.html").find("<h1>" + name + "</h1>"), std::string::npos);
    }
    EXPECT_EQ(Names(index), (std::set<std::string>{"Blue", "Packed.zip", "Red"}));

    // Red's report, sheet and optional view, as --report, --sheet and --optional --out write
    // them.
    const auto& [redSummary, redFolder] = summaries.at("Red");
    const CommandRun report = RunRender({"--program-dir", c.Program().string(), "--skin",
                                         red.string(), "--report", "--format", "json"});
    EXPECT_EQ(ReadText(redFolder / "report.json"), report.out);
    const fs::path sheet = c.dir / "sheet.png";
    const fs::path map = c.dir / "sheet.json";
    const fs::path optional = c.dir / "optional.png";
    ASSERT_EQ(RunRender({"--program-dir", c.Program().string(), "--skin", red.string(), "--sheet",
                         sheet.string(), "--sheet-map", map.string()})
                  .status,
              0);
    ASSERT_EQ(RunRender({"--program-dir", c.Program().string(), "--skin", red.string(),
                         "--optional", "--out", optional.string()})
                  .status,
              0);
    EXPECT_TRUE(SameImage(ReadPng(redFolder / "sheet.png"), ReadPng(sheet)));
    EXPECT_EQ(ReadText(redFolder / "sheet.json"), ReadText(map));
    EXPECT_TRUE(SameImage(ReadPng(redFolder / "preview-optional.png"), ReadPng(optional)));
    const std::string page = ReadText(redFolder / "index.html");
    EXPECT_NE(page.find("<tr><td>size</td><td>btn.bmp</td><td>"), std::string::npos) << page;
    ASSERT_EQ(redSummary["findings"].size(), 1u);
    EXPECT_EQ(redSummary["findings"][0]["kind"], "size");
}

TEST(Gallery, RunsOnTheOffscreenPlatformWhateverTheDesktopAsksFor) {
    // A desktop may ask every Qt program for a platform of its own, one that needs a display and
    // runs threads: the gallery forks its children and draws without either.
    Collection c;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("DISPLAY");
    const CommandRun run = c.Gallery({"--jobs", "2"});
    qputenv("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Line(1, 1, 0, 0));
    EXPECT_EQ(c.Summaries().size(), 1u);
}

TEST(Gallery, ASkinThatCannotBeLoadedGetsAPageThatSaysWhyAndTheOthersGoOn) {
    Collection c;
    // A download cut short: no package at all.
    c.dir.Write("skins/Broken.zip", "PK\x03\x04 cut short");
    c.Copy("Green");

    const CommandRun run = c.Gallery({"--jobs", "1"});
    EXPECT_EQ(run.status, 1) << run.err;
    // Blue and Green are rendered although Broken.zip fails, and one failure is enough to make the
    // whole run end with status 1.
    EXPECT_EQ(run.out, Line(3, 2, 0, 1));
    const auto summaries = c.Summaries();
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries.at("Blue").first["rendered"], true);
    EXPECT_EQ(summaries.at("Green").first["rendered"], true);
    const auto& [broken, folder] = summaries.at("Broken.zip");
    EXPECT_EQ(broken["rendered"], false);
    const std::string why = broken["failure"];
    // The reason is looked for in the summary and again in the skin's page, since scripts read the
    // one and people the other.
    EXPECT_NE(why.find("is not a package this program reads"), std::string::npos) << why;
    const std::string page = ReadText(folder / "index.html");
    EXPECT_NE(page.find("Could not be rendered"), std::string::npos);
    EXPECT_NE(page.find("is not a package this program reads"), std::string::npos);
    EXPECT_NE(ReadText(c.Site() / "index.html").find(">Could not be rendered<"), std::string::npos);

    // A child that ends before it writes a page: the gallery tells how it ended and keeps
    // what it said.
    const CommandRun none = c.Gallery({"--language", "Klingon"});
    EXPECT_EQ(none.status, 1);
    // The option applies to every skin, so Blue and Green now fail too, although the run before
    // had rendered them. Their old pages must not be left standing as if still good.
    EXPECT_EQ(none.out, Line(3, 0, 0, 3));
    for (const auto& [name, summary] : c.Summaries()) {
        EXPECT_EQ(summary.first["rendered"], false) << name;
        // The failure tells only how the child ended; what it wrote to explain itself is kept
        // apart in the log, and the page shows that too.
        EXPECT_EQ(summary.first["failure"], "kelvane-render ended with status 2") << name;
        EXPECT_NE(summary.first["log"].get<std::string>().find("has no language Klingon"),
                  std::string::npos)
            << summary.first["log"];
        EXPECT_NE(ReadText(summary.second / "index.html").find("has no language Klingon"),
                  std::string::npos);
    }
}

TEST(Gallery, BadUsageExitsWithTwoAndWritesNothing) {
    Collection c;
    // A share is k/n with k from 1 to n, so 0/2 and 3/2 are out of range while "x" and "1/" are
    // malformed. Jobs must be a number of at least 1. The other rows leave out --out or a value,
    // join options that exclude each other, use gallery options without --gallery, or name a
    // folder that does not exist.
    const std::vector<std::vector<std::string>> cases = {
        {"--gallery", c.Skins().string()},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--shard", "0/2"},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--shard", "3/2"},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--shard", "x"},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--shard", "1/"},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--shard"},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--jobs", "0"},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--jobs", "two"},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--shard", "1/2",
         "--index-only"},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--skin", c.Skin().string()},
        {"--gallery", c.Skins().string(), "--out", c.Site().string(), "--report"},
        {"--skin", c.Skin().string(), "--jobs", "2"},
        {"--skin", c.Skin().string(), "--index-only"},
        {"--gallery", (c.dir / "nowhere").string(), "--out", c.Site().string()},
    };
    for (const std::vector<std::string>& args : cases) {
        // Calls RunRender directly, because Gallery would add the --out that the first row has to
        // lack.
        const CommandRun run = RunRender(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_NE(run.err.find("kelvane-render: "), std::string::npos) << args.back();
        // Checked after each row, so the row that first creates the site is the one named in the
        // failure.
        EXPECT_FALSE(fs::exists(c.Site())) << args.back();
    }
}

TEST(Gallery, ASecondRunRendersOnlyWhatChanged) {
    Collection c;
    // A FIFO among the files is never waited on, neither by the load nor by the stamp.
    ASSERT_EQ(mkfifo((c.Copy("Green") / "pipe").c_str(), 0600), 0);
    const fs::path red = c.Copy("Red");
    ASSERT_EQ(c.Gallery().out, Line(3, 3, 0, 0));
    // Kept from before the changes, to show below that a stamp moves only for the skin whose
    // content moved.
    const auto first = c.Stamps();
    EXPECT_EQ(c.Gallery().out, Line(3, 0, 3, 0));

    // A file written again with the same bytes is no change; another picture is.
    const std::string back = ReadText(c.Skin() / "back.bmp");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the gallery runs. The text must have been read beforehand, since opening truncates
    // the file.
    std::ofstream(c.Skin() / "back.bmp", std::ios::binary | std::ios::trunc) << back;
    Repaint(red);
    // One rendered is Red. Blue's file has been written anew but holds the same bytes, so a stamp
    // taken from file times would give 2 here.
    EXPECT_EQ(c.Gallery().out, Line(3, 1, 2, 0));
    auto now = c.Stamps();
    EXPECT_NE(now["Red"], first.at("Red"));
    EXPECT_EQ(now["Blue"], first.at("Blue"));
    EXPECT_EQ(now["Green"], first.at("Green"));

    // A picture lost from the site is made again.
    const auto summaries = c.Summaries();
    // The stamp still matches, so this proves that a skin is skipped only if its output is there
    // as well.
    fs::remove(summaries.at("Green").second / "thumb.png");
    EXPECT_EQ(c.Gallery().out, Line(3, 1, 2, 0));
    EXPECT_TRUE(fs::exists(summaries.at("Green").second / "thumb.png"));

    // The program's description, its img folder and the options change every skin's output.
    c.dir.Write("program/setting.txt", std::string(kFixtureLayout) + "//changed\r\n");
    // Three rendered, though no skin's own files have changed: the stamp must cover what all skins
    // share.
    EXPECT_EQ(c.Gallery().out, Line(3, 3, 0, 0));
    WriteBmp(c.Program() / "img" / "logo.bmp", ProgramFixture::Solid(4, 4, kGrey));
    EXPECT_EQ(c.Gallery().out, Line(3, 3, 0, 0));
    // The first run with the option renders everything again and the second nothing, so the option
    // is part of what is remembered.
    EXPECT_EQ(c.Gallery({"--optional"}).out, Line(3, 3, 0, 0));
    EXPECT_EQ(c.Gallery({"--optional"}).out, Line(3, 0, 3, 0));

    // A skin taken away leaves the index and the site.
    fs::remove_all(c.Skins() / "Green");
    // The option is repeated because without it the two skins left would be rendered again and the
    // count would not show that they are untouched.
    EXPECT_EQ(c.Gallery({"--optional"}).out, Line(2, 0, 2, 0));
    EXPECT_EQ(Names(IndexData(c.Site() / "index.html")), (std::set<std::string>{"Blue", "Red"}));
    // The path comes from the summaries read before the skin was removed; the site no longer tells
    // which folder it had.
    EXPECT_FALSE(fs::exists(summaries.at("Green").second));
}

// What decides is the content: a file rewritten in its size, its dates then put back as they
// were (as copying and unpacking tools do), is still a change.
TEST(Gallery, AFileChangedWithItsDatesPutBackIsStillAChange) {
    Collection c;
    const fs::path red = c.Copy("Red");
    ASSERT_EQ(c.Gallery().out, Line(2, 2, 0, 0));
    const auto first = c.Stamps();
    struct stat before {};
    ASSERT_EQ(stat((red / "btn.bmp").c_str(), &before), 0);

    Repaint(red);
    const struct timespec dates[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, (red / "btn.bmp").c_str(), dates, 0), 0);
    struct stat after {};
    ASSERT_EQ(stat((red / "btn.bmp").c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_EQ(c.Gallery().out, Line(2, 1, 1, 0));
    const auto now = c.Stamps();
    EXPECT_NE(now.at("Red"), first.at("Red"));
    EXPECT_EQ(now.at("Blue"), first.at("Blue"));
}

TEST(Gallery, SharesRenderDisjointSetsAndTheIndexListsThemAll) {
    Collection c;
    // Blue comes with the fixture and the loop adds seven copies, so there are eight skins to
    // share out.
    std::set<std::string> all = {"Blue"};
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
        c.Copy(name);
        all.insert(name);
    }
    std::vector<std::set<std::string>> shares;
    size_t rendered = 0;
    for (const char* shard : {"1/2", "2/2"}) {
        // Both shares write into the same site, so the names already there must be known to tell
        // which ones this run added.
        const auto before = c.Summaries();
        const CommandRun run = c.Gallery({"--shard", shard});
        EXPECT_EQ(run.status, 0) << shard;
        // Shares may run at once: none writes the index.
        EXPECT_FALSE(fs::exists(c.Site() / "index.html")) << shard;
        std::set<std::string> share;
        for (const auto& [name, summary] : c.Summaries()) {
            if (!before.contains(name)) {
                share.insert(name);
            }
        }
        // A share counts only its own skins. If the second one rendered a skin of the first again,
        // that skin would be missing from the new names and this line would not match.
        EXPECT_EQ(run.out, Line(share.size(), share.size(), 0, 0)) << shard;
        rendered += share.size();
        shares.push_back(share);
    }
    // Disjoint, and together every skin once; with eight skins neither share is empty.
    EXPECT_EQ(rendered, all.size());
    EXPECT_FALSE(shares[0].empty());
    EXPECT_FALSE(shares[1].empty());

    const CommandRun index = c.Gallery({"--index-only"});
    EXPECT_EQ(index.status, 0);
    // Nothing is rendered here; skins that already have their output count as unchanged.
    EXPECT_EQ(index.out, Line(all.size(), 0, all.size(), 0));
    EXPECT_EQ(Names(IndexData(c.Site() / "index.html")), all);
    // The shares rendered what a whole run would have.
    EXPECT_EQ(c.Gallery().out, Line(all.size(), 0, all.size(), 0));
}

TEST(Gallery, AnIndexOfSkinsNotRenderedYetSaysSo) {
    Collection c;
    const CommandRun run = c.Gallery({"--index-only"});
    EXPECT_EQ(run.status, 1);
    // The fixture's one skin has no output yet, so it counts as failed and the status is 1, but
    // the index is written all the same.
    EXPECT_EQ(run.out, Line(1, 0, 0, 1));
    EXPECT_NE(ReadText(c.Site() / "index.html").find(">Could not be rendered<"), std::string::npos);
}

TEST(Gallery, AFolderIsASkinWhenTheLoadFindsBitmapsInItAsWindowsFindsThem) {
    Collection c;
    const QImage chip = ProgramFixture::Solid(32, 8, kWhite);
    // Folders whose only bitmap lies in a folder of theirs, or directly in them.
    const std::vector<std::pair<std::string, const char*>> bitmaps = {
        {"Cased/Basic_Interface/chip.bmp", "Cased"},
        // With a long s (U+017F), whose case folding is s: Windows opens it as basic_interface.
        {"LongS/BA\xC5\xBFIC_INTERFACE/chip.bmp", "LongS"},
        // In full-width letters: another name on Windows too.
        {"FullWidth/\xEF\xBC\xA2\xEF\xBC\xA1\xEF\xBC\xB3\xEF\xBC\xA9\xEF\xBC\xA3_interface/"
         "chip.bmp",
         nullptr},
        // Beside the basic_interface folder the load reads, empty here.
        {"Shadowed/Basic_Interface/chip.bmp", nullptr},
        // A name in Shift-JIS bytes (スキン.bmp), as a zip made on Japanese Windows unpacks.
        {"ShiftJis/\x83\x58\x83\x4c\x83\x93.bmp", "ShiftJis"},
        // Not a folder of the skin's files.
        {"Deeper/img/chip.bmp", nullptr},
    };
    std::set<std::string> skins = {"Blue"};
    for (const auto& [file, skin] : bitmaps) {
        WriteBmp(c.Skins() / file, chip);
        if (skin) {
            skins.insert(skin);
        }
    }
    fs::create_directories(c.Skins() / "Shadowed" / "basic_interface");

    c.Gallery({"--index-only"});
    EXPECT_EQ(Names(IndexData(c.Site() / "index.html")), skins);
}

TEST(Gallery, OfTheProgramsImgFoldersOnlyTheOneTheLoadReadsChangesTheOutput) {
    Collection c;
    // Beside img, a folder that differs in letter case only: the load reads img.
    WriteBmp(c.Program() / "IMG" / "logo.bmp", ProgramFixture::Solid(4, 4, kGrey));
    ASSERT_EQ(c.Gallery().out, Line(1, 1, 0, 0));
    WriteBmp(c.Program() / "IMG" / "logo.bmp", ProgramFixture::Solid(4, 4, kBlue));
    EXPECT_EQ(c.Gallery().out, Line(1, 0, 1, 0));
    WriteBmp(c.Program() / "img" / "logo.bmp", ProgramFixture::Solid(4, 4, kBlue));
    EXPECT_EQ(c.Gallery().out, Line(1, 1, 0, 0));
}

TEST(Gallery, AHostileNameShowsAsItselfAndIsEscaped) {
    Collection c;
    // The folder gets the raw bytes, which are not valid UTF-8, so this needs a file system that
    // takes names as plain bytes.
    c.Copy(kHostileBytes);
    const CommandRun run = c.Gallery();
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string index = ReadText(c.Site() / "index.html");
    EXPECT_NE(index.find("<span class=\"name\">&lt;b&gt;&amp;&quot;xスキン</span>"),
              std::string::npos);
    // Searches the whole page, so the name may not stand unescaped in the cards' data either,
    // while IndexData must still read it back as it was.
    EXPECT_EQ(index.find("<b>&"), std::string::npos);
    EXPECT_EQ(Names(IndexData(c.Site() / "index.html")),
              (std::set<std::string>{"Blue", kHostileShown}));
    const auto summaries = c.Summaries();
    ASSERT_TRUE(summaries.contains(kHostileShown));
    const fs::path folder = summaries.at(kHostileShown).second;
    // The site's folder is named safely, never with the skin's name.
    EXPECT_EQ(folder.filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(ReadText(folder / "index.html").find("<h1>&lt;b&gt;&amp;&quot;xスキン</h1>"),
              std::string::npos);
}

TEST(Gallery, OnATerminalAProgressLineTellsHowFarItIs) {
    Collection c;
    c.Copy("Red");
    // script gives the command a terminal and copies what it writes there.
    const std::string command = std::string(KELVANE_PROGRAM_DIR) +
                                "/kelvane-render --program-dir " + Quote(c.Program().string()) +
                                " --gallery " + Quote(c.Skins().string()) + " --out " +
                                Quote(c.Site().string()) + " --jobs 1";
    // The command is quoted again for the shell that starts script; the paths inside were quoted
    // for the shell that script starts. The option -e passes the command's status on, and
    // /dev/null takes the typescript.
    const CommandRun run = RunCommand("script -qec " + Quote(command) + " /dev/null");
    // The carriage return and the erase sequence let each progress line replace the one before.
    // With one job the skins finish in a fixed order, Blue and then Red.
    EXPECT_NE(run.out.find("\r\x1b[K[1/2] Blue"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\r\x1b[K[2/2] Red"), std::string::npos) << run.out;
    // Only a part is searched for, since a terminal turns the newline into "\r\n" and the exact
    // text from Line would not be found.
    EXPECT_NE(run.out.find("gallery: 2 skins, 2 rendered"), std::string::npos) << run.out;
}

TEST(Gallery, ALinkPlantedInTheSiteIsReplacedAndNothingOutsideIsWritten) {
    // Each case plants a link after a first run, where the site has a folder or file of its
    // own, to something outside the site; the next run must leave that untouched.
    struct Case {
        const char* name;
        // The planted link, relative to the skin's folder of the site ("" for the folder
        // itself, "../../x" for the site's top).
        std::string link;
        bool toFolder;
    };
    const Case cases[] = {
        {"the skin's folder", "", true},         {"its render.log", "render.log", false},
        {"its page", "index.html", false},       {"its preview", "preview.png", false},
        {"its summary", "summary.json", false},  {"the site's index", "../../index.html", false},
        {"the site's skins folder", "..", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Collection c;
        ASSERT_EQ(c.Gallery().status, 0);
        ASSERT_EQ(c.Summaries().size(), 1u);
        const fs::path folder = c.Summaries().begin()->second.second;
        const fs::path outside = c.dir / "outside";
        fs::create_directories(outside / "inner");
        c.dir.Write("outside/file", "mine");
        c.dir.Write("outside/inner/file", "mine");
        fs::path planted = k.link.empty() ? folder : (folder / k.link).lexically_normal();
        if (!planted.has_filename()) {
            planted = planted.parent_path();
        }
        fs::remove_all(planted);
        fs::create_symlink(k.toFolder ? outside / "inner" : outside / "file", planted);
        // A change, so that the skin is rendered again and its log written.
        Repaint(c.Skin());

        const CommandRun run = c.Gallery();
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(ReadText(outside / "file"), "mine");
        EXPECT_EQ(ReadText(outside / "inner" / "file"), "mine");
        std::set<std::string> inner;
        for (const auto& e : fs::directory_iterator(outside / "inner")) {
            inner.insert(e.path().filename().string());
        }
        EXPECT_EQ(inner, std::set<std::string>{"file"});
        EXPECT_FALSE(fs::is_symlink(planted));
        EXPECT_EQ(c.Summaries().size(), 1u);
        EXPECT_EQ(Names(IndexData(c.Site() / "index.html")), std::set<std::string>{"Blue"});
    }
}

TEST(Gallery, NoLeftoversAreTakenForWhatTheSkinIs) {
    Collection c;
    ASSERT_EQ(c.Gallery().status, 0);
    const fs::path folder = c.Summaries().begin()->second.second;
    // A run killed after the summary was written leaves the log: the next run removes it.
    c.dir.Write(fs::relative(folder / "render.log", c.dir.path()).string(), "killed");
    EXPECT_EQ(c.Gallery().out, Line(1, 0, 1, 0));
    EXPECT_FALSE(fs::exists(folder / "render.log"));

    // A summary whose name was changed: the card shows the skin's own name.
    json summary = json::parse(ReadText(folder / "summary.json"));
    summary["name"] = "Intruder";
    c.dir.Write(fs::relative(folder / "summary.json", c.dir.path()).string(), summary.dump());
    EXPECT_EQ(c.Gallery({"--index-only"}).status, 0);
    EXPECT_EQ(Names(IndexData(c.Site() / "index.html")), std::set<std::string>{"Blue"});
}

TEST(Gallery, ASiteInsideASkinFolderLeavesThatSkinUnchangedOnTheNextRun) {
    Collection c;
    const std::vector<std::string> args = {"--program-dir", c.Program().string(),
                                           "--gallery",     c.Skins().string(),
                                           "--out",         (c.Skin() / "site").string()};
    EXPECT_EQ(RunRender(args).out, Line(1, 1, 0, 0));
    EXPECT_EQ(RunRender(args).out, Line(1, 0, 1, 0));
}

TEST(Gallery, SiteJsonListsEverySkinWithWhatItIsMadeOfAndItsTextFiles) {
    Collection c;
    // Blue brings a readme whose bytes are Shift-JIS, as a Japanese author writes it
    // (説明: "explanation"), and markup that must stay text.
    const fs::path red = c.Copy("Red");
    c.dir.Write("skins/Blue/Readme.TXT", "\x90\xe0\x96\xbe <script>x()</script>\r\n");
    // A text too long to show whole.
    c.dir.Write("skins/Blue/long.txt", std::string(20000, 'a'));
    WriteBmp(red / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(24));
    c.dir.Write("skins/Broken.zip", "PK\x03\x04 cut short");
    ASSERT_EQ(c.Gallery().status, 1);

    const json site = json::parse(ReadText(c.Site() / "site.json"));
    EXPECT_EQ(site["schema"], "kelvane-gallery-site");
    EXPECT_EQ(site["version"], 1);
    // The index holds the same skins, so that it works opened from the disk.
    EXPECT_EQ(site["skins"], IndexData(c.Site() / "index.html"));
    ASSERT_EQ(site["skins"].size(), 3u);
    const json& blue = site["skins"][0];
    const json& broken = site["skins"][1];
    const json& redEntry = site["skins"][2];
    EXPECT_EQ(blue["name"], "Blue");
    EXPECT_EQ(blue["problems"], 0);
    EXPECT_EQ(blue["kinds"], json::object());
    // back, btn, btn_hover and the two texts; the chip in basic_interface.
    EXPECT_EQ(blue["files"], 6);
    EXPECT_EQ(blue["windows"], 1);
    EXPECT_EQ(blue["depths"], json({8, 24}));
    EXPECT_EQ(blue["texts"], 2);
    EXPECT_EQ(blue["words"].get<std::string>().substr(0, 32), "説明 <script>x()</script> aaaa");
    EXPECT_TRUE(blue["changed"].is_string());
    EXPECT_EQ(blue["page"], "skins/" + blue["id"].get<std::string>() + "/index.html");
    EXPECT_EQ(redEntry["kinds"], json({{"size", 1}}));
    EXPECT_EQ(redEntry["depths"], json({8, 24}));
    EXPECT_EQ(broken["rendered"], false);
    EXPECT_TRUE(broken["thumbnail"].is_null());

    const auto summaries = c.Summaries();
    const json& texts = summaries.at("Blue").first["texts"];
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(
        texts[0],
        json({{"name", "Readme.TXT"}, {"text", "説明 <script>x()</script>\r\n"}, {"cut", false}}));
    EXPECT_EQ(texts[1]["name"], "long.txt");
    EXPECT_EQ(texts[1]["text"], std::string(16384, 'a'));
    EXPECT_EQ(texts[1]["cut"], true);
    const json& files = summaries.at("Red").first["files"];
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], json({{"name", "back.bmp"},
                              {"bytes", fs::file_size(red / "back.bmp")},
                              {"depth", 24},
                              {"width", 20},
                              {"height", 10}}));
    EXPECT_EQ(files[1]["depth"], 24);
    EXPECT_EQ(files[1]["width"], 7);
    EXPECT_EQ(files[3]["name"], "basic_interface/chip.bmp");
    const std::string page = ReadText(summaries.at("Blue").second / "index.html");
    EXPECT_NE(page.find("<pre class=\"text\">説明 &lt;script&gt;x()&lt;/script&gt;\r\n</pre>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(Gallery, EachPageOffersItsSkinForDownloadUnlessToldNotTo) {
    Collection c;
    const fs::path zip = WriteArchive(c.Skins() / "Packed.ZIP", FolderEntries(c.Skin(), "Packed/"));
    // Litter stays out of a folder's download, as out of the hand-out package.
    c.dir.Write("skins/Blue/Thumbs.db", "litter");
    ASSERT_EQ(c.Gallery().status, 0);
    auto summaries = c.Summaries();
    const auto& [blue, blueFolder] = summaries.at("Blue");
    const auto& [packed, packedFolder] = summaries.at("Packed.ZIP");
    // A package is offered as it is.
    EXPECT_EQ(packed["download"], "download.zip");
    EXPECT_EQ(ReadText(packedFolder / "download.zip"), ReadText(zip));
    EXPECT_EQ(packed["download_bytes"], fs::file_size(zip));
    // A folder as its hand-out zip, which loads as the same skin.
    EXPECT_EQ(blue["download"], "download.zip");
    EXPECT_EQ(blue["download_bytes"], fs::file_size(blueFolder / "download.zip"));
    const fs::path view = c.dir / "download-view.png";
    ASSERT_EQ(RunRender({"--program-dir", c.Program().string(), "--skin",
                         (blueFolder / "download.zip").string(), "--out", view.string()})
                  .status,
              0);
    EXPECT_TRUE(SameImage(ReadPng(view), ReadPng(blueFolder / "preview.png")));
    EXPECT_EQ(ReadText(blueFolder / "download.zip").find("Thumbs.db"), std::string::npos);
    const std::string page = ReadText(blueFolder / "index.html");
    EXPECT_NE(page.find("<a id=\"download\" href=\"download.zip\" download=\"Blue.zip\">"),
              std::string::npos)
        << page;
    EXPECT_NE(ReadText(packedFolder / "index.html").find("download=\"Packed.ZIP\""),
              std::string::npos);
    const json site = json::parse(ReadText(c.Site() / "site.json"));
    EXPECT_EQ(site["skins"][0]["download"],
              "skins/" + blueFolder.filename().string() + "/download.zip");

    // A download lost from the site is made again; without downloads, every page changes.
    fs::remove(blueFolder / "download.zip");
    EXPECT_EQ(c.Gallery().out, Line(2, 1, 1, 0));
    EXPECT_TRUE(fs::exists(blueFolder / "download.zip"));
    EXPECT_EQ(c.Gallery({"--no-downloads"}).out, Line(2, 2, 0, 0));
    summaries = c.Summaries();
    for (const auto& [name, summary] : summaries) {
        EXPECT_EQ(summary.first["download"], "") << name;
        EXPECT_FALSE(fs::exists(summary.second / "download.zip")) << name;
        EXPECT_EQ(ReadText(summary.second / "index.html").find("Download"), std::string::npos);
    }
    EXPECT_EQ(RunRender({"--skin", c.Skin().string(), "--no-downloads"}).status, 2);
}

// A package's entry damaged behind its header, which the load did not draw at once (an optional
// image, not shown): its row gives no depth nor size, as for a file the load could not read, and
// it makes no optional image of the skin; the same skin whole has one.
TEST(Gallery, AnEntryDamagedBehindItsHeaderIsAFileThatCannotBeRead) {
    std::string layout = kFixtureLayout;
    const std::string button = "btn,2,2,0,btn_hover,NONFILE,\r\n";
    layout.replace(layout.find(button), button.size(),
                   button + "btn_hover,12,2,4,NONFILE,NONFILE,\r\n");
    Collection c;
    c.dir.Write("program/setting.txt", layout);
    WriteArchive(c.Skins() / "Whole.zip", FolderEntries(c.Skin(), "Whole/"));
    const fs::path damaged =
        WriteArchive(c.Skins() / "Damaged.zip", FolderEntries(c.Skin(), "Damaged/"));
    DamageZipEntry(damaged, "Damaged/btn_hover.bmp", ZipDamage::Crc);
    ASSERT_EQ(c.Gallery().out, Line(3, 3, 0, 0));

    const auto summaries = c.Summaries();
    const auto row = [&](const std::string& skin) {
        for (const json& f : summaries.at(skin + ".zip").first["files"]) {
            if (f["name"] == skin + "/btn_hover.bmp") {
                return f;
            }
        }
        return json();
    };
    const auto size = fs::file_size(c.Skin() / "btn_hover.bmp");
    EXPECT_EQ(row("Whole"), json({{"name", "Whole/btn_hover.bmp"},
                                  {"bytes", size},
                                  {"depth", 8},
                                  {"width", 6},
                                  {"height", 4}}));
    EXPECT_EQ(row("Damaged"), json({{"name", "Damaged/btn_hover.bmp"},
                                    {"bytes", size},
                                    {"depth", 0},
                                    {"width", 0},
                                    {"height", 0}}));
    EXPECT_EQ(summaries.at("Whole.zip").first["optional"], true);
    EXPECT_EQ(summaries.at("Damaged.zip").first["optional"], false);
    EXPECT_EQ(summaries.at("Damaged.zip").first["findings"][0]["kind"], "unreadable");
}
