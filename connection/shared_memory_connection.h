// The client side of the engine's shared-memory IPC: opens a game's four named objects
// (never creates them), writes a CAOS script into the shared block, signals the engine
// and reads its reply back, serialised against other tools by the engine's mutex.
#pragma once

#include <cstdint>
#include <string>

#include "connection/connection.h"
#include "platform/system_api.h"

namespace CreatureConnection {

class SharedMemoryConnection : public IConnection {
public:
    static constexpr std::int32_t kKind = 2;
    // lastError when execute cannot write the request into the block or read the reply
    // out of it (its pages have gone, as when the engine's backing file was cut short).
    static constexpr const char* kBlockAccessFailed = "Failed to access shared memory";

    explicit SharedMemoryConnection(SystemApi& system = defaultSystem());
    ~SharedMemoryConnection() override;
    SharedMemoryConnection(const SharedMemoryConnection&) = delete;
    SharedMemoryConnection& operator=(const SharedMemoryConnection&) = delete;

    bool connect() override;
    void disconnect() override;
    bool isConnected() const override { return connected; }
    bool execute(const std::string& script, std::string& reply, std::int32_t& resultCode) override;
    bool ping() override;
    bool connectWithRetry(std::int32_t maxAttempts, std::int32_t initialDelayMs) override;
    ConnectionStatus getStatus() const override;
    ConnectionConfig getConfig() const override;
    void setConfig(const ConnectionConfig& config) override;

private:
    // Releases the view and the four handles, last opened first; leaves connected and
    // state alone.
    void closeHandles();
    // Ends an execute(): disconnects unless a persistent connection was already open
    // when the call began.
    void closeAtEnd(bool wasConnected);
    bool failConnect(const std::string& message);
    // A failed open of one of the four objects: `what` with the access-refused note when
    // the object refused these rights, else the message `otherwise`.
    bool failOpen(const char* what, const char* otherwise);

    SystemApi& system_;

    Handle mutexHandle = Handle::Null;
    Handle requestEventHandle = Handle::Null;
    Handle resultEventHandle = Handle::Null;
    Handle fileMappingHandle = Handle::Null;
    MappedView view;

    // The settings, stored in place; they start as a default ConnectionConfig.
    std::uint32_t port = ConnectionConfig{}.port;
    std::string gameName = ConnectionConfig{}.gameName;
    std::uint32_t timeoutMs = ConnectionConfig{}.timeoutMs;
    bool persistent = ConnectionConfig{}.persistent;

    ConnectionState state = ConnectionState::Disconnected;
    const std::int32_t kind = kKind;
    std::string lastError;
    std::string lastResponse;
    bool connected = false;
};

}  // namespace CreatureConnection
