#include "connection/shared_memory_connection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "connection/access_refused.h"
#include "connection/block_view.h"
#include "platform/open_status.h"
#include "wire/shared_memory_block.h"

namespace CreatureConnection {

namespace {

constexpr std::uint32_t kPingTimeoutMs = 1000;
constexpr std::int32_t kMaxRetryDelayMs = 10000;

// Runs a clean-up step when the scope is left, unless it already ran by hand. Keeps the
// engine's mutex and a process handle from outliving an exchange that was cut short.
template <class Step>
class OnExit {
public:
    explicit OnExit(Step step) : step_(std::move(step)) {}
    ~OnExit() { runNow(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

    void runNow() {
        if (armed_) {
            armed_ = false;
            step_();
        }
    }

private:
    Step step_;
    bool armed_ = true;
};

}  // namespace

SharedMemoryConnection::SharedMemoryConnection(SystemApi& system) : system_(system) {}

SharedMemoryConnection::~SharedMemoryConnection() {
    // closeHandles skips what is not open, so this also releases anything that an
    // operation cut short by an exception had opened.
    closeHandles();
    if (connected) {
        connected = false;
        state = ConnectionState::Disconnected;
    }
}

bool SharedMemoryConnection::failConnect(const std::string& message) {
    state = ConnectionState::Error;
    lastError = message;
    closeHandles();
    return false;
}

bool SharedMemoryConnection::failOpen(const char* what, const char* otherwise) {
    // Asked first: closing what was opened so far may change the last error.
    if (openWasRefused(system_)) {
        return failConnect(std::string(what) + std::string(kAccessRefusedNote));
    }
    return failConnect(otherwise);
}

bool SharedMemoryConnection::connect() {
    if (connected) return true;
    state = ConnectionState::Connecting;
    lastError.clear();

    const ObjectNames names = objectNamesFor(gameName);
    mutexHandle = system_.openMutex(win::kMutexAllAccess, false, names.mutex);
    if (mutexHandle == Handle::Null) {
        return failOpen("Failed to open mutex", "Failed to open mutex (is the game running?)");
    }
    requestEventHandle = system_.openEvent(win::kEventAllAccess, false, names.request);
    if (requestEventHandle == Handle::Null) {
        return failOpen("Failed to open request event",
                        "Failed to open request event (is the game running?)");
    }
    resultEventHandle = system_.openEvent(win::kEventAllAccess, false, names.result);
    if (resultEventHandle == Handle::Null) {
        return failOpen("Failed to open result event",
                        "Failed to open result event (is the game running?)");
    }
    fileMappingHandle = system_.openFileMapping(win::kFileMapAllAccess, false, names.memory);
    if (fileMappingHandle == Handle::Null) {
        return failOpen("Failed to open memory mapped file",
                        "Failed to open memory mapped file (is the game running?)");
    }
    view = system_.mapViewOfFile(fileMappingHandle, win::kFileMapAllAccess, 0, 0, 0);
    if (!view) return failConnect("Failed to map shared memory");
    // A view too small to hold the header, or one whose header cannot be read, fails
    // here too.
    if (!hasValidMagic(system_, view)) return failConnect("Invalid shared memory magic cookie");

    connected = true;
    state = ConnectionState::Connected;
    return true;
}

void SharedMemoryConnection::disconnect() {
    if (!connected) return;
    closeHandles();
    connected = false;
    state = ConnectionState::Disconnected;
}

void SharedMemoryConnection::closeHandles() {
    if (view.address != nullptr) {
        system_.unmapViewOfFile(view.address);
        view = MappedView{};
    }
    for (Handle* handle :
         {&fileMappingHandle, &resultEventHandle, &requestEventHandle, &mutexHandle}) {
        if (*handle != Handle::Null) {
            system_.closeHandle(*handle);
            *handle = Handle::Null;
        }
    }
}

void SharedMemoryConnection::closeAtEnd(bool wasConnected) {
    if (!(persistent && wasConnected)) disconnect();
}

bool SharedMemoryConnection::execute(const std::string& script, std::string& reply,
                                     std::int32_t& resultCode) {
    const bool wasConnected = connected;
    if (!wasConnected && !connect()) return false;

    const std::uint32_t wait = system_.waitForSingleObject(mutexHandle, timeoutMs);
    if (wait != win::kWaitObject0) {
        // An abandoned mutex is ours all the same; keeping it would lock every other
        // tool out of the engine, so it goes back before the failure is reported.
        if (wait == win::kWaitAbandoned) system_.releaseMutex(mutexHandle);
        lastError = "Failed to acquire mutex";
        closeAtEnd(wasConnected);
        return false;
    }
    OnExit releaseMutex([this] { system_.releaseMutex(mutexHandle); });
    // A block whose pages can no longer be read or written (its backing file was cut
    // short) cannot carry this exchange or any later one: the connection is closed.
    auto blockFault = [&] {
        releaseMutex.runNow();
        lastError = kBlockAccessFailed;
        disconnect();
        return false;
    };

    // The script and its NUL must fit both the block's own capacity and the view. The
    // header is read in one copy here and once more for the reply: under Wine each copy
    // is a round trip to the server.
    const std::optional<SharedMemoryBlock> before = readBlockHeader(system_, view);
    if (!before) return blockFault();
    if (script.size() >= usableDataSize(*before, view)) {
        releaseMutex.runNow();
        lastError = "Script too large for buffer";
        closeAtEnd(wasConnected);
        return false;
    }
    std::vector<std::byte> request(script.size() + 1, std::byte{0});
    std::memcpy(request.data(), script.data(), script.size());
    if (!writeBlockData(system_, view, request) ||
        !writeBlockField(system_, view, kDataSizeOffset,
                         static_cast<std::uint32_t>(request.size()))) {
        return blockFault();
    }

    system_.resetEvent(resultEventHandle);
    system_.setEvent(requestEventHandle);

    const std::optional<std::uint32_t> enginePid = readBlockField(system_, view, kProcessIdOffset);
    if (!enginePid) return blockFault();
    bool answered = false;
    const Handle process = system_.openProcess(win::kSynchronize, false, *enginePid);
    if (process == Handle::Null && openWasRefused(system_)) {
        // The engine is there but may not be watched: no wait can tell its reply from
        // its end, so the exchange stops here and says why.
        releaseMutex.runNow();
        lastError = "Failed to open engine process" + std::string(kAccessRefusedNote);
        closeAtEnd(wasConnected);
        return false;
    }
    if (process != Handle::Null) {
        OnExit closeProcess([this, process] { system_.closeHandle(process); });
        const std::array<Handle, 2> handles = {resultEventHandle, process};
        answered = system_.waitForMultipleObjects(handles, false, timeoutMs) == win::kWaitObject0;
    }

    if (answered) {
        // The engine's dataSize is believed only as far as the block and the view reach.
        const std::optional<SharedMemoryBlock> after = readBlockHeader(system_, view);
        if (!after) return blockFault();
        std::optional<std::string> data = readBlockData(
            system_, view, std::min<std::size_t>(after->dataSize, usableDataSize(*after, view)));
        if (!data) return blockFault();
        reply = std::move(*data);
        resultCode = after->resultCode;
        if (resultCode == 0 && reply.size() >= 10 &&
            reply.find("### Error:") != std::string::npos) {
            resultCode = -1;
        }
        lastResponse = reply;
        releaseMutex.runNow();
        closeAtEnd(wasConnected);
        return true;
    }

    releaseMutex.runNow();
    const std::optional<std::uint32_t> pidNow = readBlockField(system_, view, kProcessIdOffset);
    if (!pidNow) return blockFault();
    const Handle stillThere =
        system_.openProcess(win::kProcessQueryLimitedInformation, false, *pidNow);
    // A process that refuses the query is there all the same.
    if (stillThere == Handle::Null && !openWasRefused(system_)) {
        lastError = "Engine process has exited";
        disconnect();
        return false;
    }
    if (stillThere != Handle::Null) system_.closeHandle(stillThere);
    lastError = "Timeout waiting for response";
    closeAtEnd(wasConnected);
    return false;
}

bool SharedMemoryConnection::ping() {
    if (!connected) return false;
    const std::uint32_t savedTimeoutMs = timeoutMs;
    OnExit restoreTimeout([this, savedTimeoutMs] { timeoutMs = savedTimeoutMs; });
    timeoutMs = kPingTimeoutMs;
    std::string r;
    std::int32_t c = 0;
    const bool answered = execute("outs \"ping\"", r, c);
    restoreTimeout.runNow();
    return answered && c == 0;
}

bool SharedMemoryConnection::connectWithRetry(std::int32_t maxAttempts,
                                              std::int32_t initialDelayMs) {
    if (maxAttempts <= 0) return false;
    // Wide enough that neither the jitter nor the doubling can overflow; below -250 a
    // delay never leads to a pause, so holding it at the 32-bit floor changes nothing.
    std::int64_t delay = initialDelayMs;
    for (std::int32_t attempt = 1; attempt <= maxAttempts; ++attempt) {
        if (connect()) {
            if (ping()) return true;
            disconnect();
        }
        if (attempt == maxAttempts) return false;

        const std::int64_t ms = delay + std::rand() % 500 - 250;
        if (ms > 0) system_.sleep(static_cast<std::uint32_t>(ms));
        delay = std::clamp<std::int64_t>(delay * 2, INT32_MIN, kMaxRetryDelayMs);
    }
    return false;
}

ConnectionStatus SharedMemoryConnection::getStatus() const {
    return {state, kind, lastError, lastResponse};
}

ConnectionConfig SharedMemoryConnection::getConfig() const {
    return {port, gameName, timeoutMs, persistent};
}

void SharedMemoryConnection::setConfig(const ConnectionConfig& config) {
    if (connected) return;
    port = config.port;
    gameName = config.gameName;
    timeoutMs = config.timeoutMs;
    persistent = config.persistent;
}

}  // namespace CreatureConnection
