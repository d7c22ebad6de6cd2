#include "gallery.h"

#include "authoring/contact_sheet.h"
#include "authoring/handout_package.h"
#include "authoring/handout_report.h"
#include "authoring/labels.h"
#include "authoring/skin_report.h"
#include "base/ansi.h"
#include "base/limits.h"
#include "base/paths.h"
#include "io/output_file.h"
#include "io/package.h"
#include "io/text_file.h"
#include "open_skin.h"
#include "present/gallery_content.h"
#include "present/gallery_page.h"
#include "present/report_format.h"
#include "present/sheet_format.h"
#include "session/settings_location.h"
#include "skin/skin_names.h"
#include "skin/skin_place.h"

#include <QCryptographicHash>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <xxhash.h>

namespace fs = std::filesystem;

namespace {

// Changes with what the site's files hold, so that a new program renders every skin again.
constexpr const char* kGalleryFormat = "kelvane gallery 1";
// A child that has not ended by then is stopped; its skin could not be rendered.
constexpr auto kChildTimeout = std::chrono::seconds(120);
// What of a failed child's standard error its page shows: the end, where the reason is.
constexpr size_t kLogShown = 16 * 1024;

constexpr const char* kSummaryFile = "summary.json";
constexpr const char* kLogFile = "render.log";
// What a rendered skin's folder holds besides its summary.
constexpr const char* kRenderedFiles[] = {"index.html", "preview.png", "preview-optional.png",
                                          "thumb.png",  "sheet.png",   "sheet.json",
                                          "report.json"};

// A skin of the collection.
struct CollectedSkin {
    std::string name; // the entry's name, bytes
    SkinPlace place;
    QByteArray nameHash;
    std::string id;
};

// toHex gives lower-case digits, two per byte; RemoveGone counts on that form when it picks
// folders by name.
std::string Hex(const QByteArray& bytes) {
    return bytes.toHex().toStdString();
}

// Whether the folder holds a BMP file.
bool HoldsBitmaps(const ListedFolder& folder) {
    return std::any_of(folder.entries.begin(), folder.entries.end(), [](const SourceEntry& e) {
        return e.type == SourceEntry::Type::File && EndsWithBmp(e.name);
    });
}

// Whether a load finds a BMP file in the skin folder, or in its basic_interface folder.
bool HoldsSkinFiles(const SkinPlace& folder) {
    const ListedFolder skin = ListFolder(DiskFolder(folder.Path()));
    return HoldsBitmaps(skin) || HoldsBitmaps(ListBasicInterface(skin));
}

// The skins of the folder in byte order of their names: sub-folders that hold skin files and
// package files. Nothing when the folder cannot be listed.
std::optional<std::vector<CollectedSkin>> FindSkins(const fs::path& skinsDir) {
    const ListedFolder collection = ListFolder(DiskFolder(skinsDir));
    if (!collection.error.empty()) {
        return std::nullopt;
    }
    std::vector<CollectedSkin> skins;
    for (const SourceEntry& e : collection.entries) {
        const std::optional<SkinPlace> place = SkinPlaceOf(skinsDir / e.name);
        if (!place || (!place->IsPackage() && !HoldsSkinFiles(*place))) {
            continue;
        }
        CollectedSkin& skin = skins.emplace_back();
        skin.name = e.name;
        skin.place = *place;
        skin.nameHash = QCryptographicHash::hash(QByteArray::fromStdString(skin.name),
                                                 QCryptographicHash::Sha256);
        skin.id = Hex(skin.nameHash.left(8));
    }
    return skins;
}

// The share (1-based) a skin belongs to: from its name alone, so that it keeps its share
// whatever other skins come and go.
int ShareOf(const CollectedSkin& skin, int shares) {
    uint64_t number = 0;
    for (int i = 0; i < 8; ++i) {
        number = number << 8 | static_cast<unsigned char>(skin.nameHash[i]);
    }
    return int(number % uint64_t(shares)) + 1;
}

// The 128-bit XXH3 hash of the stamps. A stamp only tells whether anything an output depends
// on has changed, and it hashes every byte of every skin on each run: a hash made for speed
// reads them several times faster than SHA-256 does even with the processor's SHA
// instructions, and at 128 bits an edit that keeps a stamp is out of the question.
class StampHash {
public:
    StampHash() : state_(XXH3_createState()) {
        if (!state_ || XXH3_128bits_reset(state_.get()) != XXH_OK) {
            throw std::bad_alloc();
        }
    }

