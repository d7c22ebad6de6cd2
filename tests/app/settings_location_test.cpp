/*
 * Checks which kelvane.ini path comes back for a program folder: the one beside a writable
 * program, otherwise the one below XDG_CONFIG_HOME, whose folder is made when the second argument
 * is true and not when it is false.
 */
#include "session/settings_location.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(SettingsLocation, BesideAWritableProgram) {
    TempDir dir;
    EXPECT_EQ(FindSettingsFile(dir.path(), true), dir / "kelvane.ini");
}

TEST(SettingsLocation, InTheConfigFolderForAProgramThatCannotBeWritten) {
    TempDir dir;
    // A folder this process cannot write to: one that does not exist (a chmod would not stop
    // root).
    const auto program = dir / "read-only" / "program";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // Asked with false first, since the call with true makes the folder that must still be missing
    // here.
    EXPECT_EQ(FindSettingsFile(program, false), dir / "config" / "kelvane" / "kelvane.ini");
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
    EXPECT_EQ(FindSettingsFile(program, true), dir / "config" / "kelvane" / "kelvane.ini");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config" / "kelvane"));
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsLocation, AnInstalledProgramKeepsSettingsInTheConfigFolder) {
    TempDir dir;
    // This folder can be written, so it is the marker file that sends the settings elsewhere.
    dir.Write("program/user-settings", "installed");
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    EXPECT_EQ(FindSettingsFile(dir / "program", false), dir / "config" / "kelvane" / "kelvane.ini");
    ::unsetenv("XDG_CONFIG_HOME");
}
