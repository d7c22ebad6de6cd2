// The skin session on its own, without the main form or a menu: its options drive the loads, one
// recipe stages every load with what its argument keeps, a comparison holds both versions and
// every command acts on the current one, and each committed load is announced once.
#include "../app/program_fixture.h"
#include "authoring/live_reload.h"
#include "session/session.h"
#include "support/image_compare.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The fixture's files, loaded by a session alone.
struct Session : ProgramFixture {
    SkinSession session{host, Program(), Program() / "kelvane.ini"};

    Session() { session.StartView(848, 564); }

    void Load(const std::filesystem::path& skin) {
        session.SetPlace(SkinPlace::Folder(skin));
        session.Load();
    }

    // A copy of the skin whose button is green, loaded as the other version of a comparison.
    void CompareWithGreenButton() {
        const std::filesystem::path old = dir / "skins" / "Old";
        std::filesystem::copy(Skin(), old, std::filesystem::copy_options::recursive);
        WriteBmp(old / "btn.bmp", Solid(6, 4, kGreen), Depth(8));
        ASSERT_FALSE(session.CompareWith(SkinPlace::Folder(old), "Old").has_value());
        ASSERT_TRUE(session.Comparing());
    }

    size_t Questions() const {
        return size_t(std::count_if(host.events.begin(), host.events.end(), [](const auto& e) {
            return e.kind == HeadlessHost::Event::Kind::Question;
        }));
    }
};

const vWindow& Window(const Viewer& viewer, const char* name) {
    for (const vWindow& w : viewer.Layout.Windows) {
        if (w.Name == name) {
            return w;
        }
    }
    throw std::logic_error(std::string("no window ") + name);
}

} // namespace

TEST(SkinSession, ItsOptionsDriveTheLoadWithoutAnyMenu) {
    Session f;
    // A button of the wrong size, which the file check asks about.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(8));
    f.session.CheckSet(kPresetFried);
    f.session.SetOptionalShown(true);
    f.session.SetFileCheck(true);
    f.host.answers = {false};
    f.Load(f.Skin());

    ASSERT_TRUE(f.session.Current().Loaded);
    EXPECT_FALSE(Window(f.session.Current(), "Main").Visible);
    EXPECT_TRUE(Window(f.session.Current(), "Other").Visible);
    EXPECT_TRUE(f.session.Current().OptionalShown);
    EXPECT_EQ(f.Questions(), 1u);
    // Answered No: the check is off for the loads that follow.
    EXPECT_FALSE(f.session.FileCheck());
    EXPECT_EQ(f.session.Place(), SkinPlace::Folder(f.Skin()));
}

TEST(SkinSession, AReloadKeepsWhatItsArgumentSays) {
    struct Case {
        const char* what;
        SkinSession::Keep keep;
        int mainLeft;
        size_t questions;
    };
    const Case cases[] = {
        // Open and Reload: the checked set places the windows, and the check asks.
        {"options", SkinSession::Keep::Options, 5, 1},
        // Live reload and another version: the windows stand where they stood; nothing is asked.
        {"arrangement", SkinSession::Keep::Arrangement, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session f;
        f.Load(f.Skin());
        ASSERT_TRUE(f.session.Current().Loaded);
        f.session.Edit().Layout.Windows[0].Left = 1;
        f.session.SetFileCheck(true);
        WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(8));

        Viewer next;
        const LoadOutcome outcome = f.session.Stage(next, f.session.Place(), c.keep, f.host);
        EXPECT_TRUE(outcome.loaded);
        EXPECT_EQ(Window(next, "Main").Left, c.mainLeft);
        EXPECT_EQ(f.Questions(), c.questions);
        // Staging commits nothing: the loaded version is as it was.
        EXPECT_EQ(Window(f.session.Current(), "Main").Left, 1);
        EXPECT_EQ(f.session.LoadCount(), 1u);
    }
}

