// How the three writers of the settings file (Save of a layout set, closing, hiding the
// magnifier) put it on disk: one replacement per write, through a link to its target, never
// over a file the user made read-only, and nothing of a write that fails.
#include "program_fixture.h"
#include "support/file_watch.h"

#include <QLockFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct Writer {
    const char* name;
    // Brings the program to the moment before the write; the write itself.
    void (*prepare)(ProgramFixture&);
    void (*write)(ProgramFixture&);
    // A line the write puts into the file, and the message of a failed write.
    const char* written;
    const char8_t* error;
};

const Writer kWriters[] = {
    {"Save",
     [](ProgramFixture& p) {
         p.Start();
         p.Open(p.Skin());
         p.form->CheckLayoutSet(0);
     },
     [](ProgramFixture& p) { p.form->Item("S2").Click(); }, "\r\nMain=5,6,1\r\n",
     u8"ini Write Error"},
    {"close", [](ProgramFixture& p) { p.Start(); }, [](ProgramFixture& p) { p.form->FormClose(); },
     "\r\nTop=20\r\n", u8"ini Write Error"},
    {"magnifier hide",
     [](ProgramFixture& p) {
         p.Start();
         p.zoom->Show();
     },
     [](ProgramFixture& p) { p.zoom->Hide(); }, "\r\nZTop=30\r\n",
     u8"iniファイル書き込みエラーだよん"},
};

// The file before each write. Every writer adds lines to it.
constexpr std::string_view kOld = "[Main]\r\nKept=1\r\n[Set1]\r\n";

fs::perms Mode(const fs::path& file) {
    return fs::status(file).permissions() & fs::perms::mask;
}

// Files may grow only to `bytes` while it lives; a write beyond fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

} // namespace

TEST(SettingsWrite, EachWriteIsOneReplacementKeepingTheMode) {
    for (const Writer& w : kWriters) {
        ProgramFixture p;
        const fs::path file = p.dir.Write("program/kelvane.ini", kOld);
        fs::permissions(file, fs::perms(0600));
        w.prepare(p);
        FileWatch watch(file);
        w.write(p);
        const FileWatch::Counts counts = watch.Take();
        EXPECT_EQ(counts.replacements, 1) << w.name;
        EXPECT_EQ(counts.writesInPlace, 0) << w.name;
        EXPECT_NE(ReadAll(file).find(w.written), std::string::npos) << w.name;
        EXPECT_EQ(Mode(file), fs::perms(0600)) << w.name;
        EXPECT_TRUE(p.host.Texts().empty()) << w.name;
    }
}

TEST(SettingsWrite, AFailedWriteLeavesTheOldFileWhole) {
    // Longer than the lock file that each write makes first (a few lines naming its process),
    // so that the limit below lets the lock be taken and stops the new text.
    const std::string old = "[Main]\r\nKept=1\r\nNote=" + std::string(300, 'x') + "\r\n[Set1]\r\n";
    for (const Writer& w : kWriters) {
        ProgramFixture p;
        const fs::path file = p.dir.Write("program/kelvane.ini", old);
        w.prepare(p);
        {
            // Room for the first new line of each writer, not for all of them.
            FileSizeLimit limit(old.size() + 16);
            w.write(p);
        }
        EXPECT_EQ(ReadAll(file), old) << w.name;
        EXPECT_EQ(p.host.Texts(), std::vector<AnsiString>{Sjis(w.error)}) << w.name;
        for (const auto& entry : fs::directory_iterator(p.Program())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("kelvane.ini."))
                << w.name << " left " << entry.path();
        }
    }
}

TEST(SettingsWrite, ALinkIsWrittenThroughToItsTarget) {
    for (const Writer& w : kWriters) {
        ProgramFixture p;
        const fs::path target = p.dir.Write("elsewhere/kelvane.ini", kOld);
        fs::permissions(target, fs::perms(0640));
        const fs::path link = p.Program() / "kelvane.ini";
        fs::create_symlink("../elsewhere/kelvane.ini", link);
        w.prepare(p);
        w.write(p);
        EXPECT_TRUE(fs::is_symlink(link)) << w.name;
        EXPECT_NE(ReadAll(target).find(w.written), std::string::npos) << w.name;
        EXPECT_EQ(Mode(target), fs::perms(0640)) << w.name;
        EXPECT_TRUE(p.host.Texts().empty()) << w.name;
    }
}

// The file's permission bits decide, so that this holds for the superuser too, whom the system
// lets write any file.
TEST(SettingsWrite, AReadOnlyFileIsAFailedWriteAndStaysAsItIs) {
    for (const Writer& w : kWriters) {
        ProgramFixture p;
        const fs::path file = p.dir.Write("program/kelvane.ini", kOld);
        fs::permissions(file, fs::perms(0444));
        w.prepare(p);
        w.write(p);
        EXPECT_EQ(ReadAll(file), kOld) << w.name;
        EXPECT_EQ(Mode(file), fs::perms(0444)) << w.name;
        EXPECT_EQ(p.host.Texts(), std::vector<AnsiString>{Sjis(w.error)}) << w.name;
    }
}

// Another viewer in the middle of a save holds the lock; each writer waits a few seconds for it,
// then fails as any failed write does and leaves the file as it is.
TEST(SettingsWrite, ALockHeldByAnotherViewerIsAFailedWrite) {
    for (const Writer& w : kWriters) {
        ProgramFixture p;
        const fs::path file = p.dir.Write("program/kelvane.ini", kOld);
        w.prepare(p);
        QLockFile other(QString::fromStdString(file.string() + ".lock"));
        ASSERT_TRUE(other.tryLock(0));
        w.write(p);
        EXPECT_EQ(ReadAll(file), kOld) << w.name;
        EXPECT_EQ(p.host.Texts(), std::vector<AnsiString>{Sjis(w.error)}) << w.name;
    }
}