    void addData(QByteArrayView bytes) {
        XXH3_128bits_update(state_.get(), bytes.data(), size_t(bytes.size()));
    }

    QByteArray result() {
        XXH128_canonical_t digest;
        XXH128_canonicalFromHash(&digest, XXH3_128bits_digest(state_.get()));
        return QByteArray(reinterpret_cast<const char*>(digest.digest), sizeof digest.digest);
    }

private:
    struct Free {
        void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
    };
    std::unique_ptr<XXH3_state_t, Free> state_;
};

// Adds a label and the file's bytes (or why it cannot be read) to the stamp.
void AddFile(StampHash& hash, const std::string& label, const fs::path& file, FileBuffer& buffer) {
    hash.addData(QByteArray::fromStdString(label + '\0'));
    try {
        const std::span<const uint8_t> bytes = buffer.Read(file, limits::kMaxPackageFileBytes);
        const QByteArray size = QByteArray::number(qulonglong(bytes.size()));
        hash.addData(size + '\0');
        hash.addData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    } catch (const FileReadError& e) {
        hash.addData(QByteArray("unreadable: ") + e.what() + '\0');
    }
}

// Adds every file below the folder, by its path below it and its bytes, in byte order of the
// paths. Links to folders are not followed, so that a loop cannot hold the run; the folder
// `leftOut` (the site, which changes with every run) is not looked into.
void AddTree(StampHash& hash, const std::string& label, const fs::path& folder, FileBuffer& buffer,
             const fs::path& leftOut = {}) {
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!leftOut.empty() && it->is_directory(kind) &&
            fs::equivalent(it->path(), leftOut, kind)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_directory(kind)) {
            // Its name below the folder as listed: no look at the disk for each file, and a
            // link is named as itself, not as where it leads.
            files.emplace_back(label + it->path().lexically_relative(folder).string(), it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& [name, path] : files) {
        AddFile(hash, name, path, buffer);
    }
    if (ec) {
        hash.addData(QByteArray::fromStdString(label + " cannot be listed: " + ec.message()));
    }
}

// What every skin's output depends on besides its own files: the format of the site, the
// options, and the program's description, language file, settings and img folder.
QByteArray ProgramStamp(const GalleryRun& run, FileBuffer& buffer) {
    StampHash hash;
    hash.addData(QByteArray(kGalleryFormat) + '\0');
    for (const std::string& arg : run.passOn) {
        hash.addData(QByteArray::fromStdString(arg + '\0'));
    }
    AddFile(hash, "setting.txt", run.programDir / "setting.txt", buffer);
    AddFile(hash, "language.txt", run.programDir / "language.txt", buffer);
    AddFile(hash, "settings", FindSettingsFile(run.programDir, false), buffer);
    // The img folder as the load finds it.
    if (const ListedFolder img = ListImgFolder(run.programDir); img.source) {
        AddTree(hash, img.name + "/", img.source->DiskPath(), buffer);
    }
    if (run.background) {
        AddFile(hash, "background", *run.background, buffer);
    }
    return hash.result();
}

std::string SkinStamp(const QByteArray& program, const CollectedSkin& skin, const fs::path& site,
                      FileBuffer& buffer) {
    StampHash hash;
    hash.addData(program);
    if (!skin.place.IsPackage()) {
        AddTree(hash, "", skin.place.Path(), buffer, site);
    } else {
        AddFile(hash, "package", skin.place.Path(), buffer);
    }
    return Hex(hash.result());
}

// Anyone who may write into the site may plant a link in it; nothing of the site is written
// through one. A link where the site has a file of its own is removed, so that a real file
// takes its place; everything else of the site is left as it is.
bool DropLink(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        return fs::remove(path, ec);
    }
    return true;
}

// The folder as a real folder of its parent, made where there is none and in place of a link
// or a file; false when it cannot be.
bool RealFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (fs::is_directory(status)) {
        return true;
    }
    if (fs::exists(status) || fs::is_symlink(status)) {
        fs::remove(folder, ec);
    }
    // Shares of one site run at once: a folder another one made a moment ago is as good.
    return fs::create_directory(folder, ec) || fs::is_directory(fs::symlink_status(folder, ec));
}

bool WriteText(const fs::path& file, const std::string& text) {
    return DropLink(file) && !WriteOutput(file, text);
}

