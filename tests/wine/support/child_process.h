// Starting a program of this build as a real child process, with pipes for its standard
// input and output, and a command line quoted the way the C runtime splits it. Every
// child runs in one job object that this process holds until it dies, and the job ends
// what is still in it then: a test that is killed on timeout or crashes leaves no engine
// emulator or peer running behind it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// CreateProcessW of the UTF-8 `commandLine` (and `application`, when not empty), with the
// child put into this process's job before it runs: it is created suspended and resumed
// once it is in the job, unless `flags` holds CREATE_SUSPENDED, when it stays suspended.
// A child that cannot be put into the job still runs, and why is written to standard
// error; a Unix program that Wine starts has no process handle and stays outside. FALSE, with
// GetLastError from CreateProcessW, when the child was not created.
BOOL createChildProcess(const std::string& application, const std::string& commandLine,
                        SECURITY_ATTRIBUTES* processAttributes, BOOL inheritHandles, DWORD flags,
                        STARTUPINFOW& startup, PROCESS_INFORMATION& info);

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
