// Reading a package of 65 536 entries in one folder, the most a package may hold, against
// reading the package's bytes: indexing its entries should cost little beyond that. And the
// longest wait between two steps of the progress bar while a package as large with names of
// 1000 bytes is read: the window repaints only at a step.
#include "base/limits.h"
#include "io/package.h"
#include "io/text_file.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <string>

namespace {

struct Fixture {
    TempDir dir;
    std::filesystem::path zip;

    // `count` entries whose names have at least `nameBytes` bytes.
    explicit Fixture(int64_t count = limits::kMaxPackageEntries, size_t nameBytes = 0) {
        std::vector<ArchiveEntry> entries;
        entries.reserve(size_t(count));
        for (int64_t i = 0; i < count; ++i) {
            std::string name = "Big/file" + std::to_string(i);
            name.resize(std::max(name.size(), nameBytes), 'n');
            entries.push_back({name + ".txt", "x"});
        }
        zip = WriteArchive(dir / "Big.zip", entries, ArchiveFormat::ZipStored);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// The most entries a zip counts without its 64-bit extension (a count of 65 535 sends the
// reader there), so that the package is read as nearly every zip is.
Fixture& LongNamesFixture() {
    static Fixture fixture(0xFFFE, 1000);
    return fixture;
}

void BM_PackageIndex64kEntries(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        const auto package = Package::Open(f.zip);
        if (package->Entries().size() != size_t(limits::kMaxPackageEntries)) {
            state.SkipWithError("the package did not list every entry");
        }
        benchmark::DoNotOptimize(package);
    }
}
BENCHMARK(BM_PackageIndex64kEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageIndex64kEntries_BytesBaseline(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        const ByteBlock bytes = ReadFileBlock(f.zip, limits::kMaxPackageFileBytes);
        benchmark::DoNotOptimize(bytes.Bytes().data());
    }
}
BENCHMARK(BM_PackageIndex64kEntries_BytesBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageLongestStepLongNames(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Fixture& f = LongNamesFixture();
    for (auto _ : state) {
        Clock::time_point last = Clock::now();
        Clock::duration longest{};
        const std::function<void()> step = [&] {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
        };
        const auto package = Package::Open(f.zip, step);
        longest = std::max(longest, Clock::now() - last);
        benchmark::DoNotOptimize(package);
        state.SetIterationTime(std::chrono::duration<double>(longest).count());
    }
}
BENCHMARK(BM_PackageLongestStepLongNames)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
