// A skin in a package opens wherever a folder opens, and shows what the folder shows.
#include "authoring/handout_report.h"
#include "authoring/live_reload.h"
#include "io/ini_file.h"
#include "io/package.h"
#include "present/tool_lines.h"
#include "present/tool_texts.h"
#include "program_fixture.h"
#include "skin/skin_names.h"
#include "support/archive_writer.h"
#include "support/image_compare.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The fixture's skin, one folder deep in a zip as skins are handed out, with the litter a Mac
// leaves beside it.
struct Packaged : ProgramFixture {
    // Within this struct the name means this method and hides the class from base/package.h. The
    // tests outside it can still write Package::Open.
    std::filesystem::path Package() const { return dir / "Blue.zip"; }

    // Packs the skin folder as it is on disk at the time of the call, so a test that changes a
    // bitmap has to call it again. The file keeps the name Blue.zip whatever the format.
    void Pack(ArchiveFormat format = ArchiveFormat::Zip) {
        std::vector<ArchiveEntry> entries = FolderEntries(Skin(), "Blue/");
        entries.push_back({"__MACOSX/Blue/._back.bmp", "mac", ArchiveEntry::Type::File, false});
        WriteArchive(Package(), entries, format);
    }

    // The view with the skin opened from its folder, in a program of its own.
    QImage FolderView() {
        ProgramFixture other;
        std::filesystem::remove_all(other.Skin());
        std::filesystem::copy(Skin(), other.Skin(), std::filesystem::copy_options::recursive);
        other.Start();
        other.Open(other.Skin());
        return other.form->Session().View();
    }

    void OpenPackage(const std::filesystem::path& package) {
        // The answer has to be queued before the click, because the dialog is answered from the
        // queue while the click is handled.
        host.openFiles.push_back(package.string());
        form->Item("OpenPackage").Click();
    }
};

} // namespace

TEST(OpenPackage, TheToolsItemOpensAPackageAsOpenOpensAFolder) {
    for (const ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::SevenZip}) {
        Packaged f;
        f.Pack(format);
        const QImage expected = f.FolderView();
        f.Start();
        EXPECT_FALSE(f.form->Item("MakePackage").Enabled);
        f.OpenPackage(f.Package());
        EXPECT_TRUE(f.host.events.empty()) << f.host.events.front().text.toStdString();
        ASSERT_TRUE(f.form->Session().Shown().Loaded);
        EXPECT_EQ(f.host.openFileStarts,
                  std::vector<std::string>{"C:\\Program Files\\Halvorn\\Duskmere\\skin"});
        EXPECT_EQ(f.form->OpenDir1(), f.Package().string());
        EXPECT_EQ(f.form->Session().Place(), SkinPlace::Package(f.Package()));
        EXPECT_EQ(f.form->Caption, "Blue.zip - Test Layout");
        EXPECT_EQ(f.form->Label2.Caption, "Blue.zip");
        EXPECT_TRUE(f.form->Item("MakePackage").Enabled);
        EXPECT_TRUE(SameImage(f.form->Session().View(), expected));
        // The skin folder inside is Blue/, its basic_interface beside its files.
        const LoadRecord& load = f.form->Session().ShownLoad();
        ASSERT_TRUE(load.package);
        EXPECT_EQ(load.folders[kSkinList].source->PathInPackage(), "Blue/");
        EXPECT_EQ(load.folders[kBasicInterfaceList].source->PathInPackage(),
                  "Blue/basic_interface/");
        EXPECT_EQ(FileLabel(load, f.form->Session().Shown().Layout.FileList, 3),
                  "Blue/basic_interface/chip.bmp");
        EXPECT_EQ(FileLabel(load, f.form->Session().Shown().Layout.FileList, 4), "img/logo.bmp");
    }
}

