// What the host tests share on a POSIX system: a temporary folder, children started and
// always reaped, their output read, and an engine-named program to start.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder below the system's temporary directory, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "quenlark-host-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Empty when the folder could not be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A started child process, killed and reaped when the test leaves by any path.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// Starts `program` with `arguments` (argv[0] included) and the file actions given, if
// any, and returns once the child's command line and environment can be read in /proc
// (or it has ended), so that a process list read next finds it whole. 0 when it cannot be
// started, or (a test failure that says why) when its image is still not set up after 5 s.
pid_t spawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const posix_spawn_file_actions_t* actions = nullptr);

// The same with `environment` ("NAME=value" each) as its whole environment.
pid_t spawnWithEnvironment(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment);

// The same with standard output on `output` (a descriptor; -1 leaves it as it is).
pid_t spawnWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                      int output);

// Reads `fd` to its end (a pipe's end, or EIO once a terminal's other side is closed).
std::string readToEnd(int fd);

// Waits for the child; its wait status, or -1 when it cannot be waited for.
int waitFor(pid_t pid);

// Runs `program` with `arguments` and returns what it wrote to standard output, with its
// wait status in `waitStatus`.
std::string outputOf(const std::string& program, const std::vector<std::string>& arguments,
                     int& waitStatus);

// A copy of /bin/sleep named engine.exe in `folder`, so that a started copy is an engine
// process by name; its path.
std::filesystem::path installEngineProgram(const std::filesystem::path& folder);
