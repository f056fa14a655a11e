#include "host_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tests/support/started_image.h"

extern char** environ;

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

Child::~Child() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_);
    }
}

namespace {

// The strings as posix_spawn takes them: pointers to each, then a null.
std::vector<char*> nullEnded(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const posix_spawn_file_actions_t* actions, char* const* environment) {
    const std::vector<char*> argv = nullEnded(arguments);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), environment) != 0) {
        return 0;
    }
    if (const std::string notSetUp = waitForStartedImage(pid, environment); !notSetUp.empty()) {
        ADD_FAILURE() << program << ": " << notSetUp;
        ::kill(pid, SIGKILL);
        waitFor(pid);
        return 0;
    }
    return pid;
}

}  // namespace

pid_t spawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const posix_spawn_file_actions_t* actions) {
    return spawn(program, arguments, actions, environ);
}

pid_t spawnWithEnvironment(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    const std::vector<char*> envp = nullEnded(environment);
    return spawn(program, arguments, nullptr, envp.data());
}

pid_t spawnWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                      int output) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output >= 0) ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    const pid_t pid = spawnProcess(program, arguments, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string readToEnd(int fd) {
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return output;
        }
    }
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

std::string outputOf(const std::string& program, const std::vector<std::string>& arguments,
                     int& waitStatus) {
    waitStatus = -1;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    const pid_t pid = spawnWithOutput(program, arguments, ends[1]);
    ::close(ends[1]);
    std::string output = readToEnd(ends[0]);
    ::close(ends[0]);
    if (pid > 0) waitStatus = waitFor(pid);
    return output;
}

fs::path installEngineProgram(const fs::path& folder) {
    const fs::path engine = folder / "engine.exe";
    fs::copy_file("/bin/sleep", engine);
    fs::permissions(engine, fs::perms::owner_all);
    return engine;
}