TEST(OpenPackage, TheNextDialogStartsAtThePackageAndTheSettingsFileKeepsIt) {
    Packaged f;
    f.Pack();
    f.Start();
    f.OpenPackage(f.Package());
    f.form->Item("OpenPackage").Click(); // cancelled
    EXPECT_EQ(f.host.openFileStarts.back(), f.Package().string());
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
    // The folder commands go on as ever after a package: Open 2 a folder, Reload it.
    f.host.folders.push_back(f.Skin().string());
    f.form->Item("W1").Click();
    EXPECT_EQ(f.form->Session().Place(), SkinPlace::Folder(f.Skin()));
    EXPECT_EQ(f.form->Caption, "Blue - Test Layout");
    EXPECT_FALSE(f.form->Session().ShownLoad().package);
    f.form->Item("R1").Click();
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
    EXPECT_FALSE(f.form->Session().ShownLoad().package);
    f.form->FormClose();
    const IniFile ini(f.form->SettingsFile());
    EXPECT_EQ(ini.ReadString("Main", "OpenDir1", ""), f.Package().string());
    EXPECT_EQ(ini.ReadString("Main", "OpenDir2", ""), f.Skin().string());
}

TEST(OpenPackage, ADroppedPackageOpensWithoutChangingTheStartFolders) {
    Packaged f;
    f.Pack();
    f.Start();
    f.form->WMDropFiles({f.Package().string()});
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
    EXPECT_EQ(f.form->Caption, "Blue.zip - Test Layout");
    EXPECT_EQ(f.form->OpenDir1(), "C:\\Program Files\\Halvorn\\Duskmere\\skin");
}

TEST(OpenPackage, ReloadAndLiveReloadReadThePackageAgain) {
    Packaged f;
    f.Pack();
    f.Start();
    f.OpenPackage(f.Package());
    LiveReload reload(f.form->Session(), f.host);
    const auto status = [&] {
        return LiveReloadStatus(reload, ToolLanguageFor(f.form->LanguageName()));
    };
    const std::vector<std::filesystem::path> watched = reload.WatchedPaths();
    EXPECT_NE(std::find(watched.begin(), watched.end(), f.Package()), watched.end());
    EXPECT_NE(std::find(watched.begin(), watched.end(), f.Program() / "setting.txt"),
              watched.end());

    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kGreen), Depth(24));
    f.Pack();
    reload.FilesChanged({f.Package()});
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 5, 6, 1, 1, {kGreen}));

    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kWhite), Depth(24));
    f.Pack();
    f.form->Item("R1").Click();
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 5, 6, 1, 1, {kWhite}));
    // A package caught half-written keeps the last good view.
    f.dir.Write("Blue.zip", "PK\x03\x04 cut short");
    reload.FilesChanged({f.Package()});
    EXPECT_NE(status().indexOf("Blue.zip"), -1) << status().toStdString();
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 5, 6, 1, 1, {kWhite}));
    EXPECT_TRUE(f.host.events.empty());
}

// The hover look is not drawn at once, so the load looks only at the start of its entry. Live
// reload reads it whole all the same: one damaged behind its header keeps the last good load,
// as any file that cannot be read does, and is told in the tools' language; a package damaged
// so when it was opened reloads as a folder with an unreadable file does.
TEST(OpenPackage, LiveReloadKeepsTheLastLoadForAnEntryDamagedBehindItsHeader) {
    Packaged f;
    f.Pack();
    f.Start();
    f.OpenPackage(f.Package());
    LiveReload reload(f.form->Session(), f.host);
    const auto packDamaged = [&](uint32_t back) {
        WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, back), Depth(24));
        f.Pack();
        DamageZipEntry(f.Package(), "Blue/btn_hover.bmp", ZipDamage::Crc);
    };

    packDamaged(kGreen);
    EXPECT_EQ(reload.FilesChanged({f.Package()}), LiveReload::Outcome::Waiting);
    EXPECT_EQ(reload.WaitEnded(), LiveReload::Outcome::Failed);
    EXPECT_EQ(LiveReloadStatus(reload, ToolLanguage::English),
              "Live reload failed: cannot read Blue/btn_hover.bmp: its data does not match its "
              "CRC: the package is damaged");
    EXPECT_EQ(
        LiveReloadStatus(reload, ToolLanguage::Japanese),
        QString::fromUtf8(u8"自動再読込に失敗: Blue/btn_hover.bmp を読めません: 展開したデータ"
                          u8"が CRC と合いません（パッケージが壊れています）"));
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 5, 6, 1, 1, {kRed}));

    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kGreen), Depth(24));
    f.Pack();
    EXPECT_EQ(reload.FilesChanged({f.Package()}), LiveReload::Outcome::Committed);
    EXPECT_EQ(LiveReloadStatus(reload, ToolLanguage::English), "");
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 5, 6, 1, 1, {kGreen}));

    packDamaged(kGreen);
    f.OpenPackage(f.Package());
    packDamaged(kWhite);
    EXPECT_EQ(reload.FilesChanged({f.Package()}), LiveReload::Outcome::Committed);
    EXPECT_EQ(LiveReloadStatus(reload, ToolLanguage::English), "");
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 5, 6, 1, 1, {kWhite}));
    EXPECT_TRUE(f.host.events.empty());
}

