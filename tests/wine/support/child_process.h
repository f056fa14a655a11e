// Starting a program of this build as a real child process, with pipes for its standard
// input and output, and a command line quoted the way the C runtime splits it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// "program" "arg 1" ... with every argument in double quotes.
std::string quotedCommandLine(const std::string& program, const std::vector<std::string>& args);

struct ChildPipes {
    HANDLE process = nullptr;  // the caller closes it
    HANDLE input = nullptr;    // write end of the child's standard input
    HANDLE output = nullptr;   // read end of the child's standard output
    DWORD pid = 0;
    HANDLE errors = nullptr;  // read end of its standard error, when asked for
};

// Starts the program (its path and arguments in UTF-8); false (and `error` set) when it
// cannot be started. Standard error
// is shared with this process unless `pipeErrors` asks for a pipe of its own.
bool startChild(const std::string& program, const std::vector<std::string>& args, ChildPipes& child,
                std::string& error, bool pipeErrors = false);

// Reads what is available from `pipe` into `text` until it holds `until` (when not
// empty) or the pipe ends or `timeoutMs` has passed. True when `until` was seen, or, with
// `until` empty, when the pipe ended.
bool readPipe(HANDLE pipe, std::string& text, const std::string& until, DWORD timeoutMs);

// Runs the program to its end (at most `timeoutMs`) and gives its standard output and
// exit code; false when it could not be started or did not end in time, and then why is
// written to standard error.
bool runProgram(const std::string& program, const std::vector<std::string>& args,
                std::string& output, DWORD& exitCode, DWORD timeoutMs);
// The same, with its standard error too.
bool runProgram(const std::string& program, const std::vector<std::string>& args,
                std::string& output, std::string& errors, DWORD& exitCode, DWORD timeoutMs);
