#include "app/recent_skins.h"

#include <algorithm>

namespace {

constexpr const char* kSection = "RecentSkins";

std::string Key(size_t i) {
    return "Skin" + std::to_string(i + 1);
}

} // namespace

std::vector<std::string> ReadRecentSkins(const IniFile& ini) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < kRecentSkins; ++i) {
        std::string path = ini.ReadString(kSection, Key(i), "");
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

void WriteRecentSkins(IniFile& ini, const std::vector<std::string>& paths) {
    for (size_t i = 0; i < kRecentSkins; ++i) {
        // The file of someone who never opened a skin gains no section.
        if (i < paths.size() || !ini.ReadString(kSection, Key(i), "").empty()) {
            ini.WriteString(kSection, Key(i), i < paths.size() ? paths[i] : std::string());
        }
    }
}

void AddRecentSkin(std::vector<std::string>& paths, const std::string& path) {
    // A value ends at the line's end, and blanks around it do not last a read.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos || path.front() == ' ' ||
        path.back() == ' ') {
        return;
    }
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    if (paths.size() > kRecentSkins) {
        paths.resize(kRecentSkins);
    }
}