TEST(OpenPackage, APackageThatCannotBeReadStopsTheLoadNamingItInTheChosenLanguage) {
    // Japanese names the package by its name and says why from the reason's code; English keeps
    // the words, which name it by its path. With a skin on the view, that skin stays.
    for (const bool english : {true, false}) {
        for (const bool skinShown : {false, true}) {
            SCOPED_TRACE(std::string(english ? "English" : "Japanese") +
                         (skinShown ? ", a skin shown" : ""));
            Packaged f;
            if (english) {
                std::filesystem::copy_file(std::filesystem::path(KELVANE_SOURCE_DIR) / "data" /
                                               "program" / "language.txt",
                                           f.Program() / "language.txt");
            }
            f.dir.Write("Blue.zip", "not a package at all");
            f.Start();
            if (skinShown) {
                f.Open(f.Skin());
                ASSERT_TRUE(f.form->Session().Shown().Loaded);
            }
            f.OpenPackage(f.Package());
            EXPECT_EQ(f.form->Session().Shown().Loaded, skinShown);
            ASSERT_EQ(f.host.events.size(), 1u);
            EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Error);
            const QString expected =
                english ? QString::fromStdString(f.Package().string()) +
                              " is not a package this program reads (zip, LZH, 7z): "
                        : QString::fromUtf8(reinterpret_cast<const char*>(
                              u8"Blue.zip を読めません: このプログラムが読めるパッケージ（zip、"
                              u8"LZH、7z）ではありません: "));
            EXPECT_TRUE(f.host.events[0].text.startsWith(expected))
                << f.host.events[0].text.toStdString();
            if (!skinShown) {
                ASSERT_TRUE(f.form->Session().ShownLoad().stop);
                EXPECT_EQ(f.form->Session().ShownLoad().stop->kind, LoadStop::Kind::Error);
            }
        }
    }
}

TEST(OpenPackage, TheKeptPackagesOfOtherToolsShowWhatTheirFolderShows) {
    // tests/data/packages: the skin folder mini/, and the same skin as other programs pack it
    // (see make-packages there), its button named ボタン in Shift-JIS or Unicode.
    const std::filesystem::path data =
        std::filesystem::path(KELVANE_SOURCE_DIR) / "tests" / "data" / "packages";
    std::string layout = kFixtureLayout;
    layout.replace(layout.find("btn,6,4"), 3, Sjis(u8"ボタン"));
    layout.replace(layout.find("btn,2,2"), 3, Sjis(u8"ボタン"));
    ProgramFixture folder(layout);
    folder.Start();
    folder.form->SetFileCheck(true);
    folder.Open(data / "mini");
    ASSERT_TRUE(folder.form->Session().Shown().Loaded);
    ASSERT_TRUE(folder.host.events.empty()) << folder.host.events.front().text.toStdString();
    for (const char* name : {"sjis.zip", "mini.7z", "mini.lzh"}) {
        SCOPED_TRACE(name);
        ProgramFixture f(layout);
        f.Start();
        f.form->SetFileCheck(true);
        f.host.openFiles.push_back((data / name).string());
        f.form->Item("OpenPackage").Click();
        EXPECT_TRUE(f.host.events.empty()) << f.host.events.front().text.toStdString();
        ASSERT_TRUE(f.form->Session().Shown().Loaded);
        EXPECT_EQ(f.form->Session().ShownLoad().folders[kSkinList].source->PathInPackage(),
                  "Mini/");
        EXPECT_TRUE(SameImage(f.form->Session().View(), folder.form->Session().View()));
        EXPECT_TRUE(HandOutReport(f.form->Session()).empty());
    }
}

