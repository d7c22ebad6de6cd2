// Every input that a fuzz target ever failed on, and every seed of its corpus, through the same
// entry the target uses: kept in tests/data/fuzz-regressions/<target>/ and fuzz/corpus/<target>/.
#include "entries.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct FuzzTarget {
    const char* name;
    std::string (*check)(std::span<const uint8_t>);
};

// Test listings name the target rather than dump the record's bytes.
void PrintTo(const FuzzTarget& target, std::ostream* os) {
    *os << target.name;
}

const FuzzTarget kTargets[] = {
    {"fuzz_bmp", CheckBmpInput},           {"fuzz_layout", CheckLayoutInput},
    {"fuzz_settings", CheckSettingsInput}, {"fuzz_language", CheckLanguageInput},
    {"fuzz_jpeg", CheckJpegInput},         {"fuzz_package", CheckPackageInput},
};

// The files of a folder in name order; none when it does not exist.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegressions : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegressions, EveryKeptInputIsHandled) {
    const FuzzTarget& target = GetParam();
    const std::filesystem::path source = KELVANE_SOURCE_DIR;
    std::vector<std::filesystem::path> inputs = FilesIn(source / "fuzz" / "corpus" / target.name);
    ASSERT_FALSE(inputs.empty()) << "the seed corpus of " << target.name << " is missing";
    const auto kept = FilesIn(source / "tests" / "data" / "fuzz-regressions" / target.name);
    inputs.insert(inputs.end(), kept.begin(), kept.end());

    for (const auto& input : inputs) {
        const std::string bytes = ReadAll(input);
        const std::string fault =
            target.check({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        EXPECT_EQ(fault, "") << input.lexically_relative(source).string();
    }
}

std::string TargetName(const testing::TestParamInfo<FuzzTarget>& target) {
    return target.param.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, testing::ValuesIn(kTargets), TargetName);

} // namespace
