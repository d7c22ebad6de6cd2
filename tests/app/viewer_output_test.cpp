// The viewer's outputs: written as kelvane-render writes them, and never over a file the viewer
// reads, whatever names it (tests/render holds kelvane-render's side).
#include "output_fixture.h"
#include "support/run_command.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ViewerOutputs, TheContactSheetIsKelvaneRendersFileWrittenThroughANewOne) {
    ProgramFixture f;
    // The viewer labels the panels in the tools' language, kelvane-render in English: the
    // shipped languages, English first.
    std::filesystem::copy_file(std::filesystem::path(KELVANE_SOURCE_DIR) / "data" / "program" /
                                   "language.txt",
                               f.Program() / "language.txt");
    const std::filesystem::path rendered = f.dir / "rendered.png";
    ASSERT_EQ(RunRender({"--program-dir", f.Program().string(), "--skin", f.Skin().string(),
                         "--sheet", rendered.string()})
                  .status,
              0);
    // The viewer's file is chosen where a hard link of another file lies: a file written in
    // place would change that other file too.
    const std::filesystem::path viewer = f.dir / "viewer.png";
    const std::filesystem::path other = f.dir / "other.txt";
    f.dir.Write("other.txt", "kept");
    std::filesystem::create_hard_link(other, viewer);
    f.Start();
    f.Open(f.Skin());
    f.host.saveFiles.push_back(viewer.string());
    f.form->Item("ContactSheet").Click();
    EXPECT_TRUE(f.host.events.empty());
    EXPECT_EQ(ReadAll(viewer), ReadAll(rendered));
    EXPECT_EQ(ReadAll(other), "kept");
    const QImage saved(QString::fromStdString(viewer.string()));
    EXPECT_EQ(saved.dotsPerMeterX(), 3780);
    EXPECT_EQ(saved.dotsPerMeterY(), 3780);
}

TEST(ViewerOutputs, AnOutputOntoAnInputIsRefusedWithAMessage) {
    struct Case {
        const char* item;
        const char* target; // below the fixture's folder
    };
    const Case cases[] = {
        {"ExportPicture", "skins/Blue/back.bmp"},
        {"ExportPicture", "hard"},
        {"ExportPicture", "program/kelvane.ini"},
        {"ContactSheet", "program/setting.txt"},
        {"ContactSheet", "program/img/logo.bmp"},
        {"ContactSheet", "soft"},
        {"MakePackage", "bg.jpg"},
        {"MakePackage", "program/language.txt"},
        {"MakePackage", "skins/Blue/btn_hover.bmp"},
    };
    Inputs f;
    f.Start();
    f.Open(f.Skin());
    f.host.pictures.push_back((f.dir / "bg.jpg").string());
    f.form->Item("H1").Click();
    ASSERT_TRUE(f.host.events.empty());
    const std::map<std::string, std::string> before = Tree(f.dir.path());
    for (const Case& c : cases) {
        f.host.events.clear();
        f.host.saveFiles.push_back((f.dir / c.target).string());
        f.form->Item(c.item).Click();
        ASSERT_EQ(f.host.events.size(), 1u) << c.item << " " << c.target;
        const QString text = f.host.events[0].text;
        EXPECT_TRUE(text.contains("is a file this run reads") ||
                    text.contains("it is a file the viewer reads"))
            << c.item << " " << c.target << ": " << text.toStdString();
        EXPECT_EQ(Tree(f.dir.path()), before) << c.item << " " << c.target;
    }
}
