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

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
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
    try {
        lines_ = ReadLines(path_);
    } catch (const FileReadError&) {
        lines_.clear();
        std::error_code ec;
        unreadable_ = std::filesystem::exists(path_, ec);
    }
}

int64_t IniFile::FindKey(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (SectionOf(lines_[i], name)) {
            inSection = EqualNoCase(name, section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        const size_t eq = lines_[i].find('=');
        if (eq != std::string::npos &&
            EqualNoCase(Trim(std::string_view(lines_[i]).substr(0, eq)), key)) {
            return int64_t(i);
        }
    }
    return -1;
}

AnsiString IniFile::ReadString(std::string_view section, std::string_view key,
                               const AnsiString& def) const {
    const int64_t i = FindKey(section, key);
    if (i < 0) {
        return def;
    }
    const AnsiString& line = lines_[size_t(i)];
    return line.substr(line.find('=') + 1);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    const int64_t i = FindKey(section, key);
    int32_t value = def;
    if (i < 0 || !ParseSettingsInteger(ReadString(section, key, {}), value)) {
        return def;
    }
    return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, const AnsiString& value) {
    std::vector<AnsiString> before = lines_;
    const int64_t i = FindKey(section, key);
    if (i >= 0) {
        AnsiString& line = lines_[size_t(i)];
        line = line.substr(0, line.find('=') + 1) + value;
    } else {
        // Append behind the last line of the section, or add the section at the end.
        int64_t sectionEnd = -1;
        bool inSection = false;
        for (size_t j = 0; j < lines_.size(); ++j) {
            std::string_view name;
            if (SectionOf(lines_[j], name)) {
                inSection = EqualNoCase(name, section);
                if (inSection) {
                    sectionEnd = int64_t(j) + 1;
                }
            } else if (inSection && !Trim(lines_[j]).empty()) {
                sectionEnd = int64_t(j) + 1;
            }
        }
        const AnsiString entry = AnsiString(key) + "=" + value;
        if (sectionEnd >= 0) {
            lines_.insert(lines_.begin() + sectionEnd, entry);
        } else {
            if (!lines_.empty() && !Trim(lines_.back()).empty()) {
                lines_.emplace_back();
            }
            lines_.push_back("[" + AnsiString(section) + "]");
            lines_.push_back(entry);
        }
    }
    try {
        Save();
    } catch (...) {
        lines_ = std::move(before);
        throw;
    }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::Save() const {
    if (unreadable_) {
        // Writing now would replace the user's file with the few keys of this write.
        throw IniWriteError(path_.string() + " cannot be read, so it is not replaced");
    }
    std::string bytes;
    for (const AnsiString& line : lines_) {
        bytes += line;
        bytes += "\r\n";
    }
    const std::filesystem::path dir = path_.parent_path().empty() ? "." : path_.parent_path();
    std::string tmp = (dir / (path_.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmp.data());
    if (fd < 0) {
        throw IniWriteError("cannot create a file in " + dir.string() + ": " +
                            std::strerror(errno));
    }
    auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        throw IniWriteError(std::string(what) + " " + path_.string() + ": " + std::strerror(err));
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
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        ::fchmod(fd, 0644);
    }
    if (::fsync(fd) != 0) {
        fail("cannot write");
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw IniWriteError("cannot write " + path_.string() + ": " + std::strerror(err));
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw IniWriteError("cannot replace " + path_.string() + ": " + std::strerror(err));
    }
}
