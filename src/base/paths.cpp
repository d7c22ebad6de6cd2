/*
 * Matches names given as Shift-JIS bytes with the entries of a folder, whose own names may be
 * UTF-8 or Shift-JIS. FindIgnoringCase first asks the file system for the two exact spellings, and
 * only then lists the folder and builds a NameIndex from it. The index keeps the sorted names for
 * exact lookups and their case-folded readings, made by NameReadings, for the rest. The remaining
 * functions are independent helpers for the executable's folder, name endings and file stamps.
 */
#include "base/paths.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the current folder stands in for the executable's.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

namespace {

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// How many characters of a name that equals `wanted` after case folding are in another case.
qsizetype CaseDifferences(const QString& wanted, const QString& reading) {
    // Names that fold alike may still differ in length, and the surplus counts as differences. The
    // rest is compared position by position: "ABC.bmp" against "abc.bmp" gives 3.
    qsizetype differences = std::abs(wanted.size() - reading.size());
    for (qsizetype i = 0; i < std::min(wanted.size(), reading.size()); ++i) {
        differences += wanted[i] != reading[i];
    }
    return differences;
}

} // namespace

std::vector<QString> NameReadings(const std::string& bytes) {
    // ASCII bytes get a single reading, which also keeps them from being entered twice. An empty
    // name takes this way too.
    if (IsAscii(bytes)) {
        return {QString::fromLatin1(bytes)};
    }
    std::vector<QString> readings;
    const QString utf8 = QString::fromUtf8(bytes);
    // Malformed UTF-8 decodes to replacement characters, which encode to other bytes, so only
    // valid UTF-8 survives the round trip. Bytes that fail both tests yield no reading, and the
    // index can then find them only by their exact bytes.
    if (utf8.toUtf8().toStdString() == bytes) {
        readings.push_back(utf8);
    }
    const QString sjis = DecodeSjis(bytes);
    if (!sjis.contains(QChar::ReplacementCharacter)) {
        readings.push_back(sjis);
    }
    return readings;
}

NameIndex::NameIndex(const std::vector<std::string>& names) : names_(names) {
    // Sorting comes first: the indices stored below are positions in the sorted list, and Find's
    // binary search and its tie-break rely on that order.
    std::sort(names_.begin(), names_.end());
    for (size_t i = 0; i < names_.size(); ++i) {
        for (const QString& reading : NameReadings(names_[i])) {
            folded_.emplace(reading.toCaseFolded(), std::pair(reading, i));
        }
    }
}

std::optional<NameIndex::Found> NameIndex::Find(const AnsiString& name) const {
    const QString text = DecodeSjis(name);
    for (const std::string& exact : {text.toStdString(), name}) {
        if (std::binary_search(names_.begin(), names_.end(), exact)) {
            return Found{exact, Match::Exact};
        }
    }
    // Bytes that are no Shift-JIS text have no letters to fold.
    if (text.contains(QChar::ReplacementCharacter)) {
        return std::nullopt;
    }
    const auto [first, last] = folded_.equal_range(text.toCaseFolded());
    // Asked for "Back.BMP", a folder holding "back.bmp" (4 differences) and "BACK.BMP" (3) answers
    // with the latter. Equal counts go to the lower index.
    std::optional<size_t> best;
    qsizetype bestDifferences = 0;
    for (auto it = first; it != last; ++it) {
        const auto& [reading, index] = it->second;
        const qsizetype differences = CaseDifferences(text, reading);
        // Names are in byte order: the first of equally close ones is the lowest.
        if (!best || differences < bestDifferences ||
            (differences == bestDifferences && index < *best)) {
            best = index;
            bestDifferences = differences;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return Found{names_[*best], Match::Folded};
}

std::filesystem::path FindIgnoringCase(const std::filesystem::path& dir, const AnsiString& name) {
    const std::filesystem::path utf8 = dir / DecodeSjis(name).toStdString();
    std::error_code ec;
    // The common case needs no listing of the folder.
    if (std::filesystem::exists(utf8, ec)) {
        return utf8;
    }
    if (std::filesystem::exists(dir / name, ec)) {
        return dir / name;
    }
    std::vector<std::string> names;
    // An empty path cannot be listed, so "." is, while the result is still joined to the empty
    // `dir` and stays relative. An error ends the loop without throwing, and the names gathered so
    // far are searched.
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    const std::optional<NameIndex::Found> found = NameIndex(names).Find(name);
    return found ? dir / found->name : utf8;
}

bool EndsWithBmp(std::string_view name) {
    constexpr std::string_view kEnd = ".bmp";
    // The length test keeps the iterator below inside the name. Only ASCII capitals are lowered,
    // by adding 32 ('B' is 66, 'b' 98), so the locale plays no part.
    return name.size() >= kEnd.size() &&
           std::equal(kEnd.begin(), kEnd.end(), name.end() - kEnd.size(), [](char e, char c) {
               return e == ((c >= 'A' && c <= 'Z') ? char(c + 32) : c);
           });
}

std::string LastComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

PathStamp StampOf(const std::filesystem::path& path) {
    struct stat st {};
    // Any failure, not just a missing file, gives the default stamp, so two failed looks compare
    // equal.
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    // Seconds are widened before the multiplication: 5 s and 7 ns become 5000000007.
    return {true,
            S_ISDIR(st.st_mode),
            uint64_t(st.st_dev),
            uint64_t(st.st_ino),
            int64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
