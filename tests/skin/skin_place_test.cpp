// Which folder of a package is the skin folder.
#include "skin/skin_place.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

ArchiveEntry File(std::string name) {
    return {std::move(name), "BM-data", ArchiveEntry::Type::File, false};
}

std::shared_ptr<const Package> OpenWritten(const TempDir& dir, const std::vector<ArchiveEntry>& e) {
    return Package::Open(WriteArchive(dir / "skin.zip", e, ArchiveFormat::Zip));
}

} // namespace

TEST(BestFolder, TheSkinFolderOfAPackageIsTheOneThatMatchesTheListBest) {
    TempDir dir;
    const auto package = OpenWritten(
        dir, {File("__MACOSX/Skins/Blue/._back.bmp"), File("Skins/Blue/Back.bmp"),
              File("Skins/Blue/btn.bmp"), File("Skins/Blue/basic_interface/chip.bmp"),
              File("Other/back.bmp"), File("Deeper/Still/back.bmp"), File("Deeper/Still/btn.bmp")});
    // Skins/Blue/ and Deeper/Still/ each hold two of the three names and lie equally deep, so byte
    // order decides, "D" before "S". A name found nowhere rules out no folder.
    const auto best = BestFolder(*package, {"back", "btn", "missing"});
    EXPECT_EQ(best->PathInPackage(), "Deeper/Still/") << "ties go to the first in byte order";
    // The chip in Skins/Blue/basic_interface/ does not count for Skins/Blue/, which would
    // otherwise win here with three names to two.
    EXPECT_EQ(BestFolder(*package, {"back", "btn", "chip"})->PathInPackage(), "Deeper/Still/");
    EXPECT_EQ(BestFolder(*package, {"back"})->PathInPackage(), "Other/") << "the shallowest";
    EXPECT_EQ(BestFolder(*package, {"nothing"})->PathInPackage(), "");
    // Here the root itself holds the file, so the empty path is a match and not the answer for no
    // match.
    const auto flat = OpenWritten(dir, {File("back.bmp"), File("Sub/x.bmp")});
    EXPECT_EQ(BestFolder(*flat, {"back"})->PathInPackage(), "");
}
