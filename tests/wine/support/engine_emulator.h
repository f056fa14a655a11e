// The engine emulator as a real second process for one test. It is started from a
// given executable (usually a copy named engine.exe inside a game directory) and is
// stopped, at the latest, when the object goes.
//
// This object keeps no handle to the process once it is ready: a process that has ended
// stops opening only when nobody holds it any more, and the checks must see an engine
// that has gone as gone. The end of the process is seen through its standard output.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class EngineEmulator {
public:
    // Starts `executable` with `args` and waits until it says that it is ready (its
    // objects exist and its header is written).
    EngineEmulator(const std::string& executable, const std::vector<std::string>& args);
    ~EngineEmulator();
    EngineEmulator(const EngineEmulator&) = delete;
    EngineEmulator& operator=(const EngineEmulator&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    std::uint32_t pid() const { return pid_; }

    // Writes `line` and a line feed to its standard input and waits until its standard
    // output says `answer` (at most `timeoutMs`).
    bool tell(const std::string& line, const std::string& answer, DWORD timeoutMs);
    // Closes its standard input, which ends it, and waits for the end.
    void stop();
    // Ends it at once, as a crash or the task manager would, and waits for the end.
    void kill();
    // Waits for a process that ends by itself; false when it still runs after `timeoutMs`.
    bool waitForEnd(DWORD timeoutMs);

private:
    void closePipes();

    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    std::uint32_t pid_ = 0;
    bool ready_ = false;
    bool ended_ = false;
    std::string error_;
};