TEST(OpenPackage, ThePackageCommandsAreInTheToolsMenuInTheChosenLanguage) {
    Packaged f;
    f.Start();
    const MenuItem& tools = f.form->Item("Tools1");
    std::vector<std::string> names;
    for (size_t i = 0; i < tools.Count(); ++i) {
        names.push_back(tools[i].Name());
    }
    // Open and make stand side by side in the Tools menu.
    const auto open = std::find(names.begin(), names.end(), "OpenPackage");
    ASSERT_NE(open, names.end());
    // Checked before the neighbour is read, since OpenPackage could be the last item of the menu.
    ASSERT_NE(open + 1, names.end());
    EXPECT_EQ(*(open + 1), "MakePackage");
    // Without language.txt the built-in texts are Japanese, and so are the tools'.
    EXPECT_EQ(f.form->Item("OpenPackage").Caption, Sjis(u8"パッケージを開く(&K)..."));
    EXPECT_EQ(f.form->Item("MakePackage").Caption, Sjis(u8"配布パッケージを作る(&H)..."));
    for (const ToolLanguage language : {ToolLanguage::English, ToolLanguage::Japanese}) {
        for (const ToolText text :
             {ToolText::OpenPackage, ToolText::OpenPackageTitle, ToolText::PackageFilter,
              ToolText::MakePackage, ToolText::MakePackageTitle, ToolText::ZipFilter,
              ToolText::PackageWritten, ToolText::PackageRefused}) {
            // Menu captions and messages go through Shift-JIS: every character must be in it.
            const QString shown = ToolTextOf(text, language);
            EXPECT_FALSE(shown.isEmpty());
            // A character that Shift-JIS lacks would not survive the way there and back. The list
            // above is written out by hand, so a new text for packages has to be added to it to be
            // checked.
            EXPECT_EQ(DecodeSjis(EncodeSjis(shown)), shown);
        }
    }
}

TEST(MakePackage, TheToolsItemSavesWhereThePersonSaysAndRefusesAFaultySkin) {
    Packaged f;
    f.Start();
    f.Open(f.Skin());
    // Cancelled: nothing happens; the dialog offered the skin's name beside it.
    f.form->Item("MakePackage").Click();
    EXPECT_EQ(f.host.saveFileSuggestions, std::vector<std::string>{f.Skin().string() + ".zip"});
    EXPECT_FALSE(std::filesystem::exists(f.Skin().string() + ".zip"));

    const auto out = f.dir / "hand-out.zip";
    f.host.saveFiles.push_back(out.string());
    f.form->Item("MakePackage").Click();
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Message);
    EXPECT_NE(f.host.events[0].text.indexOf("hand-out.zip"), -1);
    EXPECT_EQ(Package::Open(out)->Entries().size(), 4u);

    // A missing file: refused when the author does not make it anyway, and the report window
    // shows why.
    std::filesystem::remove(f.Skin() / "btn.bmp");
    f.form->Item("R1").Click();
    const auto refused = f.dir / "refused.zip";
    f.host.saveFiles.push_back(refused.string());
    f.host.answers.push_back(false);
    f.host.events.clear();
    f.form->Item("MakePackage").Click();
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_TRUE(f.form->ReportShown());
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_NE(f.host.events[0].text.indexOf("1"), -1) << f.host.events[0].text.toStdString();

    // From a package, the dialog offers a name that is not the package's.
    f.Pack();
    f.OpenPackage(f.Package());
    f.form->Item("MakePackage").Click();
    EXPECT_EQ(f.host.saveFileSuggestions.back(), (f.dir / "Blue-handout.zip").string());
}

