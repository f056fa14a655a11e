/*
 * Talks to a child process over two pipes: commands go down its standard input, while its answers
 * and its end are seen on its standard output. The constructor blocks until the child says it is
 * ready, and tell() then exchanges one line at a time. stop() and kill() both finish in
 * waitForEnd(), which closes the pipes and sets ended_; from then on these calls return at once.
 */
#include "support/engine_emulator.h"

#include "support/child_process.h"

namespace {

// The first start in a fresh prefix is slower than the others.
constexpr DWORD kReadyTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 10000;

}  // namespace

EngineEmulator::EngineEmulator(const std::string& executable,
                               const std::vector<std::string>& args) {
    ChildPipes child;
    if (!startChild(executable, args, child, error_)) {
        // Counts as ended, so the destructor touches neither pipes nor pid.
        ended_ = true;
        return;
    }
    CloseHandle(child.process);
    input_ = child.input;
    output_ = child.output;
    pid_ = child.pid;

    std::string said;
    ready_ = readPipe(output_, said, "ready\n", kReadyTimeoutMs);
    if (!ready_) {
        error_ = "the engine emulator did not get ready; it said: " + said;
        kill();
    }
}

EngineEmulator::~EngineEmulator() {
    stop();
}

bool EngineEmulator::tell(const std::string& line, const std::string& answer, DWORD timeoutMs) {
    if (ended_) return false;
    const std::string text = line + "\n";
    DWORD written = 0;
    if (!WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        return false;
    }
    std::string said;
    // Output read along with the answer is dropped with `said`; a later call sees only what
    // follows.
    return readPipe(output_, said, answer, timeoutMs);
}

void EngineEmulator::stop() {
    if (ended_) return;
    CloseHandle(input_);
    // Null keeps closePipes() from closing this handle twice.
    input_ = nullptr;
    if (!waitForEnd(kEndTimeoutMs)) kill();
}

void EngineEmulator::kill() {
    if (ended_) return;
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid_)) {
        TerminateProcess(process, 9);
        WaitForSingleObject(process, kEndTimeoutMs);
        CloseHandle(process);
    }
    waitForEnd(kEndTimeoutMs);
}

bool EngineEmulator::waitForEnd(DWORD timeoutMs) {
    if (ended_) return true;
    std::string rest;
    if (!readPipe(output_, rest, "", timeoutMs)) return false;
    ended_ = true;
    closePipes();
    return true;
}

void EngineEmulator::closePipes() {
    if (input_ != nullptr) CloseHandle(input_);
    if (output_ != nullptr) CloseHandle(output_);
    input_ = output_ = nullptr;
}
