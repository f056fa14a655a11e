// quenlark-report writes control bytes out as \xNN on a terminal only: an engine whose
// folder name holds an escape sequence shows it as text there, and as its bytes in a file.
#if defined(__linux__)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A folder name that would turn a terminal red and ring its bell.
const std::string kHostileName = "\x1b[31mred\x07";

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "quenlark-console-XXXXXX").string();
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

// A started child, killed and reaped when the test leaves by any path.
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

pid_t spawnWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                      int output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output >= 0) ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Reads `fd` to its end (a pipe's end, or EIO once a terminal's other side is closed).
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

// The report with standard output on a pseudo-terminal in raw mode (so that the terminal
// adds no carriage returns), or on a pipe.
std::string reportThrough(bool terminal) {
    int readEnd = -1;
    int writeEnd = -1;
    if (terminal) {
        readEnd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (readEnd < 0 || ::grantpt(readEnd) != 0 || ::unlockpt(readEnd) != 0) return {};
        writeEnd = ::open(::ptsname(readEnd), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (writeEnd < 0 || ::tcgetattr(writeEnd, &mode) != 0) return {};
        ::cfmakeraw(&mode);
        ::tcsetattr(writeEnd, TCSANOW, &mode);
    } else {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return {};
        readEnd = ends[0];
        writeEnd = ends[1];
    }
    const pid_t pid = spawnWithOutput(QUENLARK_REPORT_EXE, {QUENLARK_REPORT_EXE}, writeEnd);
    ::close(writeEnd);
    const std::string output = readToEnd(readEnd);
    ::close(readEnd);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return output;
}

bool holdsControlBytesBesidesLineFeedAndTab(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F;
    });
}

TEST(ConsoleReport, ControlBytesAreWrittenOutOnATerminalAndKeptInAPipe) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path hostile = folder.path() / kHostileName;
    fs::create_directory(hostile);
    const fs::path engine = hostile / "engine.exe";
    fs::copy_file("/bin/sleep", engine);
    fs::permissions(engine, fs::perms::owner_all);
    const Child child(spawnWithOutput(engine.string(), {engine.string(), "30"}, -1));
    ASSERT_GT(child.pid(), 0);
    const std::string pid = std::to_string(child.pid());

    const std::string piped = reportThrough(false);
    EXPECT_NE(piped.find("(PID " + pid + ")\n    Path: " + engine.string() + "\n"),
              std::string::npos)
        << piped;

    const std::string shown = reportThrough(true);
    const std::string escaped = folder.path().string() + "/\\x1B[31mred\\x07/engine.exe";
    EXPECT_NE(shown.find("(PID " + pid + ")\n    Path: " + escaped + "\n"), std::string::npos)
        << shown;
    EXPECT_FALSE(holdsControlBytesBesidesLineFeedAndTab(shown)) << shown;
}

}  // namespace

#endif  // __linux__
