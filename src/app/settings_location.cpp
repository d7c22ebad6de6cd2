/*
 * Joins the fixed settings file name to the program folder, without touching the disk.
 */
#include "app/settings_location.h"

std::filesystem::path FindSettingsFile(const std::filesystem::path& programDir) {
    return programDir / kSettingsFileName;
}
