#include "base/text_file.h"

#include "base/limits.h"

#include <fstream>

std::string ReadFileBytes(const std::filesystem::path& path, int64_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileReadError("cannot open " + path.string());
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        throw FileReadError("cannot read " + path.string());
    }
    if (size > maxBytes) {
        throw FileReadError(path.string() + " is larger than this program reads (" +
                            std::to_string(maxBytes) + " bytes)");
    }
    in.seekg(0, std::ios::beg);
    std::string bytes(size_t(size), '\0');
    if (!in.read(bytes.data(), size)) {
        throw FileReadError("cannot read " + path.string());
    }
    return bytes;
}

namespace {

// The number of lines SplitLines makes of `bytes`.
int64_t CountLines(std::string_view bytes) {
    int64_t lines = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
            ++lines;
        }
    }
    const char last = bytes.empty() ? '\n' : bytes.back();
    return lines + (last != '\n' && last != '\r' ? 1 : 0);
}

} // namespace

std::vector<AnsiString> SplitLines(std::string_view bytes) {
    std::vector<AnsiString> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(bytes.substr(start, i - start));
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < bytes.size()) {
        lines.emplace_back(bytes.substr(start));
    }
    return lines;
}

std::vector<AnsiString> ReadLines(const std::filesystem::path& path) {
    const std::string bytes = ReadFileBytes(path, limits::kMaxTextFileBytes);
    // Counted before splitting: a file of nothing but line breaks would otherwise become a list
    // of lines many times the size of its bytes.
    if (CountLines(bytes) > limits::kMaxTextLines) {
        throw FileReadError(path.string() + " has more lines than this program reads (" +
                            std::to_string(limits::kMaxTextLines) + ")");
    }
    return SplitLines(bytes);
}