std::optional<GallerySkin> ReadSummary(const fs::path& folder) {
    try {
        return ReadGallerySkinJson(ReadFileBytes(folder / kSummaryFile, limits::kMaxTextFileBytes));
    } catch (const FileReadError&) {
        return std::nullopt;
    }
}

// The summary of a skin whose outputs are there and were made from exactly this.
std::optional<GallerySkin> Unchanged(const fs::path& folder, const std::string& stamp) {
    std::optional<GallerySkin> summary = ReadSummary(folder);
    if (!summary || !summary->rendered || summary->stamp != stamp) {
        return std::nullopt;
    }
    for (const char* file : kRenderedFiles) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / file, ec)) {
            return std::nullopt;
        }
    }
    std::error_code ec;
    if (!summary->download.empty() && !fs::is_regular_file(folder / summary->download, ec)) {
        return std::nullopt;
    }
    return summary;
}

GallerySkin Heading(const std::string& id, const std::string& nameBytes) {
    GallerySkin skin;
    skin.id = id;
    skin.nameBytes = nameBytes;
    skin.name = DisplayName(nameBytes);
    return skin;
}

std::string ReadLog(const fs::path& file) {
    std::string log;
    try {
        log = ReadFileBytes(file, limits::kMaxTextFileBytes);
    } catch (const FileReadError&) {
        return {};
    }
    // Keeps the last 16384 bytes: a log of 20000 bytes loses its first 3616 and gains the dots.
    if (log.size() > kLogShown) {
        log = "...\n" + log.substr(log.size() - kLogShown);
    }
    return log;
}

// A started process or, with pid -1, a failed start. `skin` is an index into the run's list;
// `stopped` records that the parent sent the kill, which the exit status alone cannot tell.
struct Child {
    pid_t pid = -1;
    size_t skin = 0;
    std::chrono::steady_clock::time_point deadline;
    bool stopped = false;
};

