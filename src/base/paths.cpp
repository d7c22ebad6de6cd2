#include "base/paths.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

namespace {

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The texts a name on disk may stand for: its UTF-8 reading where the bytes are UTF-8, its
// Shift-JIS reading where they are Shift-JIS (both, for the few byte names that are both).
std::vector<QString> Readings(const std::string& bytes) {
    if (IsAscii(bytes)) {
        return {QString::fromLatin1(bytes)};
    }
    std::vector<QString> readings;
    const QString utf8 = QString::fromUtf8(bytes);
    if (utf8.toUtf8().toStdString() == bytes) {
        readings.push_back(utf8);
    }
    const QString sjis = DecodeSjis(bytes);
    if (!sjis.contains(QChar::ReplacementCharacter)) {
        readings.push_back(sjis);
    }
    return readings;
}

// How many characters of a name that equals `wanted` after case folding are in another case.
qsizetype CaseDifferences(const QString& wanted, const QString& reading) {
    qsizetype differences = std::abs(wanted.size() - reading.size());
    for (qsizetype i = 0; i < std::min(wanted.size(), reading.size()); ++i) {
        differences += wanted[i] != reading[i];
    }
    return differences;
}

} // namespace

std::filesystem::path FindIgnoringCase(const std::filesystem::path& dir, const AnsiString& name) {
    const QString text = DecodeSjis(name);
    const std::filesystem::path utf8 = dir / text.toStdString();
    std::error_code ec;
    if (std::filesystem::exists(utf8, ec)) {
        return utf8;
    }
    if (std::filesystem::exists(dir / name, ec)) {
        return dir / name;
    }
    // Bytes that are no Shift-JIS text have no letters to fold.
    if (text.contains(QChar::ReplacementCharacter)) {
        return utf8;
    }
    const QString folded = text.toCaseFolded();
    std::string best;
    qsizetype bestDifferences = 0;
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        for (const QString& reading : Readings(entry)) {
            if (reading.toCaseFolded() != folded) {
                continue;
            }
            const qsizetype differences = CaseDifferences(text, reading);
            if (best.empty() || differences < bestDifferences ||
                (differences == bestDifferences && entry < best)) {
                best = entry;
                bestDifferences = differences;
            }
        }
    }
    return best.empty() ? utf8 : dir / best;
}

std::string LastComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
