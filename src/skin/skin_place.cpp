#include "skin/skin_place.h"

#include "io/package.h"

namespace {

// "Blue/" and "Blue" are one folder.
std::filesystem::path WithoutFinalSeparator(std::filesystem::path path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

} // namespace

SkinPlace::SkinPlace(Kind kind, std::filesystem::path path)
    : kind_(kind), path_(WithoutFinalSeparator(std::move(path))) {}

std::string SkinPlace::Name() const {
    return path_.filename().string();
}

std::optional<SkinPlace> SkinPlaceOf(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return SkinPlace::Folder(path);
    }
    if (Package::IsPackageName(WithoutFinalSeparator(path)) &&
        std::filesystem::is_regular_file(path, ec)) {
        return SkinPlace::Package(path);
    }
    return std::nullopt;
}
