// What the tests that no output replaces an input share, for kelvane-render and the viewer.
#pragma once

#include "program_fixture.h"
#include "support/archive_writer.h"

#include <QImage>
#include <filesystem>
#include <map>
#include <string>

// Every file below the fixture's folder with its bytes, so that a file written anywhere, a
// temporary one left behind or an input changed shows.
inline std::map<std::string, std::string> Tree(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        files[e.path().lexically_relative(dir).string()] =
            e.is_symlink()        ? "-> " + std::filesystem::read_symlink(e.path()).string()
            : e.is_regular_file() ? ReadAll(e.path())
                                  : std::string("folder");
    }
    return files;
}

// The fixture with everything a run may read: language.txt, the settings file, an older version
// as a folder and as a package, the skin as a package, a background, and links to inputs.
struct Inputs : ProgramFixture {
    Inputs() {
        std::filesystem::copy_file(std::string(KELVANE_SOURCE_DIR) + "/data/program/language.txt",
                                   Program() / "language.txt");
        dir.Write("program/kelvane.ini", "");
        std::filesystem::copy(Skin(), Old(), std::filesystem::copy_options::recursive);
        WriteArchive(dir / "Old.zip", FolderEntries(Old(), "Old/"));
        WriteArchive(dir / "Blue.zip", FolderEntries(Skin(), "Blue/"));
        Solid(8, 8, kGreen).save(QString::fromStdString((dir / "bg.jpg").string()), "JPEG");
        std::filesystem::create_hard_link(Skin() / "basic_interface" / "chip.bmp", dir / "hard");
        std::filesystem::create_symlink(Program() / "setting.txt", dir / "soft");
        std::filesystem::create_symlink(std::string(KELVANE_PROGRAM_DIR) + "/kelvane-render",
                                        dir / "program-link");
    }
    std::filesystem::path Old() const { return dir / "skins" / "Old"; }
};