// Starts this program on one skin in a forked child, its standard error into `log` and `mask`
// its signal mask; -1 when it cannot start. Forked, not started anew: the child skips the
// program's start-up and begins with the fonts the gallery set up.
pid_t StartChild(const GalleryRun& run, const std::vector<std::string>& args, const fs::path& log,
                 const sigset_t& mask) {
    // A new file, never one that is there already: a link planted in its place is not followed.
    ::unlink(log.c_str());
    const int logFd =
        ::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t pid = -1;
    if (logFd >= 0 && nullFd >= 0) {
        // Nothing the gallery has not written yet may be written twice.
        std::cout.flush();
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(nullFd, 0);
            ::dup2(nullFd, 1);
            ::dup2(logFd, 2);
            ::sigprocmask(SIG_SETMASK, &mask, nullptr);
            // An exception the child does not catch ends it as it would end the program, and
            // never unwinds into the gallery's loop.
            const int status = [&]() noexcept { return run.child(args); }();
            std::cout.flush();
            std::cerr.flush();
            std::fflush(nullptr);
            // The gallery's own state is the parent's to tear down.
            ::_exit(status);
        }
    }
    for (const int fd : {logFd, nullFd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return pid;
}

// Why a child that left no summary ended as it did.
QString ChildFailure(const Child& child, int status) {
    // The order of the tests matters: `status` means nothing for a child that did not start, and
    // one stopped by the parent would otherwise be reported as ended by a signal.
    if (child.pid < 0) {
        return "kelvane-render could not be started for it";
    }
    if (child.stopped) {
        return QString("kelvane-render took longer than %1 seconds on it and was stopped")
            .arg(std::chrono::seconds(kChildTimeout).count());
    }
    if (WIFSIGNALED(status)) {
        return QString("kelvane-render ended with signal %1 (%2)")
            .arg(WTERMSIG(status))
            .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    }
    // Also reached with status 0 when the child left no usable summary, and with 127 when execv
    // failed.
    return QString("kelvane-render ended with status %1").arg(WEXITSTATUS(status));
}

// One line on the terminal, written over as the run goes on.
class ProgressLine {
public:
    explicit ProgressLine(size_t all) : all_(all), shown_(::isatty(2) == 1) {}

    void Show(size_t done, const QString& name) const {
        if (shown_) {
            // Going back to the first column and erasing to the end keeps the rest of a longer
            // name from showing behind a shorter one.
            std::cerr << "\r\x1b[K[" << done << "/" << all_ << "] " << Printable(name).toStdString()
                      << std::flush;
        }
    }
    void Clear() const {
        if (shown_) {
            std::cerr << "\r\x1b[K" << std::flush;
        }
    }

private:
    size_t all_;
    bool shown_;
};

// The site's folders of skins that are no longer in the collection: only those named as this
// program names them, so that nothing else in the site is touched.
void RemoveGone(const fs::path& skinsFolder, const std::set<std::string>& ids) {
    std::error_code ec;
    std::vector<fs::path> gone;
    for (fs::directory_iterator it(skinsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos &&
            !ids.contains(name) && it->is_directory(kind)) {
            gone.push_back(it->path());
        }
    }
    for (const fs::path& folder : gone) {
        fs::remove_all(folder, ec);
    }
}

int Trouble(const std::string& problem) {
    std::cerr << "kelvane-render: " << Printable(DisplayName(problem)).toStdString() << "\n";
    return 2;
}

// What the skin's page offers for download, in its folder of the site: a copy of its package,
// or the hand-out zip of a folder (written even while the report finds problems, so that
// every skin can be looked at), its files dated when the skin last changed, so that the same
// skin gives the same zip. Nothing when it cannot be made; the page then offers none.
std::optional<std::string> WriteDownload(const SkinSession& session,
                                         const GallerySkinRequest& request, int64_t changed) {
    const bool folder = !session.Place().IsPackage();
    std::string extension = folder ? ".zip" : session.Place().Path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const fs::path out = request.out / ("download" + extension);
    try {
        if (folder) {
            MakeHandOutPackage(session,
                               {out, PackedNames::ShiftJis, true, nullptr,
                                changed > 0 ? std::optional(std::time_t(changed)) : std::nullopt});
        } else if (!WriteText(out, ReadFileBytes(request.skin, limits::kMaxPackageFileBytes))) {
            return std::nullopt;
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "kelvane-render: no download: " << e.what() << "\n";
        return std::nullopt;
    }
    return out.filename().string();
}

bool WriteFailure(const fs::path& folder, const GallerySkin& skin) {
    return WriteText(folder / "index.html", GallerySkinPage(skin)) &&
           WriteText(folder / kSummaryFile, GallerySkinJson(skin));
}

} // namespace

// Splits at the first slash and checks both halves: 2/4 gives 2 and 4, while 0/4, 5/4, /4 and
// 1/2/3 give nothing. As K is at least 1 and at most N, N cannot be 0, which ShareOf needs for its
// division.
std::optional<std::pair<int, int>> ParseShard(const std::string& text) {
    const size_t slash = text.find('/');
    const auto number = [](const std::string& digits) -> std::optional<int> {
        // Six digits at most keep std::stoi within the range of int, so it does not throw.
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        return std::stoi(digits);
    };
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<int> k = number(text.substr(0, slash));
    const std::optional<int> n = number(text.substr(slash + 1));
    if (!k || !n || *k < 1 || *k > *n) {
        return std::nullopt;
    }
    return std::pair(*k, *n);
}

int RunGallery(const GalleryRun& run) {
    const std::optional<std::vector<CollectedSkin>> found = FindSkins(run.skinsDir);
    if (!found) {
        return Trouble("--gallery " + run.skinsDir.string() + " is not a folder that can be read");
    }
    std::vector<CollectedSkin> skins;
    for (const CollectedSkin& skin : *found) {
        if (run.shards == 0 || ShareOf(skin, run.shards) == run.shard) {
            skins.push_back(skin);
        }
    }
    const fs::path skinsFolder = run.siteDir / "skins";
    std::error_code ec;
    fs::create_directories(run.siteDir, ec);
    if (ec || !RealFolder(skinsFolder)) {
        return Trouble("cannot make " + skinsFolder.string() +
                       (ec ? ": " + ec.message() : std::string()));
    }

    std::vector<std::optional<GallerySkin>> done(skins.size());
    size_t rendered = 0;
    size_t unchanged = 0;
    size_t failed = 0;
    if (!run.indexOnly) {
        FileBuffer buffer;
        const QByteArray program = ProgramStamp(run, buffer);
        const ProgressLine progress(skins.size());
        std::vector<Child> running;
        size_t next = 0;
        size_t finished = 0;
        const auto finish = [&](const Child& child, int status) {
            const CollectedSkin& skin = skins[child.skin];
            const fs::path folder = skinsFolder / skin.id;
            std::optional<GallerySkin> summary = ReadSummary(folder);
            const bool exited = child.pid >= 0 && !child.stopped && WIFEXITED(status);
            const bool ok = exited && WEXITSTATUS(status) == 0 && summary && summary->rendered;
            const bool notLoaded = exited && WEXITSTATUS(status) == 1 && summary;
            if (!ok && !notLoaded) {
                GallerySkin failure = Heading(skin.id, skin.name);
                failure.failure = ChildFailure(child, status);
                failure.log = QString::fromStdString(ReadLog(folder / kLogFile));
                WriteFailure(folder, failure);
                summary = failure;
            }
            fs::remove(folder / kLogFile, ec);
            (ok ? rendered : failed) += 1;
            done[child.skin] = summary;
            progress.Show(++finished, DisplayName(skin.name));
        };
        bool fontsReady = false;
        // A child's end is waited for, not polled for: SIGCHLD is held for sigtimedwait, and
        // each child starts with the signals as they were.
        sigset_t childEnded;
        sigemptyset(&childEnded);
        sigaddset(&childEnded, SIGCHLD);
        sigset_t mask;
        ::sigprocmask(SIG_BLOCK, &childEnded, &mask);
        while (next < skins.size() || !running.empty()) {
            while (next < skins.size() && running.size() < size_t(run.jobs)) {
                const size_t i = next++;
                // Judged when its turn comes, while the children already started work.
                const std::string stamp = SkinStamp(program, skins[i], run.siteDir, buffer);
                const fs::path folder = skinsFolder / skins[i].id;
                if ((done[i] = Unchanged(folder, stamp))) {
                    // The log of a run killed after the summary was written.
                    fs::remove(folder / kLogFile, ec);
                    ++unchanged;
                    progress.Show(++finished, DisplayName(skins[i].name));
                    continue;
                }
                if (!std::exchange(fontsReady, true)) {
                    // Every child draws the sheet's labels: the fonts are found once, here, and
                    // each child starts with them.
                    LabelHeight();
                }
                RealFolder(folder);
                // A summary is written last: the folder's files count only once it is there.
                fs::remove(folder / kSummaryFile, ec);
                std::vector<std::string> args = {"kelvane-render",
                                                 "--gallery-skin",
                                                 skins[i].place.Path().string(),
                                                 "--out",
                                                 folder.string(),
                                                 "--gallery-stamp",
                                                 stamp};
                args.insert(args.end(), run.passOn.begin(), run.passOn.end());
                const pid_t pid = StartChild(run, args, folder / kLogFile, mask);
                progress.Show(finished, DisplayName(skins[i].name));
                Child child{pid, i, std::chrono::steady_clock::now() + kChildTimeout};
                if (pid < 0) {
                    finish(child, 0);
                } else {
                    running.push_back(child);
                }
            }
            bool any = false;
            for (auto it = running.begin(); it != running.end();) {
                int status = 0;
                if (::waitpid(it->pid, &status, WNOHANG) == it->pid) {
                    finish(*it, status);
                    it = running.erase(it);
                    any = true;
                    continue;
                }
                if (!it->stopped && std::chrono::steady_clock::now() > it->deadline) {
                    ::kill(it->pid, SIGKILL);
                    it->stopped = true;
                }
                ++it;
            }
            if (!any && !running.empty()) {
                // Back at least this often to stop a child past its time.
                const timespec wait{0, 50'000'000};
                ::sigtimedwait(&childEnded, nullptr, &wait);
            }
        }
        ::sigprocmask(SIG_SETMASK, &mask, nullptr);
        progress.Clear();
    }

    // A share leaves the index and the other shares' folders alone: shares may run at once.
    if (run.shards == 0) {
        std::vector<GallerySkin> cards;
        std::set<std::string> ids;
        for (size_t i = 0; i < skins.size(); ++i) {
            if (!done[i]) {
                done[i] = ReadSummary(skinsFolder / skins[i].id);
            }
            if (!done[i] || done[i]->id != skins[i].id) {
                done[i] = Heading(skins[i].id, skins[i].name);
                done[i]->failure = "No run of the gallery has rendered it yet";
            }
            // Its name comes from the skin itself: a summary is only a file of the site.
            done[i]->nameBytes = skins[i].name;
            done[i]->name = DisplayName(skins[i].name);
            if (run.indexOnly) {
                (done[i]->rendered ? unchanged : failed) += 1;
            }
            cards.push_back(*done[i]);
            ids.insert(skins[i].id);
        }
        RemoveGone(skinsFolder, ids);
        if (!WriteText(run.siteDir / "index.html", GalleryIndexPage(cards))) {
            return Trouble("cannot write " + (run.siteDir / "index.html").string());
        }
        // Last: a site.json tells that the index beside it is complete.
        if (!WriteText(run.siteDir / "site.json", GallerySiteJson(cards))) {
            return Trouble("cannot write " + (run.siteDir / "site.json").string());
        }
    }
    std::cout << "gallery: " << skins.size() << (skins.size() == 1 ? " skin, " : " skins, ")
              << rendered << " rendered, " << unchanged << " unchanged, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

int RenderGallerySkin(SkinSession& session, HeadlessHost& host, const GallerySkinRequest& request) {
    // The parent found the skin; one gone since is a package that cannot be read.
    OpenSkin(session, host, SkinPlaceOf(request.skin).value_or(SkinPlace::Package(request.skin)));
    GallerySkin page =
        Heading(request.out.filename().string(), fs::path(request.skin).filename().string());
    const std::vector<Finding> findings = HandOutReport(session, request.nearDistance);
    page.summary = ReportSummary(findings);
    page.findings = GalleryFindings(findings);
    AddGalleryContent(page, session.CurrentLoad(), session.Current());
    page.changed = GallerySkinChanged(request.skin);
    const std::string program = session.ProgramDir().string();
    const auto write = [&](const char* name, const std::string& text) {
        if (!WriteText(request.out / name, text)) {
            std::cerr << "kelvane-render: cannot write " << (request.out / name).string() << "\n";
            return false;
        }
        return true;
    };
    const auto picture = [&](const char* name, const QImage& image) {
        if (!DropLink(request.out / name)) {
            std::cerr << "kelvane-render: cannot write " << (request.out / name).string() << "\n";
            return false;
        }
        if (const std::optional<OutputFailure> failure = WritePng(image, request.out / name)) {
            std::cerr << "kelvane-render: "
                      << OutputFailureText((request.out / name).string(), *failure) << "\n";
            return false;
        }
        return true;
    };
    // Why the skin cannot be shown, on its page; its summary comes last.
    const auto notRendered = [&](const QString& why) {
        page.failure = why;
        return write("index.html", GallerySkinPage(page)) &&
                       write(kSummaryFile, GallerySkinJson(page))
                   ? 1
                   : 2;
    };
    if (!write("report.json", ReportJson(request.skin, program, findings, request.nearDistance))) {
        return 2;
    }
    if (!session.Current().Loaded) {
        const QString stop = StopText(session.CurrentLoad());
        return notRendered(stop.isEmpty() ? QString("The skin could not be loaded") : stop);
    }
    if (request.background) {
        const size_t before = host.events.size();
        LayBackground(session, host, *request.background);
        if (host.events.size() != before) {
            return notRendered(QString(host.events.back().text).replace('\n', " / "));
        }
    }
    const QImage& view = session.View();
    if (!picture("preview.png", view) ||
        !picture("thumb.png", GalleryThumbnail(session.Current()))) {
        return 2;
    }
    ContactSheet sheet;
    try {
        sheet = MakeContactSheet(session.Current());
    } catch (const std::exception& e) {
        return notRendered(QString::fromStdString(e.what()));
    }
    if (!picture("sheet.png", sheet.image) ||
        !write("sheet.json", ContactSheetMap(sheet, request.skin, program))) {
        return 2;
    }
    // The optional images on the loaded skin, as the Options menu shows them: no second load.
    if (!session.OptionalShown()) {
        try {
            session.SetOptionalShown(true);
            session.ApplyCheckedSet();
        } catch (const std::exception& e) {
            host.ShowError(QString::fromStdString(e.what()));
        }
    }
    if (!session.Current().Loaded) {
        return notRendered(
            QString(host.events.empty() ? "" : host.events.back().text).replace('\n', " / "));
    }
    if (!picture("preview-optional.png", session.View())) {
        return 2;
    }
    std::error_code ec;
    for (const char* extension : {".zip", ".lzh", ".lha", ".7z"}) {
        fs::remove(request.out / (std::string("download") + extension), ec);
    }
    if (const auto download =
            request.downloads ? WriteDownload(session, request, page.changed) : std::nullopt) {
        const uintmax_t bytes = fs::file_size(request.out / *download, ec);
        if (!ec) {
            page.download = *download;
            page.downloadBytes = int64_t(bytes);
        }
    }
    page.rendered = true;
    page.stamp = request.stamp;
    return write("index.html", GallerySkinPage(page)) && write(kSummaryFile, GallerySkinJson(page))
               ? 0
               : 2;
}