TEST(OpenPackage, ThePackageIsReadUnderABarOfItsOwnBeforeTheFilesBar) {
    // Many entries in the skin's folder, as a package that takes a while to read has.
    Packaged f;
    std::vector<ArchiveEntry> entries = FolderEntries(f.Skin(), "Blue/");
    for (int i = 0; i < 3000; ++i) {
        entries.push_back({"Blue/notes/" + std::to_string(i) + ".txt", "x"});
    }
    WriteArchive(f.Package(), entries);
    f.Start();
    f.host.progress.clear();
    f.OpenPackage(f.Package());
    ASSERT_TRUE(f.form->Session().Current().Loaded);
    ASSERT_EQ(f.host.progress.size(), 3u); // the package, the files, the windows
    const HeadlessHost::ProgressRecord& reading = f.host.progress[0];
    EXPECT_EQ(reading.max, Package::kReadSteps);
    EXPECT_EQ(reading.steps, Package::kReadSteps);
    EXPECT_FALSE(reading.open);
    EXPECT_EQ(std::tuple(reading.top, reading.left, reading.width, reading.height),
              std::tuple(224, 156, 297, 21));
    EXPECT_EQ(f.host.progress[1].max, 5); // one step per file of the lists
}

TEST(OpenPackage, APackageThatCannotBeReadChangesNothingOfTheSkinOnTheView) {
    Packaged f;
    f.Pack(ArchiveFormat::SevenZip);
    const std::filesystem::path sevenZip = f.dir / "Blue.7z";
    std::filesystem::rename(f.Package(), sevenZip);
    // A 7z cut short holds nothing that can be read.
    const std::string whole = ReadAll(sevenZip);
    const std::filesystem::path cut = f.dir.Write("cut.7z", whole.substr(0, whole.size() / 2));
    f.Start();
    f.OpenPackage(sevenZip);
    ASSERT_TRUE(f.form->Session().Current().Loaded);
    const QImage before = f.form->Session().View().copy();
    const uint64_t loads = f.form->LoadCount();

    f.OpenPackage(cut);
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Error);
    EXPECT_NE(f.host.events[0].text.indexOf("cut.7z"), -1) << f.host.events[0].text.toStdString();
    f.host.events.clear();
    EXPECT_EQ(f.form->LoadCount(), loads);
    EXPECT_EQ(f.form->Session().Place(), SkinPlace::Package(sevenZip));
    EXPECT_EQ(f.form->Caption, "Blue.7z - Test Layout");
    EXPECT_EQ(f.form->Label2.Caption, "Blue.7z");
    EXPECT_TRUE(f.form->Session().Current().Loaded);
    EXPECT_TRUE(SameImage(f.form->Session().View(), before));
    for (const char* name : {"R1", "ExportPicture", "MakePackage", "CompareWith", "ContactSheet"}) {
        EXPECT_TRUE(f.form->Item(name).Enabled) << name;
    }
    // The report says why the attempt stopped, naming the package.
    ASSERT_TRUE(f.form->Session().AttemptStop());
    EXPECT_EQ(f.form->Session().AttemptStop()->package, "cut.7z");

    // Hover still answers: the button at 7,8 lights green.
    f.form->ImageBackMouseMove(false, 8, 9);
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 8, 9, 1, 1, {kGreen}));
    // Export picture names the skin on the view.
    f.host.saveFiles.push_back(std::nullopt);
    f.form->Item("ExportPicture").Click();
    ASSERT_EQ(f.host.saveFileSuggestions.size(), 1u);
    EXPECT_EQ(std::filesystem::path(f.host.saveFileSuggestions[0]).filename(), "Blue.7z.png");

    // The next load that commits clears the stopped attempt.
    f.form->Item("R1").Click();
    EXPECT_FALSE(f.form->Session().AttemptStop());
}

