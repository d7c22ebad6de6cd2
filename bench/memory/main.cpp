// The memory a loaded skin costs: loads the generated 300-file skin through the load pass and
// prints, as JSON, the peak resident memory while loading against the bytes of the pixels its
// bitmaps will hold once decoded (width x height x 4 of every bitmap): until a bitmap is first
// drawn, it holds its file's bytes instead. scripts/bench-report runs it.
#include "base/headless_host.h"
#include "base/msg_table.h"
#include "generated_skin.h"
#include "skin/load_pass.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A "VmXXX:" line of /proc/self/status, in bytes.
int64_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key + ":")) {
            return std::stoll(line.substr(key.size() + 1)) * 1024;
        }
    }
    return -1;
}

// Starts the peak (VmHWM) again from the memory resident now.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

} // namespace

int main() {
    const GeneratedSkin& skin = Skin();
    HeadlessHost host;
    std::vector<SkinFile> table;
    std::vector<LoadedFile> files;
    // The host, its progress bar and the table exist before the peak is reset.
    auto progress = host.NewProgress(224, 156, 297, 21, int(skin.files.size()));
    table.reserve(skin.files.size());
    const bool reset = ResetPeak();
    const int64_t before = StatusBytes("VmRSS");

    bool fileCheck = true;
    LoadSkinFiles(host, BuiltInMessages(), skin.lists, ListDiskFolders(skin.dirs), table, files,
                  fileCheck, *progress);

    const int64_t peak = StatusBytes("VmHWM");
    int64_t pixels = 0;
    for (const SkinFile& file : table) {
        pixels += int64_t(file.Bounds.Right) * file.Bounds.Bottom * 4;
    }
    if (!host.events.empty() || table.size() != skin.files.size() || peak < 0 || before < 0) {
        std::fprintf(stderr, "the generated skin did not load cleanly\n");
        return 1;
    }
    std::printf("{\"files\": %zu, \"pixel_bytes\": %lld, \"rss_before_load\": %lld, "
                "\"peak_rss\": %lld, \"peak_reset\": %s}\n",
                table.size(), static_cast<long long>(pixels), static_cast<long long>(before),
                static_cast<long long>(peak), reset ? "true" : "false");
    return 0;
}
