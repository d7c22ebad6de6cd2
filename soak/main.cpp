// kelvane-soak: the viewer's real windows, on the offscreen platform, under a stream of random
// changes to the files of a skin while live reload follows them: rewrites, files cut short,
// saves that rename a new file over the old one, deletions and restores, a broken and a mended
// setting.txt, the skin folder renamed away and back. Afterwards the good skin is put back, and
// the viewer must still run, show what a fresh load of the skin shows, and hold about the memory,
// open files and watches it held before. The changes follow a seed, so that a failure can be
// replayed with the same seed.
//
//     kelvane-soak PROGRAM_DATA SKIN [--seconds N] [--seed S]
#include "app/kelvane_form.h"
#include "base/headless_host.h"
#include "session/session.h"
#include "shell/qt_host.h"
#include "shell/viewer_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the process holds: resident memory, open files and inotify watches.
struct Holdings {
    int64_t residentKiB = 0;
    int openFiles = 0;
    int watches = 0;
};

Holdings Measure() {
    Holdings h;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            h.residentKiB = std::stoll(line.substr(6));
        }
    }
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        ++h.openFiles;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);) {
            h.watches += line.starts_with("inotify wd:");
        }
    }
    return h;
}

// The skin and the program folder in a temporary folder, and the changes made to them.
class Playground {
public:
    Playground(const fs::path& programData, const fs::path& skin, uint32_t seed) : random_(seed) {
        char name[] = "/tmp/kelvane-soak-XXXXXX";
        root_ = ::mkdtemp(name);
        fs::copy(programData, Program(), fs::copy_options::recursive);
        fs::copy(skin, Skin(), fs::copy_options::recursive);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(Skin())) {
            if (e.is_regular_file() && e.path().extension() == ".bmp") {
                bitmaps_.push_back(fs::relative(e.path(), Skin()));
                good_.push_back(ReadBytes(e.path()));
            }
        }
        goodSetting_ = ReadBytes(Program() / "setting.txt");
    }
    ~Playground() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Program() const { return root_ / "program"; }
    fs::path Skin() const { return root_ / "skin"; }

    // One random change; says what it did.
    std::string Change() {
        const fs::path away = root_ / "skin-away";
        if (fs::exists(away)) {
            // The folder comes back before anything else happens to it.
            fs::rename(away, Skin());
            return "skin folder back";
        }
        const size_t i = random_() % bitmaps_.size();
        const fs::path file = Skin() / bitmaps_[i];
        const std::string& good = good_[i];
        switch (random_() % 9) {
        case 0: { // the same picture in other colours, written in place
            std::string bytes = good;
            for (size_t k = bytes.size() / 2; k < bytes.size(); k += 7) {
                bytes[k] = char(random_());
            }
            WriteBytes(file, bytes);
            return "recoloured " + bitmaps_[i].string();
        }
        case 1: // cut short, as an editor caught half-way
            WriteBytes(file, good.substr(0, random_() % good.size()));
            return "cut short " + bitmaps_[i].string();
        case 2: { // saved as a new file renamed over the old one
            const fs::path temp = file.string() + ".new";
            WriteBytes(temp, good);
            fs::rename(temp, file);
            return "renamed over " + bitmaps_[i].string();
        }
        case 3:
            fs::remove(file);
            return "deleted " + bitmaps_[i].string();
        case 4: // no bitmap at all
            WriteBytes(file, std::string(random_() % 4096, char(random_())));
            return "garbage in " + bitmaps_[i].string();
        case 5:
            WriteBytes(Program() / "setting.txt", goodSetting_ + "*NoSuchWindow\r\n");
            return "setting.txt broken";
        case 6:
            WriteBytes(Program() / "setting.txt", goodSetting_);
            return "setting.txt mended";
        case 7:
            fs::rename(Skin(), away);
            return "skin folder renamed away";
        default:
            WriteBytes(file, good);
            return "restored " + bitmaps_[i].string();
        }
    }

    // The good skin and setting.txt, as they were.
    void Restore() {
        if (fs::exists(root_ / "skin-away")) {
            fs::rename(root_ / "skin-away", Skin());
        }
        for (size_t i = 0; i < bitmaps_.size(); ++i) {
            WriteBytes(Skin() / bitmaps_[i], good_[i]);
        }
        WriteBytes(Program() / "setting.txt", goodSetting_);
    }

