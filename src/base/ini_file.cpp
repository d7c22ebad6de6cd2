#include "base/ini_file.h"

#include "base/hex.h"
#include "base/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    return TrimBytes(s, IsBlankOrTab);
}

// Folds letter case in characters of one byte only: the second byte of a Shift-JIS character may
// look like an ASCII letter (ア is 83 41, ヂ 83 61) and names another character.
AnsiString FoldCase(std::string_view s) {
    AnsiString folded(s);
    for (size_t i = 0; i < folded.size(); ++i) {
        if (IsSjisLeadByte(folded[i])) {
            ++i;
        } else if (folded[i] >= 'A' && folded[i] <= 'Z') {
            folded[i] = char(folded[i] + ('a' - 'A'));
        }
    }
    return folded;
}

// The section name of a header line "[name]", or false.
bool SectionOf(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') {
        return false;
    }
    const size_t close = line.find(']');
    if (close == std::string_view::npos) {
        return false;
    }
    name = Trim(line.substr(1, close - 1));
    return true;
}

// The file a path names once every symbolic link in its last part is followed: a settings file
// kept elsewhere through a link is replaced where it lies, and the link stays.
std::filesystem::path LinkTarget(std::filesystem::path path) {
    // As many links as the system follows in one path.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
            return path;
        }
        const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
        if (ec) {
            throw IniWriteError("cannot follow the link " + path.string() + ": " + ec.message());
        }
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    throw IniWriteError(path.string() + " is reached through too many links");
}

// Whether the user may write the existing file. Replacing it needs only the folder's permission,
// so this is asked first. The superuser passes every access check: for them the write bits
// decide, as a file that nobody may write was made read-only on purpose.
bool MayWrite(const std::filesystem::path& file, const struct stat& st) {
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        return false;
    }
    return ::geteuid() != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

bool ParseSettingsInteger(std::string_view text, int32_t& value) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t prefix = 0;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        prefix = 2;
    } else if (text.starts_with("$")) {
        prefix = 1;
    }
    if (prefix) {
        text.remove_prefix(prefix);
        uint64_t v = 0;
        if (text.empty()) {
            return false;
        }
        for (char c : text) {
            const int d = HexDigitValue(c);
            if (d < 0 || (v >> 28) != 0) {
                return false;
            }
            v = v * 16 + uint64_t(d);
        }
        const uint32_t bits = uint32_t(v);
        value = int32_t(negative ? 0u - bits : bits);
        return true;
    }
    if (text.empty()) {
        return false;
    }
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
        if (v > int64_t(INT32_MAX) + 1) {
            return false;
        }
    }
    v = negative ? -v : v;
    if (v > INT32_MAX) {
        return false;
    }
    value = int32_t(v);
    return true;
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    std::vector<AnsiString> lines;
    try {
        lines = ReadLines(path_);
    } catch (const FileReadError&) {
        std::error_code ec;
        unreadable_ = std::filesystem::exists(path_, ec);
    }
    blocks_.emplace_back();
    AnsiString section;
    for (AnsiString& line : lines) {
        std::string_view name;
        if (SectionOf(line, name)) {
            section = FoldCase(name);
            blocks_.push_back({std::move(line), {}, 0});
            lastBlock_[section] = blocks_.size() - 1;
            continue;
        }
        Block& block = blocks_.back();
        const size_t eq = line.find('=');
        if (!block.header.empty() && eq != std::string::npos) {
            // The first line of a key counts; later ones are never read or written.
            keys_.try_emplace({section, FoldCase(Trim(std::string_view(line).substr(0, eq)))},
                              blocks_.size() - 1, block.lines.size());
        }
        const bool blank = Trim(line).empty();
        block.lines.push_back(std::move(line));
        if (!blank) {
            block.end = block.lines.size();
        }
    }
}

const AnsiString* IniFile::FindKey(std::string_view section, std::string_view key) const {
    const auto it = keys_.find({FoldCase(section), FoldCase(key)});
    if (it == keys_.end()) {
        return nullptr;
    }
    return &blocks_[it->second.first].lines[it->second.second];
}

const AnsiString& IniFile::LastLine() const {
    const Block& last = blocks_.back();
    return last.lines.empty() ? last.header : last.lines.back();
}

AnsiString IniFile::ReadString(std::string_view section, std::string_view key,
                               const AnsiString& def) const {
    const AnsiString* line = FindKey(section, key);
    return line ? line->substr(line->find('=') + 1) : def;
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    const AnsiString* line = FindKey(section, key);
    int32_t value = def;
    if (!line ||
        !ParseSettingsInteger(std::string_view(*line).substr(line->find('=') + 1), value)) {
        return def;
    }
    return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, const AnsiString& value) {
    std::pair<AnsiString, AnsiString> name{FoldCase(section), FoldCase(key)};
    if (const auto it = keys_.find(name); it != keys_.end()) {
        AnsiString& line = blocks_[it->second.first].lines[it->second.second];
        line = line.substr(0, line.find('=') + 1) + value;
        return;
    }
    const AnsiString entry = AnsiString(key) + "=" + value;
    if (const auto it = lastBlock_.find(name.first); it != lastBlock_.end()) {
        // Behind the last line of the section that is not blank. Only blank lines follow it, so
        // no key moves.
        Block& block = blocks_[it->second];
        block.lines.insert(block.lines.begin() + ptrdiff_t(block.end), entry);
        keys_.emplace(std::move(name), Place{it->second, block.end});
        ++block.end;
        return;
    }
    if (!Trim(LastLine()).empty()) {
        blocks_.back().lines.emplace_back();
    }
    blocks_.push_back({"[" + AnsiString(section) + "]", {entry}, 1});
    lastBlock_[name.first] = blocks_.size() - 1;
    keys_.emplace(std::move(name), Place{blocks_.size() - 1, 0});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::Commit() const {
    if (unreadable_) {
        // Writing now would replace the user's file with the few keys of this use.
        throw IniWriteError(path_.string() + " cannot be read, so it is not replaced");
    }
    std::string bytes;
    for (const Block& block : blocks_) {
        if (!block.header.empty()) {
            bytes += block.header;
            bytes += "\r\n";
        }
        for (const AnsiString& line : block.lines) {
            bytes += line;
            bytes += "\r\n";
        }
    }
    const std::filesystem::path target = LinkTarget(path_);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !MayWrite(target, st)) {
        throw IniWriteError(target.string() + " is read-only, so it is not replaced");
    }
    const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
    std::string tmp = (dir / (target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmp.data());
    if (fd < 0) {
        throw IniWriteError("cannot create a file in " + dir.string() + ": " +
                            std::strerror(errno));
    }
    auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        throw IniWriteError(std::string(what) + " " + target.string() + ": " + std::strerror(err));
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write");
        }
        done += size_t(n);
    }
    // Keep the permissions a user gave the file, and make the data durable before the rename.
    ::fchmod(fd, exists ? st.st_mode & 07777 : 0644);
    if (::fsync(fd) != 0) {
        fail("cannot write");
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw IniWriteError("cannot write " + target.string() + ": " + std::strerror(err));
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw IniWriteError("cannot replace " + target.string() + ": " + std::strerror(err));
    }
}
