/*
 * Runs scripts on the host and passes everything between the two sides through files. runOnHost()
 * writes the script, starts it with /bin/sh and waits for the status file it leaves, using
 * waitForHostFile() and readHostFile(), which callers also use for files of their own. HostFolder
 * removes its folder through runOnHost() but creates it with a Windows call. Names hold the
 * process id and a counter, so calls within one process do not share files.
 */
#include "support/host_shell.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/wide_text.h"

namespace {

std::atomic<unsigned> folderCount{0};

bool writeHostFile(const std::string& hostPath, const std::string& text) {
    // Binary, so that no carriage return gets into the script, where the shell would take it as
    // part of a command.
    std::ofstream out(std::filesystem::path(fromUtf8(windowsPath(hostPath))),
                      std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

std::string shellQuoted(const std::string& word) {
    std::string quoted = "'";
    // Single quotes keep everything literal but the quote itself, so each one closes the word,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

HostFolder::HostFolder() {
    path_ = std::string(QUENLARK_WINE_TEST_DIR) + "/host-" + std::to_string(GetCurrentProcessId()) +
            "-" + std::to_string(++folderCount);
    // Left over from a run that was cut short, the folder would hold stale files.
    runOnHost("rm -rf " + shellQuoted(path_));
    // CreateDirectoryW fails on an existing folder, so ready_ also tells that nothing old is left.
    ready_ = CreateDirectoryW(fromUtf8(windowsPath(path_)).c_str(), nullptr) != FALSE;
}

HostFolder::~HostFolder() {
    if (ready_) runOnHost("rm -rf " + shellQuoted(path_));
}

std::optional<int> runOnHost(const std::string& script, DWORD timeoutMs) {
    static std::atomic<unsigned> count{0};
    const std::string base = std::string(QUENLARK_WINE_TEST_DIR) + "/host-script-" +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    const std::string done = base + ".status";
    // A status file left under the same name would be taken for this script's result.
    DeleteFileW(fromUtf8(windowsPath(done)).c_str());
    // In a subshell of its own, so that an exit in the script still leaves its status.
    if (!writeHostFile(base + ".sh", "(\n" + script + "\n)\necho $? > " + shellQuoted(done) +
                                         ".partial\nmv " + shellQuoted(done) + ".partial " +
                                         shellQuoted(done) + "\n")) {
        return std::nullopt;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const BOOL started = createChildProcess("Z:\\bin\\sh", "/bin/sh " + base + ".sh", nullptr,
                                            FALSE, 0, startup, info);
    if (!started) return std::nullopt;
    if (info.hThread != nullptr) CloseHandle(info.hThread);
    if (info.hProcess != nullptr) CloseHandle(info.hProcess);
    std::optional<int> status;
    // Existence is enough: the script writes its status to a .partial file and renames it, so the
    // file appears with its content complete.
    if (waitForHostFile(done, "", timeoutMs)) {
        std::istringstream text(readHostFile(done).value_or(""));
        int value = -1;
        if (text >> value) status = value;
    }
    DeleteFileW(fromUtf8(windowsPath(done)).c_str());
    DeleteFileW(fromUtf8(windowsPath(base + ".sh")).c_str());
    return status;
}

std::optional<std::string> readHostFile(const std::string& hostPath) {
    std::ifstream in(std::filesystem::path(fromUtf8(windowsPath(hostPath))), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file sets failbit on `text`, but str() still gives an empty string, so an empty
    // file stays distinct from one that cannot be opened.
    text << in.rdbuf();
    return text.str();
}

bool waitForHostFile(const std::string& hostPath, const std::string& text, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Looked at before the clock, so even a timeout of 0 gets one try.
        const std::optional<std::string> contents = readHostFile(hostPath);
        if (contents && (text.empty() || contents->find(text) != std::string::npos)) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);
    }
}
