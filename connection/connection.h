// The engine connection as its callers see it: the settings record, the state, the
// status snapshot and the abstract interface that every connection kind implements.
#pragma once

#include <cstdint>
#include <string>

namespace CreatureConnection {

enum class ConnectionState : std::int32_t {
    Disconnected = 0,
    Connecting = 1,
    Connected = 2,
    Error = 3,
};

struct ConnectionConfig {
    std::uint32_t port = 20001;  // carried along; the shared memory connection ignores it
    std::string gameName = "Docking Station";
    std::uint32_t timeoutMs = 5000;  // for the mutex wait and, separately, the reply wait
    bool persistent = false;         // keep a connection opened by connect() across execute()

    bool operator==(const ConnectionConfig&) const = default;
};

struct ConnectionStatus {
    ConnectionState state = ConnectionState::Disconnected;
    std::int32_t kind = 0;
    std::string lastError;
    std::string lastResponse;

    bool operator==(const ConnectionStatus&) const = default;
};

class IConnection {
public:
    virtual ~IConnection() = default;

    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // One request/reply exchange. True when a reply was read; then `reply` and
    // `resultCode` hold it (a non-zero code is the script's failure, not execute's).
    virtual bool execute(const std::string& script, std::string& reply,
                         std::int32_t& resultCode) = 0;
    virtual bool ping() = 0;
    virtual bool connectWithRetry(std::int32_t maxAttempts, std::int32_t initialDelayMs) = 0;
    virtual ConnectionStatus getStatus() const = 0;
    virtual ConnectionConfig getConfig() const = 0;
    virtual void setConfig(const ConnectionConfig& config) = 0;
};

}  // namespace CreatureConnection
