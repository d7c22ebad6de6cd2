#include "io/ini_file.h"

#include "base/hex.h"
#include "io/text_file.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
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

// The mark some editors put at the start of a UTF-8 text file. In Shift-JIS its first two bytes
// would be a character the code page does not define, so no settings file begins with it for
// another reason.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// How long a save waits for another program's save to end before it gives up.
constexpr std::chrono::milliseconds kLockWait{3000};
// A save holds the lock for milliseconds: a lock older than this was left by a process that is
// gone or stuck, even where its process number has since gone to another process.
constexpr std::chrono::milliseconds kStaleLockAge{10000};
// The lock file is made first and its owner written into it at once: one without an owner for
// this long was left by a process that died in between.
constexpr std::chrono::seconds kOwnerlessLockAge{1};
// How often a waiting save tries the lock again.
constexpr std::chrono::milliseconds kLockRetry{10};

// The names of our files for a save: the settings file's name, this, then random hexadecimal
// digits. So exact a form is never a name a person gives a file.
constexpr std::string_view kSavingInfix = ".saving.";
constexpr size_t kSavingDigits = 16;

// The folder of the settings file, held open: every file of a save is made, named and removed
// relative to it.
class Folder {
public:
    explicit Folder(std::filesystem::path dir)
        : dir_(std::move(dir)), fd_(::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            throw IniWriteError("cannot create a file in " + dir_.string() + ": " +
                                std::strerror(errno));
        }
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { ::close(fd_); }

    int Fd() const { return fd_; }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    int fd_;
};

// The age of a file of the folder by its last change; zero when it cannot be asked.
std::chrono::nanoseconds AgeOf(const Folder& folder, const std::string& name) {
    struct stat st {};
    timespec now{};
    if (::fstatat(folder.Fd(), name.c_str(), &st, 0) != 0 ||
        ::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return {};
    }
    return std::chrono::seconds(now.tv_sec - st.st_mtim.tv_sec) +
           std::chrono::nanoseconds(now.tv_nsec - st.st_mtim.tv_nsec);
}

// The lock beside the settings file, held while it lives.
class SaveLock {
public:
    SaveLock(const Folder& folder, const std::filesystem::path& target)
        : file_(target.filename().string() + ".lock"), lock_(LockName(folder, file_)) {
        lock_.setStaleLockTime(kStaleLockAge);
        const std::string shown = (folder.Dir() / file_).string();
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        // A lock of a process that died is taken over by tryLock itself.
        while (!lock_.tryLock(0)) {
            if (lock_.error() != QLockFile::LockFailedError) {
                throw IniWriteError(
                    "cannot make the lock file " + shown +
                    (lock_.error() == QLockFile::PermissionError ? ": permission denied" : ""));
            }
            qint64 owner = 0;
            if (!lock_.getLockInfo(&owner, nullptr, nullptr) &&
                AgeOf(folder, file_) >= kOwnerlessLockAge) {
                // The removal fails while any live process holds the file.
                lock_.removeStaleLockFile();
                continue;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                throw IniWriteError(target.string() + " is being saved by " +
                                    (owner > 0 ? "process " + std::to_string(owner)
                                               : std::string("another program")) +
                                    " (it holds " + shown + "), so it is not replaced");
            }
            std::this_thread::sleep_for(kLockRetry);
        }
    }

private:
    // QLockFile takes a name as text, and Qt reads file names as UTF-8: a folder named in
    // Shift-JIS would not come back as the same bytes. Such a folder is reached through its
    // open descriptor instead, whose path is plain ASCII.
    static QString LockName(const Folder& folder, const std::string& file) {
        const QByteArray full = QByteArray::fromStdString((folder.Dir() / file).string());
        const QString name = QFile::decodeName(full);
        if (QFile::encodeName(name) == full) {
            return name;
        }
        return QFile::decodeName(
            QByteArray::fromStdString("/proc/self/fd/" + std::to_string(folder.Fd()) + "/" + file));
    }

    std::string file_;
    QLockFile lock_;
};

bool IsSavingName(std::string_view name, std::string_view settings) {
    if (name.size() != settings.size() + kSavingInfix.size() + kSavingDigits ||
        !name.starts_with(settings) ||
        name.substr(settings.size(), kSavingInfix.size()) != kSavingInfix) {
        return false;
    }
    const std::string_view digits = name.substr(name.size() - kSavingDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string NewSavingName(const std::string& settings) {
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        // Early in a boot: the name need only differ from others of the moment, and a name
        // that is taken is drawn again.
        static uint64_t count = 0;
        random = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (uint64_t(::getpid()) << 40) ^ ++count;
    }
    char digits[kSavingDigits + 1];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, random);
    return settings + std::string(kSavingInfix) + digits;
}

