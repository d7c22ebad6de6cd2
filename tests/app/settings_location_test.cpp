#include "app/settings_location.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(SettingsLocation, BesideAWritableProgram) {
    TempDir dir;
    EXPECT_EQ(FindSettingsFile(dir.path(), true), dir / "kelvane.ini");
}

TEST(SettingsLocation, InTheConfigFolderForAProgramThatCannotBeWritten) {
    TempDir dir;
    std::filesystem::create_directories(dir / "program");
    ::chmod((dir / "program").c_str(), 0555);
    if (::access((dir / "program").c_str(), W_OK) == 0) {
        GTEST_SKIP() << "this user may write anywhere (root)";
    }
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    EXPECT_EQ(FindSettingsFile(dir / "program", false), dir / "config" / "kelvane" / "kelvane.ini");
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
    EXPECT_EQ(FindSettingsFile(dir / "program", true), dir / "config" / "kelvane" / "kelvane.ini");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config" / "kelvane"));
    ::unsetenv("XDG_CONFIG_HOME");
    ::chmod((dir / "program").c_str(), 0755);
}
