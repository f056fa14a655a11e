// What a contract test needs from the system under test: the SystemApi itself, and a way
// to lay out the Windows state the test reads through it (registry keys and values,
// mutexes, events, mappings, a running process). One implementation sets the state up
// in the model, another creates the real objects; the test body is the same for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/system_api.h"

// Where every fixture lays out its state: the key below HKEY_CURRENT_USER that holds each
// test's own keys, and how each test's host directory begins.
inline constexpr const char* kContractKeyRoot = "Software\\Quenlark Contract";
inline constexpr const char* kContractHostDirectory = "/tmp/quenlark-contract-";

enum class ObjectKind { Mutex, Event, Mapping };

// How a TCP peer of a fixture's treats each connection once it has read the request
// (the lines up to "rscr\n").
enum class TcpPeerKind {
    Answer,       // sends kTcpPeerReply and closes
    Close,        // closes without a reply
    Reset,        // resets the connection without a reply
    ResetAtOnce,  // resets each connection as it takes it, before reading anything
    Silent,       // reads nothing, never answers nor closes
    TooLong,      // sends kTcpPeerTooLongBytes bytes and keeps the connection open
};
inline constexpr const char* kTcpPeerReply = "DiagnosticTest";
inline constexpr std::size_t kTcpPeerTooLongBytes = 8192;

struct RunningProcess {
    std::uint32_t pid = 0;
    std::u16string exeName;  // as a snapshot lists it
    std::string imagePath;   // as QueryFullProcessImageNameA gives it
};

class SessionFixture {
public:
    virtual ~SessionFixture() = default;

    virtual SystemApi& system() = 0;
    // True where the system under test is Wine standing in for Windows: the cases where
    // Wine is documented to differ from Windows check Wine's behaviour there.
    virtual bool runsOnWine() const = 0;

    // ---- Text ----
    // The ANSI code pages the system can be tested under here: the model takes each one it
    // models, Windows only the one this process started with (Wine's follows the locale).
    virtual std::vector<std::uint32_t> codePages() = 0;
    // Runs the system under one of codePages() from now on.
    virtual void useCodePage(std::uint32_t codePage) = 0;

    // ---- Registry (below HKEY_CURRENT_USER) ----
    // A key path of this test's own, created empty; everything below it goes with the
    // fixture.
    virtual std::string privateKey() = 0;
    virtual void setValue(const std::string& keyPath, const std::string& valueName,
                          std::uint32_t type, const std::vector<std::uint8_t>& data) = 0;
    // The key (created when missing) may be opened to read but not to set values, as a
    // key of another user's is.
    virtual void refuseSettingValues(const std::string& keyPath) = 0;

    // ---- Named kernel objects ----
    // A name that nothing else on the machine uses, built from `base`.
    virtual std::string uniqueName(const std::string& base) = 0;
    virtual void createMutex(const std::string& name) = 0;
    // A mutex that another thread of execution owns and keeps until the fixture ends.
    virtual void createMutexHeldElsewhere(const std::string& name) = 0;
    // A mutex whose owner ended without releasing it.
    virtual void createAbandonedMutex(const std::string& name) = 0;
    virtual void createEvent(const std::string& name, bool manualReset, bool signalled) = 0;
    // A mapping of `size` bytes, all committed; its memory as its creator sees it.
    virtual std::span<std::byte> createMapping(const std::string& name, std::size_t size) = 0;
    // A mapping of `size` bytes whose pages are only reserved (SEC_RESERVE), except the
    // first `committed` bytes (whole pages).
    virtual void createReservedMapping(const std::string& name, std::size_t size,
                                       std::size_t committed) = 0;
    // An object that exists but grants nobody any access (an empty DACL).
    virtual void createRefusingObject(ObjectKind kind, const std::string& name) = 0;

    // ---- Files ----
    // A file of this test's own holding `contents`, its name ending in `name`; its
    // Windows path. It goes with the fixture.
    virtual std::string createFile(const std::string& name, const std::string& contents) = 0;

    // ---- Processes ----
    // A process that runs until the fixture ends.
    virtual RunningProcess startProcess() = 0;
    // The same, but the process grants nobody any access (an empty DACL).
    virtual RunningProcess startRefusingProcess() = 0;

    // ---- The host beyond the session (Wine's Z: drive; the model's host view) ----
    // True where the host can be reached: the model with its host view, and Wine.
    virtual bool hasHost() const = 0;
    // A fresh, empty host directory of this test's own, as a host path; removed with what
    // the fixture wrote into it.
    virtual std::string hostDirectory() = 0;
    virtual void writeHostFile(const std::string& hostPath, const std::string& contents) = 0;
    // A TCP port of 127.0.0.1 on which nothing listens.
    virtual std::uint16_t closedTcpPort() = 0;
    // A port of 127.0.0.1 with a peer of that kind listening on it for the fixture's life,
    // and every request its peer took, one after the other.
    virtual std::uint16_t tcpPeer(TcpPeerKind kind) = 0;
    virtual std::string tcpRequests(std::uint16_t port) = 0;
};
