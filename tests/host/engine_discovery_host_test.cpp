// quenlark-report on the host finds a real engine process: a copy of a small program
// named engine.exe, started from a folder that holds a machine.cfg.
#if defined(__linux__)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diagnostics/engine_names.h"
#include "platform/host/host_system.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A fresh folder below the system's temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "quenlark-engine-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A started child process, killed and reaped when the test leaves by any path.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// Starts `program` with `arguments` (argv[0] included); 0 when it cannot be started.
// posix_spawn returns once the new image runs, so the child is listed under its name.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

// Runs `program` without arguments and returns what it wrote to standard output.
std::string outputOf(const std::string& program, int& exitStatus) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const pid_t pid = spawn(program, {program}, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);

    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    exitStatus = -1;
    if (pid > 0) ::waitpid(pid, &exitStatus, 0);
    return output;
}

std::string resultLine(const std::string& testName, const std::string& rest) {
    return testName + std::string(40 - testName.size(), ' ') + " : " + rest + "\n";
}

// Whether some other engine-named process (a game under Wine, a leftover test peer) is
// running, which would take the first place in the report's process list.
bool anotherEngineRuns() {
    HostSystem host;
    const auto snapshot = host.snapshotProcesses();
    if (!snapshot) return false;
    for (const ProcessEntry& entry : *snapshot) {
        if (isEngineExecutableName(narrowLowBytes(entry.exeName))) return true;
    }
    return false;
}

TEST(EngineDiscoveryOnHost, ReportFindsARealEngineProcessAndItsMachineCfg) {
    if (anotherEngineRuns()) GTEST_SKIP() << "another engine process is running on this machine";
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path engine = folder.path() / "engine.exe";
    fs::copy_file("/bin/sleep", engine);
    fs::permissions(engine, fs::perms::owner_all);
    {
        std::ofstream cfg(folder.path() / "machine.cfg", std::ios::binary);
        cfg << "\"Game Name\" \"Quenlark Probe World\"\r\n\"Main Directory\" Main\r\n";
    }

    const Child child(spawn(engine.string(), {engine.string(), "30"}));
    ASSERT_GT(child.pid(), 0);

    int exitStatus = 0;
    const std::string report = outputOf(QUENLARK_REPORT_EXE, exitStatus);
    ASSERT_TRUE(WIFEXITED(exitStatus)) << report;
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);

    const std::string pid = std::to_string(child.pid());
    EXPECT_NE(report.find(resultLine("Engine Process Detection",
                                     "PASS - Found 1 process(es): engine.exe (PID " + pid + ")")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(resultLine("Actual Running Game Detection",
                                     "PASS - Detected: Quenlark Probe World")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("  engine.exe (PID " + pid + ")\n    Path: " + engine.string() + "\n"),
              std::string::npos)
        << report;
}

}  // namespace

#endif  // __linux__
