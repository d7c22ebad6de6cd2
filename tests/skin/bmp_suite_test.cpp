// The decoder over the whole public BMP suite: every good file decodes to its reference
// rendering, every questionable, bad or related file decodes or is refused as unreadable, and
// none of them, nor any cut-short or damaged copy of the good ones, crashes or hangs.
#include "skin/bmp_decoder.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace {

const std::filesystem::path kSuite = std::filesystem::path(KELVANE_SHARED_DIR) / "bmpsuite";

struct SuiteFile {
    std::string path; // relative, e.g. "g/pal8.bmp"
    int bpp = 0;
    int width = 0;
    int height = 0;
    bool masked = false;  // BITFIELDS: channels of other widths than 8 bits
    bool profile = false; // an ICC profile: the colours are meant to be converted, we keep them
    std::vector<std::string> references; // files of ref/; empty when the suite gives none
};

// Test listings name the file rather than dump the record's bytes.
void PrintTo(const SuiteFile& file, std::ostream* os) {
    *os << file.path;
}

std::vector<std::vector<std::string>> ReadTsv(const std::filesystem::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, '\t');) {
            cells.push_back(cell);
        }
        if (!cells.empty()) {
            rows.push_back(cells);
        }
    }
    return rows;
}

std::vector<SuiteFile> SuiteFiles() {
    std::map<std::string, std::vector<std::string>> references;
    for (const auto& row : ReadTsv(kSuite / "reference_map.tsv")) {
        if (row.size() >= 2 && row[1] != "-") {
            std::stringstream s(row[1]);
            for (std::string ref; std::getline(s, ref, ';');) {
                references[row[0]].push_back(ref);
            }
        }
    }
    std::vector<SuiteFile> files;
    for (const auto& row : ReadTsv(kSuite / "expected.tsv")) {
        if (row.size() >= 12) {
            files.push_back({row[0], std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3]),
                             row[4].starts_with("3 ") || row[4].starts_with("6 "),
                             row[11].find("ICC profile") != std::string::npos, references[row[0]]});
        }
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

// The reference where it is opaque; where it is transparent the suite shows no colour, so any
// decoded colour is accepted there.
QImage OpaqueReference(const std::string& ref, const QImage& decoded) {
    QImage expected = QImage(QString::fromStdString((kSuite / "ref" / ref).string()))
                          .convertToFormat(QImage::Format_ARGB32);
    if (expected.size() != decoded.size()) {
        return expected;
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (qAlpha(expected.pixel(x, y)) < 255) {
                expected.setPixel(x, y, decoded.pixel(x, y));
            }
        }
    }
    return expected;
}

// Good files must decode; questionable, bad and related ones may be refused. Whatever decodes
// has the stored size and bit depth and looks like one of its references: exactly, or within
// one level where the suite rounds channels that are not 8 bits wide.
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
    if (f.references.empty() || f.profile) {
        EXPECT_FALSE(f.path.starts_with("g/")) << "every good file has a reference";
        return;
    }
    const int tolerance = (f.bpp == 16 || f.masked) ? 1 : 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no reference";
    for (const std::string& ref : f.references) {
        const QImage expected = OpaqueReference(ref, *img);
        ASSERT_FALSE(expected.isNull()) << ref;
        if (expected.size() == img->size()) {
            result = SameImage(*img, expected, tolerance) << " (against " << ref << ")";
            if (result) {
                break;
            }
        }
    }
    EXPECT_TRUE(result) << f.path;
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

std::vector<SuiteFile> SuiteFilesIfPresent() {
    return std::filesystem::exists(kSuite / "expected.tsv") ? SuiteFiles()
                                                            : std::vector<SuiteFile>{};
}

INSTANTIATE_TEST_SUITE_P(AllFiles, BmpSuite, ::testing::ValuesIn(SuiteFilesIfPresent()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpSuite);

TEST(BmpSuiteFolder, IsPresent) {
    if (!std::filesystem::exists(kSuite / "expected.tsv")) {
        GTEST_SKIP() << "the BMP suite is not at " << kSuite << "; its tests did not run";
    }
    EXPECT_GE(SuiteFiles().size(), 90u);
}

} // namespace
