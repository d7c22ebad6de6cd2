// The lock beside the settings file ("kelvane.ini.lock") that every save takes while it reads,
// changes and replaces the file: one left by a process that died is taken over, and one held
// by a live process makes the save fail with the reason.
#include "io/ini_file.h"
#include "support/temp_dir.h"

#include <QLockFile>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QString LockName(const std::filesystem::path& settings) {
    return QString::fromStdString(settings.string() + ".lock");
}

// Saves one key into the file; the reason when the save fails.
std::string SaveKey(const std::filesystem::path& settings, const char* key) {
    IniFile ini(settings);
    ini.WriteInteger("Main", key, 1);
    try {
        ini.Commit();
        return "saved";
    } catch (const IniWriteError& e) {
        return e.what();
    }
}

} // namespace

TEST(IniFileLock, ALockOfAProcessThatDiedIsTakenOver) {
    TempDir dir;
    const auto file = dir.Write("kelvane.ini", "[Main]\r\nTop=5\r\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ends without unlocking, as a process that is killed while it saves.
        QLockFile lock(LockName(file));
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "kelvane.ini.lock"));

    EXPECT_EQ(SaveKey(file, "Left"), "saved");
    EXPECT_EQ(ReadAll(file), "[Main]\r\nTop=5\r\nLeft=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "kelvane.ini.lock"));
}

// A process that dies between making the lock file and writing its number into it leaves an
// empty one, which names no process to ask after.
TEST(IniFileLock, AnEmptyLockFileOfAMomentAgoIsTakenOver) {
    TempDir dir;
    const auto file = dir.Write("kelvane.ini", "[Main]\r\nTop=5\r\n");
    const auto lock = dir.Write("kelvane.ini.lock", "");
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::seconds(2));

    EXPECT_EQ(SaveKey(file, "Left"), "saved");
    EXPECT_EQ(ReadAll(file), "[Main]\r\nTop=5\r\nLeft=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(IniFileLock, ALockHeldByALiveProcessFailsTheSaveWithTheReason) {
    TempDir dir;
    const auto file = dir.Write("kelvane.ini", "[Main]\r\nTop=5\r\n");
    QLockFile held(LockName(file));
    ASSERT_TRUE(held.tryLock(0));

    EXPECT_EQ(SaveKey(file, "Left"), file.string() + " is being saved by process " +
                                         std::to_string(getpid()) + " (it holds " + file.string() +
                                         ".lock), so it is not replaced");
    EXPECT_EQ(ReadAll(file), "[Main]\r\nTop=5\r\n");
    held.unlock();
    EXPECT_EQ(SaveKey(file, "Left"), "saved");
}

// A save reads the file again under the lock: what another process saved since this one read
// it is kept, and this one's writes go on top.
TEST(IniFileLock, ASaveKeepsWhatAnotherSavedSinceItRead) {
    TempDir dir;
    const auto file = dir.Write("kelvane.ini", "[Main]\r\nTop=5\r\n");
    IniFile first(file);
    first.WriteInteger("Main", "Top", 6);
    first.WriteString("Set1", "A", "1,2,1");
    first.WriteInteger("Main", "Top", 7);
    IniFile second(file);
    second.WriteString("Set2", "B", "3,4,0");
    second.Commit();
    first.Commit();
    EXPECT_EQ(ReadAll(file),
              "[Main]\r\nTop=7\r\n\r\n[Set2]\r\nB=3,4,0\r\n\r\n[Set1]\r\nA=1,2,1\r\n");
}

// Qt reads file names as UTF-8; the lock of a settings file in a folder named in Shift-JIS
// ("ブル") is still made in that folder.
TEST(IniFileLock, AFolderNamedInShiftJisIsLockedInPlace) {
    TempDir dir;
    const auto file = dir.Write("\x83\x75\x83\x8B/kelvane.ini", "[Main]\r\nTop=5\r\n");
    EXPECT_EQ(SaveKey(file, "Left"), "saved");
    EXPECT_EQ(ReadAll(file), "[Main]\r\nTop=5\r\nLeft=1\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"kelvane.ini"});
}