// Removes the files an earlier save of `settings` left when it was stopped between naming its
// file and putting it in place. Called under the lock: no save of ours is under way.
void RemoveLeftSaves(const Folder& folder, const std::string& settings) {
    const int fd = ::openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        struct stat st {};
        if (IsSavingName(entry->d_name, settings) &&
            ::fstatat(folder.Fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(folder.Fd(), entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// Writes the bytes, gives the file its mode and makes it durable; errno of the first failure,
// or 0.
int Fill(int fd, const std::string& bytes, mode_t mode) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += size_t(n);
    }
    // The mode a user gave the file stays.
    ::fchmod(fd, mode);
    return ::fsync(fd) == 0 ? 0 : errno;
}

// A new file of the folder holding `bytes`, made without a name and named once it is whole, so
// that a process killed while writing it leaves nothing. Nothing when the system cannot make or
// name such a file. Raises IniWriteError when the bytes cannot be written.
std::optional<std::string> WriteNameless(const Folder& folder, const std::string& settings,
                                         const std::string& bytes, mode_t mode,
                                         const std::filesystem::path& target) {
    const int fd = ::openat(folder.Fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    if (const int err = Fill(fd, bytes, mode)) {
        ::close(fd);
        throw IniWriteError("cannot write " + target.string() + ": " + std::strerror(err));
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::optional<std::string> name;
    for (int tries = 0; !name && tries < 100; ++tries) {
        const std::string candidate = NewSavingName(settings);
        if (::linkat(AT_FDCWD, self.c_str(), folder.Fd(), candidate.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            name = candidate;
        } else if (errno != EEXIST) {
            break;
        }
    }
    ::close(fd);
    return name;
}

// The same with a name from the start, for systems without nameless files.
std::string WriteNamed(const Folder& folder, const std::string& settings, const std::string& bytes,
                       mode_t mode, const std::filesystem::path& target) {
    std::string name;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        name = NewSavingName(settings);
        fd = ::openat(folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        throw IniWriteError("cannot create a file in " + folder.Dir().string() + ": " +
                            std::strerror(errno));
    }
    int err = Fill(fd, bytes, mode);
    if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err != 0) {
        ::unlinkat(folder.Fd(), name.c_str(), 0);
        throw IniWriteError("cannot write " + target.string() + ": " + std::strerror(err));
    }
    return name;
}

} // namespace

bool DropUtf8Mark(std::vector<AnsiString>& lines) {
    if (lines.empty() || !lines.front().starts_with(kUtf8Mark)) {
        return false;
    }
    lines.front().erase(0, kUtf8Mark.size());
    return true;
}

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
    mark_ = DropUtf8Mark(lines);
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
    Put(section, key, value);
    const auto [at, first] =
        writtenAt_.try_emplace({FoldCase(section), FoldCase(key)}, written_.size());
    if (first) {
        written_.push_back({AnsiString(section), AnsiString(key), value});
    } else {
        written_[at->second].value = value;
    }
}

void IniFile::Put(std::string_view section, std::string_view key, const AnsiString& value) {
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

std::string IniFile::Text() const {
    std::string bytes(mark_ ? kUtf8Mark : std::string_view());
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
    return bytes;
}

void IniFile::Commit() const {
    if (unreadable_) {
        // Writing now would replace the user's file with the few keys of this use.
        throw IniWriteError(path_.string() + " cannot be read, so it is not replaced");
    }
    const std::filesystem::path target = LinkTarget(path_);
    const std::string name = target.filename().string();
    const Folder folder(target.parent_path().empty() ? "." : target.parent_path());
    const SaveLock lock(folder, target);
    struct stat st {};
    const bool exists = ::fstatat(folder.Fd(), name.c_str(), &st, 0) == 0;
    if (exists && !MayWrite(target, st)) {
        throw IniWriteError(target.string() + " is read-only, so it is not replaced");
    }
    RemoveLeftSaves(folder, name);

    // Another program may have saved since this use read the file: what it saved stays, and
    // this use's writes go on top.
    IniFile now(path_);
    if (now.unreadable_) {
        throw IniWriteError(path_.string() + " cannot be read, so it is not replaced");
    }
    for (const Written& w : written_) {
        now.Put(w.section, w.key, w.value);
    }
    const std::string bytes = now.Text();
    const mode_t mode = exists ? st.st_mode & 07777 : 0644;
    std::optional<std::string> saved = WriteNameless(folder, name, bytes, mode, target);
    if (!saved) {
        saved = WriteNamed(folder, name, bytes, mode, target);
    }
    if (::renameat(folder.Fd(), saved->c_str(), folder.Fd(), name.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(folder.Fd(), saved->c_str(), 0);
        throw IniWriteError("cannot replace " + target.string() + ": " + std::strerror(err));
    }
}
