// Runs other programs of ours from the tests, as a script would.
#pragma once

#include <string>
#include <vector>

struct CommandRun {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out; // standard output
};

// A text quoted for the shell.
std::string Quote(const std::string& s);

// Runs a shell command line and collects its standard output.
CommandRun RunCommand(const std::string& command);

// Runs this build's kelvane-render with these arguments. Qt may warn on standard error; only
// the output counts.
CommandRun RunRender(const std::vector<std::string>& args);
