// A process killed in the middle of writing the settings file: the file is always a whole old or
// a whole new version of itself, and nothing the killed write made is left for good.
#include "io/ini_file.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The value of version k. It is long, so that each write takes a while and many kills land
// inside one; both ends name the version, so that a file mixed from two versions shows.
std::string DataValue(int64_t k) {
    return std::to_string(k) + ":" + std::string(100000, char('a' + k % 26)) + ":" +
           std::to_string(k);
}

// Version k of the whole file: only the Data line differs from version to version.
std::string Version(int64_t k) {
    return "[Main]\r\nTop=20\r\nData=" + DataValue(k) + "\r\n[Set1]\r\nWindow=1,2,1\r\n";
}

// The version the bytes are, or -1 when they are none (empty, cut short, mixed).
int64_t VersionOf(const std::string& bytes) {
    const size_t at = bytes.find("Data=");
    if (at == std::string::npos) {
        return -1;
    }
    int64_t k = 0;
    for (size_t i = at + 5; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        k = k * 10 + (bytes[i] - '0');
        if (k > 1'000'000'000) {
            return -1;
        }
    }
    return bytes == Version(k) ? k : -1;
}

// A name the save gives its file before it replaces kelvane.ini with it.
bool IsSaveName(const std::string& name) {
    const std::string prefix = "kelvane.ini.saving.";
    return name.size() == prefix.size() + 16 && name.starts_with(prefix) &&
           name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

// Reads one byte from the writing process: it has finished another write. False at its end.
bool AwaitWrite(int fd) {
    char c = 0;
    ssize_t n;
    do {
        n = read(fd, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

TEST(IniFileKilled, LeavesAWholeOldOrNewFile) {
    TempDir dir;
    const std::filesystem::path file = dir.Write("kelvane.ini", Version(0));
    std::mt19937 random(20240601);
    int64_t last = 0;
    int killedWhileNamed = 0;
    for (int round = 0; round < 200; ++round) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes versions last+1, last+2, ... until it is killed, telling after each one.
            close(done[0]);
            try {
                IniFile ini(file);
                for (int64_t k = last + 1;; ++k) {
                    ini.WriteString("Main", "Data", DataValue(k));
                    ini.Commit();
                    if (write(done[1], "w", 1) != 1) {
                        break;
                    }
                }
            } catch (...) {
            }
            _exit(1);
        }
        close(done[1]);
        // Two writes are timed, then the process is killed at a random moment of the next two.
        const bool first = AwaitWrite(done[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool second = first && AwaitWrite(done[0]);
        const auto write = std::chrono::steady_clock::now() - start;
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(write) *
                                    2 * (random() % 1000) / 1000);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(done[0]);
        ASSERT_TRUE(second && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writing process failed in round " << round;

        const int64_t version = VersionOf(ReadAll(file));
        ASSERT_GE(version, 0) << "round " << round << ": the settings file is damaged";
        ASSERT_GE(version, last + 2) << "round " << round << ": a finished write was lost";
        last = version;

        // The file is written nameless and named only just before it replaces the settings
        // file, so a kill leaves at most that one named file, and a lock file. The next save
        // takes the dead process's lock over and clears away what it left.
        int named = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name == "kelvane.ini" || name == "kelvane.ini.lock" ||
                name == "kelvane.ini.lock.rmlock") {
                continue;
            }
            ASSERT_TRUE(IsSaveName(name)) << "round " << round << " left " << name;
            ++named;
        }
        ASSERT_LE(named, 1) << "round " << round << ": files of earlier rounds were kept";
        killedWhileNamed += named;
    }
    IniFile ini(file);
    ini.WriteString("Main", "Data", DataValue(last + 1));
    ini.Commit();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"kelvane.ini"});
    RecordProperty("versions_written", int(last));
    RecordProperty("kills_between_naming_and_replacing", killedWhileNamed);
}

} // namespace