private:
    std::mt19937 random_;
    fs::path root_;
    std::vector<fs::path> bitmaps_;
    std::vector<std::string> good_;
    std::string goodSetting_;
};

// The view a fresh load of the skin shows.
QImage FreshView(const Playground& p) {
    HeadlessHost host;
    SkinSession session(host, p.Program(), p.Program() / "fresh.ini");
    session.StartView(848, 564);
    session.SetPlace(SkinPlace::Folder(p.Skin()));
    session.Load();
    return session.Current().Loaded ? session.View().copy() : QImage();
}

// A change that leaves the viewer waiting for ever (a modal box nobody answers, a blocked read)
// must fail the soak, not hold it.
void GiveUp(int) {
    const char text[] = "kelvane-soak: the viewer stopped answering\n";
    [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
    ::_exit(1);
}

int Usage() {
    std::cerr << "usage: kelvane-soak PROGRAM_DATA SKIN [--seconds N] [--seed S]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    int seconds = 60;
    uint32_t seed = uint32_t(std::random_device()());
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds") {
            seconds = std::atoi(argv[i + 1]);
        } else if (option == "--seed") {
            seed = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        } else {
            return Usage();
        }
    }
    std::signal(SIGALRM, GiveUp);
    ::alarm(unsigned(seconds) + 180);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::cout << "kelvane-soak: seed " << seed << ", " << seconds << " s" << std::endl;

    Playground play(argv[1], argv[2], seed);
    QtHost host;
    TKelvaneForm form(host, play.Program(), play.Program() / "kelvane.ini");
    const ViewerWindows windows(form, host, QString());
    SkinSession& session = form.Session();
    session.SetPlace(SkinPlace::Folder(play.Skin()));
    session.Load();
    if (!session.Current().Loaded) {
        std::cerr << "kelvane-soak: the skin did not load\n";
        return 1;
    }
    // Pixel info and the report follow every reload too.
    form.SetPixelInfo(true);
    form.SetReportShown(true);
    QApplication::processEvents();
    const Holdings before = Measure();

    std::mt19937 pace(seed ^ 0x9E3779B9u);
    int changes = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < int64_t(seconds) * 1000) {
        const std::string what = play.Change();
        ++changes;
        if (std::getenv("KELVANE_SOAK_VERBOSE")) {
            std::cout << changes << ": " << what << std::endl;
        }
        // Sometimes a burst, sometimes long enough for a reload to settle.
        QElapsedTimer wait;
        wait.start();
        const int pause = int(pace() % 4 == 0 ? 400 + pace() % 600 : pace() % 60);
        while (wait.elapsed() < pause) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            ::usleep(2000);
        }
    }

    const uint64_t loadsBefore = session.LoadCount();
    play.Restore();
    const QImage expected = FreshView(play);
    // Live reload must take the restored files in, and then nothing more happen.
    auto runFor = [](int milliseconds, const std::function<bool()>& until) {
        QElapsedTimer wait;
        wait.start();
        while (!until() && wait.elapsed() < milliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            ::usleep(5000);
        }
    };
    runFor(20000, [&] {
        return session.LoadCount() > loadsBefore && session.Current().Loaded &&
               session.View() == expected;
    });
    runFor(3000, [] { return false; });
    const Holdings after = Measure();
    std::cout << "kelvane-soak: " << changes << " changes; memory " << before.residentKiB << " -> "
              << after.residentKiB << " KiB, open files " << before.openFiles << " -> "
              << after.openFiles << ", watches " << before.watches << " -> " << after.watches
              << std::endl;

    std::vector<std::string> failures;
    if (expected.isNull()) {
        failures.push_back("a fresh load of the restored skin failed");
    } else if (session.View() != expected || !session.Current().Loaded) {
        failures.push_back("the view differs from a fresh load of the restored skin");
    }
    // Margins for what the allocator and the sanitizers keep, not for what the program leaks.
    if (after.residentKiB > before.residentKiB + 96 * 1024) {
        failures.push_back("memory grew by more than 96 MiB");
    }
    if (after.openFiles > before.openFiles + 2) {
        failures.push_back("files were left open");
    }
    if (after.watches > before.watches + 2 || after.watches + 2 < before.watches) {
        failures.push_back("the watches do not match the skin's files");
    }
    for (const std::string& f : failures) {
        std::cerr << "kelvane-soak: " << f << " (replay with --seed " << seed << ")\n";
    }
    return failures.empty() ? 0 : 1;
}