TEST(MakePackage, ProblemsAreListedAndThePackageCanBeMadeAnyway) {
    for (const char* language : {"English", "Japanese"}) {
        SCOPED_TRACE(language);
        Packaged f;
        std::filesystem::copy_file(std::filesystem::path(KELVANE_SOURCE_DIR) / "data" / "program" /
                                       "language.txt",
                                   f.Program() / "language.txt");
        std::filesystem::remove(f.Skin() / "btn.bmp");
        WriteBmp(f.Skin() / "btn_hover.bmp", ProgramFixture::Solid(7, 4, kGreen), Depth(8));
        f.Start();
        MenuItem& options = f.form->Item("O1");
        for (size_t i = 0; i < options.Count(); ++i) {
            if (options[i].Caption == language) {
                options[i].Click();
            }
        }
        f.Open(f.Skin());
        f.host.events.clear();
        const auto out = f.dir / "anyway.zip";
        f.host.saveFiles.push_back(out.string());
        f.host.answers.push_back(true);
        f.form->Item("MakePackage").Click();
        ASSERT_EQ(f.host.events.size(), 2u);
        EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Question);
        const QString asked = f.host.events[0].text;
        const bool english = std::string(language) == "English";
        const QStringList lines = asked.split('\n');
        // The count, each problem on a line of its own, and the question.
        ASSERT_EQ(lines.size(), 6) << asked.toStdString();
        EXPECT_EQ(lines[0], ToolTextOf(ToolText::PackageRefused, ToolLanguageFor(language)).arg(2));
        EXPECT_EQ(lines[2],
                  english ? QString("btn.bmp: no such file in the folder")
                          : QString::fromUtf8(u8"btn.bmp: フォルダにこのファイルがありません"));
        EXPECT_EQ(lines[3],
                  english ? QString("btn_hover.bmp: 7 x 4 pixels; setting.txt expects 6 x 4")
                          : QString::fromUtf8(
                                u8"btn_hover.bmp: 7 x 4 ピクセル。setting.txt では 6 x 4 です"));
        EXPECT_EQ(lines[5], english ? QString("Make the package anyway?")
                                    : QString::fromUtf8(u8"それでもパッケージを作りますか？"));
        // Made anyway, with the files that are there.
        EXPECT_EQ(f.host.events[1].kind, HeadlessHost::Event::Kind::Message);
        ASSERT_TRUE(std::filesystem::exists(out));
        EXPECT_EQ(Package::Open(out)->Entries().size(), 3u);
    }
}

TEST(MakePackage, WhyNoPackageWasWrittenIsToldInTheToolsLanguage) {
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "Japanese");
        Packaged f;
        std::filesystem::copy_file(std::filesystem::path(KELVANE_SOURCE_DIR) / "data" / "program" /
                                       "language.txt",
                                   f.Program() / "language.txt");
        f.Start();
        MenuItem& options = f.form->Item("O1");
        for (size_t i = 0; i < options.Count(); ++i) {
            if (options[i].Caption == (english ? "English" : "Japanese")) {
                options[i].Click();
            }
        }
        f.Open(f.Skin());
        f.host.events.clear();
        const std::filesystem::path fifo = f.dir / "fifo.zip";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        f.host.saveFiles.push_back(fifo.string());
        f.form->Item("MakePackage").Click();
        ASSERT_EQ(f.host.events.size(), 1u);
        EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Error);
        EXPECT_EQ(f.host.events[0].text,
                  english
                      ? QString::fromStdString(fifo.string() + " is not a regular file")
                      : QString::fromStdString(fifo.string()) +
                            QString::fromUtf8(u8" に書き込めません: 通常のファイルではありません"));
    }
}
