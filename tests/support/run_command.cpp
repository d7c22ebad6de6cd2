/*
 * Runs shell commands through popen, and functions in a forked child that reports through a pipe.
 * RunRender builds on RunCommand and collects standard error through a temporary file, since popen
 * captures only standard output.
 */
#include "support/run_command.h"

#include "support/temp_dir.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Inside single quotes the shell treats only the quote itself specially, so each one closes the
// text, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        run.out.append(buf.data(), n);
    }
    const int status = pclose(pipe);
    // WEXITSTATUS means something only after a normal exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

CommandRun RunRender(const std::vector<std::string>& args) {
    // The folder must live until ReadAll has fetched the errors; it is removed on return.
    const TempDir dir;
    const std::string errors = (dir / "stderr").string();
    std::string command =
        "timeout -k 10 120 " + Quote(std::string(KELVANE_PROGRAM_DIR) + "/kelvane-render");
    for (const std::string& a : args) {
        command += " " + Quote(a);
    }
    CommandRun run = RunCommand(command + " 2>" + Quote(errors));
    run.err = ReadAll(errors);
    return run;
}

std::optional<std::string> RunInChild(const std::function<std::string()>& work, int seconds) {
    int channel[2];
    if (pipe(channel) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(channel[0]);
        std::string result;
        try {
            result = work();
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        }
        // A pipe may accept only part of the text, so writing goes on from where it stopped.
        for (size_t done = 0; done < result.size();) {
            const ssize_t n = write(channel[1], result.data() + done, result.size() - done);
            if (n <= 0) {
                _exit(1);
            }
            done += size_t(n);
        }
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent.
        _exit(0);
    }
    // While the parent held this end open, read would never report the end of the text.
    close(channel[1]);
    std::string result;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!ended) {
        // Recomputed each round, so the limit covers the whole run and not each read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{channel[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        std::array<char, 4096> buf{};
        const ssize_t n = read(channel[0], buf.data(), buf.size());
        if (n > 0) {
            result.append(buf.data(), size_t(n));
        } else if (n == 0 || errno != EINTR) {
            ended = n == 0;
            break;
        }
    }
    close(channel[0]);
    if (!ended) {
        kill(child, SIGKILL);
    }
    int status = 0;
    // Reaps the child in every case, so no zombie stays behind.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Text received before a timeout or an abnormal end is discarded.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return result;
}
