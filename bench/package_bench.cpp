// Reading a package of 65 536 entries in one folder, the most a package may hold, against
// reading the package's bytes: indexing its entries should cost little beyond that.
#include "base/limits.h"
#include "io/package.h"
#include "io/text_file.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

struct Fixture {
    TempDir dir;
    std::filesystem::path zip;

    Fixture() {
        std::vector<ArchiveEntry> entries;
        entries.reserve(size_t(limits::kMaxPackageEntries));
        for (int64_t i = 0; i < limits::kMaxPackageEntries; ++i) {
            entries.push_back({"Big/file" + std::to_string(i) + ".txt", "x"});
        }
        zip = WriteArchive(dir / "Big.zip", entries, ArchiveFormat::ZipStored);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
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

} // namespace