TEST(SkinSession, ACommandDuringAComparisonActsOnTheCurrentVersion) {
    struct Case {
        const char* what;
        std::function<void(SkinSession&)> command;
        std::function<bool(const Viewer&)> done;
    };
    const QImage grey = ProgramFixture::Solid(4, 4, kGrey);
    const Case cases[] = {
        {"a layout set", [](SkinSession& s) { s.ApplySet(kPresetFried); },
         [](const Viewer& v) { return Window(v, "Other").Visible && !Window(v, "Main").Visible; }},
        {"a background", [&](SkinSession& s) { s.LayBackground(grey); },
         [](const Viewer& v) { return PixelAt(v.BackBitmap, 0, 0) == kGrey; }},
        {"the optional images", [](SkinSession& s) { s.SetOptionalShown(true); },
         [](const Viewer& v) { return v.OptionalShown; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session f;
        f.Load(f.Skin());
        f.CompareWithGreenButton();
        f.session.ExchangeVersions();
        ASSERT_TRUE(f.session.OtherShown());
        // The button's pixel on the view: the other version's green.
        ASSERT_EQ(PixelAt(f.session.View(), 10, 9), kGreen);

        c.command(f.session);
        EXPECT_FALSE(f.session.OtherShown());
        EXPECT_TRUE(f.session.Comparing());
        EXPECT_TRUE(c.done(f.session.Current()));
        EXPECT_EQ(&f.session.Shown(), &f.session.Current());
        // The current version's pixels, its own blue button where the set shows it.
        EXPECT_NE(PixelAt(f.session.View(), 10, 9), kGreen);
        // The other version follows once the command is through.
        f.session.FollowShown();
        EXPECT_TRUE(c.done(f.session.Other()));
    }
}

TEST(SkinSession, BothVersionsStandSideBySideAndNeitherIsMovedIntoTheOther) {
    Session f;
    f.Load(f.Skin());
    f.CompareWithGreenButton();
    const Viewer* current = &f.session.Current();
    const Viewer* other = &f.session.Other();
    f.session.ExchangeVersions();
    EXPECT_EQ(&f.session.Shown(), other);
    EXPECT_EQ(&f.session.Hidden(), current);
    EXPECT_EQ(PixelAt(f.session.Current().View, 10, 9), kBlue);
    EXPECT_EQ(PixelAt(f.session.Other().View, 10, 9), kGreen);
    EXPECT_EQ(f.session.CurrentLoad().folders[kSkinList].source->DiskPath(), f.Skin());
    // A reload loads the current version, whichever is shown.
    ASSERT_EQ(f.session.ReloadQuietly(false), std::nullopt);
    EXPECT_FALSE(f.session.OtherShown());
    EXPECT_EQ(PixelAt(f.session.View(), 10, 9), kBlue);
    EXPECT_EQ(PixelAt(f.session.Other().View, 10, 9), kGreen);
}

TEST(SkinSession, AVersionThatDoesNotLoadIsNoComparisonAndSaysWhy) {
    Session f;
    f.Load(f.Skin());
    const size_t events = f.host.events.size();
    const std::optional<LoadStop> stop =
        f.session.CompareWith(SkinPlace::Package(f.dir / "Gone.zip"), "Gone.zip");
    ASSERT_TRUE(stop.has_value());
    EXPECT_TRUE(stop->message.contains("Gone.zip")) << stop->message.toStdString();
    EXPECT_FALSE(f.session.Comparing());
    // Asked nothing, told nothing.
    EXPECT_EQ(f.host.events.size(), events);
}

TEST(SkinSession, EachCommittedLoadIsAnnouncedOnce) {
    Session f;
    int heard = 0;
    f.session.onCommitted = [&](const LoadOutcome&) { ++heard; };
    auto announced = [&] {
        return std::count(f.host.stateChanges.begin(), f.host.stateChanges.end(),
                          Aspect::SkinLoaded);
    };
    f.Load(f.Skin());
    EXPECT_EQ(announced(), 1);
    ASSERT_EQ(f.session.ReloadQuietly(false), std::nullopt);
    EXPECT_EQ(announced(), 2);
    // A reload that finds a file cut short commits nothing.
    f.dir.Write("skins/Blue/btn.bmp", "BM");
    EXPECT_NE(f.session.ReloadQuietly(false), std::nullopt);
    Viewer other;
    HeadlessHost quiet;
    f.session.StageVersion(other, f.session.Place(), quiet);
    EXPECT_EQ(announced(), 2);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(f.session.LoadCount(), 2u);
}

namespace {

// Tells whether live reload's attempt was under way when the load it made was announced.
class WatchingHost : public HeadlessHost {
public:
    const LiveReload* reload = nullptr;
    std::vector<bool> attemptingAtCommit;

    void StateChanged(Aspect aspect) override {
        HeadlessHost::StateChanged(aspect);
        if (aspect == Aspect::SkinLoaded && reload) {
            attemptingAtCommit.push_back(reload->Attempting());
        }
    }
};

} // namespace

TEST(SkinSession, LiveReloadsOwnCommitIsAnnouncedWhileItsAttemptIsUnderWay) {
    ProgramFixture files;
    WatchingHost host;
    SkinSession session(host, files.Program(), files.Program() / "kelvane.ini");
    session.StartView(848, 564);
    session.SetPlace(SkinPlace::Folder(files.Skin()));
    session.Load();
    LiveReload reload(session, host);
    host.reload = &reload;
    files.dir.Write("skins/Blue/btn.bmp", "BM");
    EXPECT_EQ(reload.FilesChanged({files.Skin() / "btn.bmp"}), LiveReload::Outcome::Waiting);
    WriteBmp(files.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kWhite), Depth(8));
    // What hears the announcement may forget what live reload said: the attempt itself says it.
    EXPECT_EQ(reload.FilesChanged({files.Skin() / "btn.bmp"}), LiveReload::Outcome::Committed);
    EXPECT_EQ(host.attemptingAtCommit, (std::vector<bool>{true}));
    EXPECT_FALSE(reload.Attempting());
    EXPECT_FALSE(reload.Waiting());
    EXPECT_EQ(PixelAt(session.View(), 10, 9), kWhite);
}

TEST(SkinPlace, FolderOrPackageIsDecidedOnceWhereAPathComesIn) {
    ProgramFixture f;
    f.dir.Write("skins/Blue.zip", "PK");
    f.dir.Write("skins/notes.txt", "x");
    std::filesystem::create_directories(f.dir / "skins" / "Folder.zip");
    struct Case {
        std::string path;
        std::optional<SkinPlace> place;
    };
    const std::filesystem::path skins = f.dir / "skins";
    const Case cases[] = {
        {(skins / "Blue").string(), SkinPlace::Folder(skins / "Blue")},
        {(skins / "Blue").string() + "/", SkinPlace::Folder(skins / "Blue")},
        {(skins / "Blue.zip").string(), SkinPlace::Package(skins / "Blue.zip")},
        // A folder named like a package is a folder.
        {(skins / "Folder.zip").string(), SkinPlace::Folder(skins / "Folder.zip")},
        {(skins / "notes.txt").string(), std::nullopt},
        {(skins / "Gone").string(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SkinPlaceOf(c.path), c.place);
    }
    EXPECT_EQ(SkinPlace::Folder(skins / "Blue").Name(), "Blue");
    EXPECT_EQ(SkinPlace::Package(skins / "Blue.zip").Name(), "Blue.zip");
}
