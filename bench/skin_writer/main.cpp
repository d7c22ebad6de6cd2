// Writes the generated 300-file skin into a folder as a program folder beside its skin, for
// measuring whole kelvane-render runs on it: DIR/setting.txt, DIR/img/ (list C) and DIR/skin/
// with its basic_interface folder (lists A and B). Twenty windows of fifteen elements draw
// the files, all shown by the first preset.
#include "generated_skin.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvane_write_skin DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const GeneratedSkin& skin = Skin();
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::filesystem::copy(skin.dir.path(), out,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
    if (ec) {
        std::fprintf(stderr, "cannot write %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    std::string layout = "//Generated skin\r\n";
    std::vector<std::string> names;
    for (size_t list = 0; list < 3; ++list) {
        layout += std::string("-") + char('A' + list) + "\r\n";
        for (const FileNameSize& entry : skin.lists[list]) {
            layout += entry.Name + "," + std::to_string(entry.Width) + "," +
                      std::to_string(entry.Height) + "\r\n";
            names.push_back(entry.Name);
        }
    }
    constexpr int kWindows = 20, kElements = 15;
    for (int w = 0; w < kWindows; ++w) {
        layout += ".W" + std::to_string(w) + "=600,400," + std::to_string((w % 5) * 40) + "," +
                  std::to_string((w / 5) * 30) + ",1\r\n";
    }
    layout += "@" + names.front() + "\r\n";
    for (int w = 0; w < kWindows; ++w) {
        layout += "*W" + std::to_string(w) + "\r\n";
        for (int e = 0; e < kElements; ++e) {
            layout += names[size_t(w * kElements + e)] + "," + std::to_string((e % 5) * 60) + "," +
                      std::to_string((e / 5) * 60) + ",0,NONFILE,NONFILE,\r\n";
        }
    }
    std::ofstream(out / "setting.txt", std::ios::binary) << layout;
    return 0;
}
