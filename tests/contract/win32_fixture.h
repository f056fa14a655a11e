// The contract's session made of real Windows objects: a private registry key, mutexes,
// events and mappings under names of this process's own, threads that hold or abandon a
// mutex, and a child process. Everything is closed, ended or deleted with the fixture.
#pragma once

#include <winsock2.h>
// windows.h after winsock2.h, which it would otherwise replace with the old winsock.h.
#include <windows.h>

#include <thread>

#include "loopback_peer.h"
#include "platform/win32/win32_system.h"
#include "session_fixture.h"

class Win32Fixture final : public SessionFixture {
public:
    static constexpr const char* kName = "Win32";

    Win32Fixture();
    ~Win32Fixture() override;
    Win32Fixture(const Win32Fixture&) = delete;
    Win32Fixture& operator=(const Win32Fixture&) = delete;

    SystemApi& system() override { return system_; }
    bool runsOnWine() const override { return onWine_; }

    std::vector<std::uint32_t> codePages() override;
    void useCodePage(std::uint32_t) override {}

    std::string privateKey() override;
    void setValue(const std::string& keyPath, const std::string& valueName, std::uint32_t type,
                  const std::vector<std::uint8_t>& data) override;
    void refuseSettingValues(const std::string& keyPath) override;

    std::string uniqueName(const std::string& base) override;
    void createMutex(const std::string& name) override;
    void createMutexHeldElsewhere(const std::string& name) override;
    void createAbandonedMutex(const std::string& name) override;
    void createEvent(const std::string& name, bool manualReset, bool signalled) override;
    std::span<std::byte> createMapping(const std::string& name, std::size_t size) override;
    void createReservedMapping(const std::string& name, std::size_t size,
                               std::size_t committed) override;
    void createRefusingObject(ObjectKind kind, const std::string& name) override;

    std::string createFile(const std::string& name, const std::string& contents) override;
    RunningProcess startProcess() override;
    RunningProcess startRefusingProcess() override;

    // Wine with its drive Z: (the host's root); a prefix can have it removed.
    bool hasHost() const override { return hostReachable_; }
    std::string hostDirectory() override;
    void writeHostFile(const std::string& hostPath, const std::string& contents) override;
    std::uint16_t closedTcpPort() override;
    std::uint16_t tcpPeer(TcpPeerKind kind) override { return peers_.add(kind); }
    std::string tcpRequests(std::uint16_t port) override { return peers_.requests(port); }

private:
    // Keeps a handle the fixture created; throws when creating it failed.
    HANDLE keep(HANDLE handle, const std::string& what);
    // Starts this program suspended, with these attributes for the new process.
    RunningProcess startChild(SECURITY_ATTRIBUTES* attributes);

    Win32System system_;
    bool onWine_ = false;
    bool hostReachable_ = false;
    std::string keyRoot_;
    int names_ = 0;
    std::vector<HANDLE> handles_;
    std::vector<void*> views_;
    HANDLE stop_ = nullptr;  // set when the holding threads are to let go
    std::vector<std::thread> holders_;
    std::vector<PROCESS_INFORMATION> children_;
    std::vector<std::string> hostFiles_;        // as Z: paths, deleted with the fixture
    std::vector<std::wstring> files_;           // the session's own files, likewise
    std::vector<std::string> hostDirectories_;  // likewise, after the files
    LoopbackPeers peers_;
};
