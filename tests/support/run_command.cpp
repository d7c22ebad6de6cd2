#include "support/run_command.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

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
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

CommandRun RunRender(const std::vector<std::string>& args) {
    std::string command = Quote(std::string(KELVANE_PROGRAM_DIR) + "/kelvane-render");
    for (const std::string& a : args) {
        command += " " + Quote(a);
    }
    return RunCommand(command + " 2>/dev/null");
}
