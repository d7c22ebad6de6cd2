// Loading a skin: the whole per-file load pass against decoding the same files with QtGui's
// BMP reader alone, the file check against ImageMagick's identify, and quantising a bitmap
// against copying its bytes.
#include "base/bitmap.h"
#include "base/headless_host.h"
#include "base/msg_table.h"
#include "generated_skin.h"
#include "skin/load_pass.h"
#include "skin/quantise.h"

#include <QImageReader>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fresh pages cost much on some machines (a virtual machine faults them in one by one), so the
// page faults of each pass are shown beside its time.
int64_t PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void BM_LoadPass300(benchmark::State& state) {
    const GeneratedSkin& skin = Skin();
    HeadlessHost host;
    std::vector<SkinFile> table;
    std::vector<LoadedFile> files;
    const int64_t faults = PageFaults();
    for (auto _ : state) {
        bool fileCheck = true;
        auto progress = host.NewProgress(224, 156, 297, 21, int(skin.files.size()));
        LoadSkinFiles(host, BuiltInMessages(), skin.lists, ListDiskFolders(skin.dirs), table, files,
                      fileCheck, *progress);
        // Every bitmap decoded, as the baseline decodes every file.
        for (const SkinFile& file : table) {
            benchmark::DoNotOptimize(file.Bitmap()->constBits());
        }
    }
    state.counters["faults"] =
        benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
    if (!host.events.empty() || table.size() != skin.files.size()) {
        state.SkipWithError("the generated skin did not load cleanly");
    }
    state.SetBytesProcessed(state.iterations() * skin.pixelBytes);
}
BENCHMARK(BM_LoadPass300)->Unit(benchmark::kMillisecond);

// The same files decoded by QtGui's BMP reader and nothing else. Like the load pass, it keeps
// every picture until the next pass: a loaded skin holds all its bitmaps at once.
void BM_LoadPass300_QImageReaderBaseline(benchmark::State& state) {
    const GeneratedSkin& skin = Skin();
    std::vector<QImage> images;
    const int64_t faults = PageFaults();
    for (auto _ : state) {
        images.clear();
        for (const auto& path : skin.files) {
            QImageReader reader(QString::fromStdString(path.string()));
            images.push_back(reader.read());
        }
        benchmark::DoNotOptimize(images.data());
    }
    state.counters["faults"] =
        benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
    if (images.size() != skin.files.size() || images.back().isNull()) {
        state.SkipWithError("QImageReader did not read the generated skin");
    }
    state.SetBytesProcessed(state.iterations() * skin.pixelBytes);
}
BENCHMARK(BM_LoadPass300_QImageReaderBaseline)->Unit(benchmark::kMillisecond);

// The file check as a skin author runs it: the same skin against a description that expects
// another size for every tenth file, so that 30 questions are asked, each answered Yes, and the
// check goes on to the last file.
FileLists WithWrongSizes(FileLists lists) {
    int i = 0;
    for (auto& list : lists) {
        for (FileNameSize& entry : list) {
            if (i++ % 10 == 0) {
                entry.Width += 1;
            }
        }
    }
    return lists;
}

void BM_FileCheck300(benchmark::State& state) {
    const GeneratedSkin& skin = Skin();
    const FileLists lists = WithWrongSizes(skin.lists);
    HeadlessHost host;
    host.defaultAnswer = true;
    std::vector<SkinFile> table;
    std::vector<LoadedFile> files;
    size_t questions = 0;
    for (auto _ : state) {
        host.events.clear();
        host.progress.clear();
        bool fileCheck = true;
        auto progress = host.NewProgress(224, 156, 297, 21, int(skin.files.size()));
        LoadSkinFiles(host, BuiltInMessages(), lists, ListDiskFolders(skin.dirs), table, files,
                      fileCheck, *progress);
        questions = host.events.size();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["questions"] = double(questions);
    if (questions != 30 || table.size() != skin.files.size()) {
        state.SkipWithError("the file check did not ask its 30 questions");
    }
}
BENCHMARK(BM_FileCheck300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's path from PATH, or nothing.
std::optional<std::string> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return std::nullopt;
}

// ImageMagick's identify over the same files, printing each one's size and depth: the external
// tool a skin author would run instead. One process for all 300 files, timed from its start to
// its end; skipped where ImageMagick is not installed.
void BM_FileCheck300_IdentifyBaseline(benchmark::State& state) {
    const GeneratedSkin& skin = Skin();
    const std::optional<std::string> identify = FindProgram("identify");
    if (!identify) {
        state.SkipWithError("identify (ImageMagick) is not installed");
        return;
    }
    std::vector<std::string> args = {"identify", "-format", "%w %h %z\n"};
    for (const auto& file : skin.files) {
        args.push_back(file.string());
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, identify->c_str(), &output, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("identify failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&output);
}
BENCHMARK(BM_FileCheck300_IdentifyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bitmap of 2048 x 2048 pixels (16 MiB), far larger than the caches.
constexpr int kSide = 2048;

void BM_Quantise(benchmark::State& state) {
    QImage img = NewBitmap(kSide, kSide, 0x808080);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            QuantiseRow(reinterpret_cast<uint32_t*>(img.scanLine(y)), kSide);
        }
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetBytesProcessed(state.iterations() * img.sizeInBytes());
}
BENCHMARK(BM_Quantise)->Unit(benchmark::kMillisecond);

void BM_Quantise_MemcpyBaseline(benchmark::State& state) {
    const QImage src = NewBitmap(kSide, kSide, 0x808080);
    QImage dst = NewBitmap(kSide, kSide, 0);
    for (auto _ : state) {
        std::memcpy(dst.bits(), src.constBits(), size_t(src.sizeInBytes()));
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_Quantise_MemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
