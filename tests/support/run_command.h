// Runs other programs of ours from the tests, as a script would, and code of ours in a child
// process that may be stopped.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CommandRun {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out; // standard output
    std::string err; // standard error, where the runner collects it
};

// A text quoted for the shell.
std::string Quote(const std::string& s);

// Runs a shell command line and collects its standard output.
CommandRun RunCommand(const std::string& command);

// Runs this build's kelvane-render with these arguments. Qt may warn on standard error, so
// tests look at it only for the tool's own lines. A run that has not ended after two minutes is
// killed and has the status 124: a program that waits forever fails its test instead of holding
// the whole suite.
CommandRun RunRender(const std::vector<std::string>& args);

// Runs `work` in a child process of this test and gives back the text it returned, or nothing
// when it did not return within `seconds` (the child is then killed) or ended another way. For
// code that might wait forever: the test fails instead of hanging. `work` must not touch Qt's
// threads or the test's own state, which the child has only a copy of.
std::optional<std::string> RunInChild(const std::function<std::string()>& work, int seconds = 60);
