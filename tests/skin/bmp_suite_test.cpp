// The decoder over the whole public BMP suite: every good file decodes to its reference
// rendering, every questionable, bad or related file decodes or is refused as unreadable, and
// none of them, nor any cut-short or damaged copy of the good ones, crashes or hangs. The files
// and what they must decode to lie in tests/data/bmpsuite, made by
// scripts/make-bmpsuite-expected: the references themselves are not ours to copy, so each is
// kept as a digest of its pixels.
#include "skin/bmp_decoder.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

const std::filesystem::path kSuite =
    std::filesystem::path(KELVANE_SOURCE_DIR) / "tests" / "data" / "bmpsuite";

// One picture a file may decode to: its size, the SHA-256 of its pixels (three bytes each,
// red, green, blue, rows from the top) and the pixels that count as 0, 0, 0 whatever their
// colour, as runs of indexes into the pixels.
struct Reference {
    std::string name;
    int width = 0;
    int height = 0;
    std::string sha256;
    std::vector<std::pair<int64_t, int64_t>> anyColour; // first index, count
};

struct SuiteFile {
    std::string path; // relative, e.g. "g/pal8.bmp"
    int bpp = 0;
    int width = 0;
    int height = 0;
    std::vector<Reference> references; // empty when the suite gives none
};

// Test listings name the file rather than dump the record's bytes.
void PrintTo(const SuiteFile& file, std::ostream* os) {
    *os << file.path;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream s(text);
    for (std::string part; std::getline(s, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

Reference ParseReference(const std::string& text) {
    const std::vector<std::string> fields = Split(text, ':');
    if (fields.size() != 4) {
        throw std::runtime_error("bad reference: " + text);
    }
    const std::vector<std::string> size = Split(fields[1], 'x');
    Reference ref{fields[0], std::stoi(size.at(0)), std::stoi(size.at(1)), fields[2], {}};
    if (fields[3] != "-") {
        for (const std::string& run : Split(fields[3], ',')) {
            const std::vector<std::string> parts = Split(run, '+');
            ref.anyColour.emplace_back(std::stoll(parts.at(0)), std::stoll(parts.at(1)));
        }
    }
    return ref;
}

std::vector<SuiteFile> SuiteFiles() {
    std::vector<SuiteFile> files;
    std::ifstream in(kSuite / "expected.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = Split(line, '\t');
        if (line.starts_with("#") || cells.size() != 5 || cells[0] == "path") {
            continue;
        }
        SuiteFile file{cells[0], std::stoi(cells[1]), std::stoi(cells[2]), std::stoi(cells[3]), {}};
        if (cells[4] != "-") {
            for (const std::string& ref : Split(cells[4], ';')) {
                file.references.push_back(ParseReference(ref));
            }
        }
        files.push_back(file);
    }
    return files;
}

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Decodes, or reports the refusal; anything else than BMPFileError escapes and fails the test.
std::optional<QImage> DecodeOrRefuse(std::span<const uint8_t> bytes, std::string* why = nullptr) {
    try {
        return DecodeBmp(bytes);
    } catch (const BMPFileError& e) {
        if (why) {
            *why = e.what();
        }
        return std::nullopt;
    }
}

// The digest of a decoded picture as `ref` takes it.
std::string Digest(const QImage& img, const Reference& ref) {
    QByteArray pixels;
    pixels.reserve(qsizetype(img.width()) * img.height() * 3);
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            pixels.append(char(row[x] >> 16)).append(char(row[x] >> 8)).append(char(row[x]));
        }
    }
    for (const auto& [first, count] : ref.anyColour) {
        pixels.replace(qsizetype(first * 3), qsizetype(count * 3), QByteArray(count * 3, '\0'));
    }
    return QCryptographicHash::hash(pixels, QCryptographicHash::Sha256).toHex().toStdString();
}

class BmpSuite : public ::testing::TestWithParam<SuiteFile> {};

std::string TestName(const ::testing::TestParamInfo<SuiteFile>& info) {
    std::string name = info.param.path.substr(0, info.param.path.size() - 4);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// Good files must decode; questionable, bad and related ones may be refused. Whatever decodes
// has the stored size and bit depth and the pixels of one of its references.
TEST_P(BmpSuite, DecodesToItsReferenceOrIsRefused) {
    const SuiteFile& f = GetParam();
    const std::string bytes = ReadAll(kSuite / f.path);
    ASSERT_FALSE(bytes.empty()) << f.path << " is missing";
    std::string why;
    const std::optional<QImage> img = DecodeOrRefuse(Bytes(bytes), &why);
    if (!img) {
        EXPECT_FALSE(f.path.starts_with("g/")) << f.path << " was refused: " << why;
        EXPECT_FALSE(why.empty()) << f.path << " was refused without a reason";
        return;
    }
    EXPECT_EQ(img->format(), QImage::Format_RGB32);
    EXPECT_EQ(img->width(), f.width);
    EXPECT_EQ(img->height(), f.height);
    EXPECT_EQ(ReadBmpHeader(Bytes(bytes)).BitsPerPixel, f.bpp);
    if (f.references.empty()) {
        EXPECT_FALSE(f.path.starts_with("g/")) << "every good file has a reference";
        return;
    }
    std::string tried;
    for (const Reference& ref : f.references) {
        if (ref.width == img->width() && ref.height == img->height()) {
            const std::string digest = Digest(*img, ref);
            if (digest == ref.sha256) {
                return;
            }
            tried += "\n  " + ref.name + ": " + ref.sha256 + ", decoded: " + digest;
        } else {
            tried += "\n  " + ref.name + ": another size";
        }
    }
    ADD_FAILURE() << f.path << " decodes to none of its references:" << tried;
}

// Cut-short and damaged copies: a decoder that trusts a size or offset reads past the span here
// (the sanitizer build turns that into a failure).
TEST_P(BmpSuite, DamagedCopiesDecodeOrAreRefused) {
    const SuiteFile& f = GetParam();
    const std::string bytes = ReadAll(kSuite / f.path);
    for (size_t cut : {size_t(0), size_t(1), size_t(14), size_t(18), size_t(30), size_t(54),
                       size_t(60), bytes.size() / 2, bytes.size() - 1}) {
        const std::string shorter = bytes.substr(0, std::min(cut, bytes.size()));
        EXPECT_NO_THROW(DecodeOrRefuse(Bytes(shorter))) << "cut at " << cut;
    }
    // Every byte of the headers and the start of the palette or masks, set to 0x00, 0x7F and
    // 0xFF in turn.
    for (size_t at = 0; at < std::min<size_t>(bytes.size(), 160); ++at) {
        for (char v : {'\x00', '\x7F', '\xFF'}) {
            std::string damaged = bytes;
            damaged[at] = v;
            EXPECT_NO_THROW(DecodeOrRefuse(Bytes(damaged))) << "byte " << at << " = " << int(v);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFiles, BmpSuite, ::testing::ValuesIn(SuiteFiles()), TestName);
// Without the data the list is empty; the test below fails then.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpSuite);

TEST(BmpSuiteFolder, IsPresent) {
    ASSERT_TRUE(std::filesystem::exists(kSuite / "expected.tsv"))
        << "the BMP suite is missing from " << kSuite;
    const std::vector<SuiteFile> files = SuiteFiles();
    EXPECT_GE(files.size(), 89u);
    for (const char* group : {"g/", "q/", "b/", "x/"}) {
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const SuiteFile& f) {
            return f.path.starts_with(group);
        })) << group;
    }
}

} // namespace
