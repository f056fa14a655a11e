// The contract's host half laid out on the real host, natively, for HostSystem: a fresh
// folder of the test's own under /tmp, real files in it, and a TCP port nothing listens
// on. HostSystem has no registry, named objects or session processes to lay out, so it
// runs only the host half of the contract.
#pragma once

#if !defined(_WIN32)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "loopback_peer.h"
#include "platform/host/host_system.h"
#include "session_fixture.h"

class HostFixture final {
public:
    static constexpr const char* kName = "Host";

    HostFixture() = default;
    HostFixture(const HostFixture&) = delete;
    HostFixture& operator=(const HostFixture&) = delete;
    ~HostFixture() {
        std::error_code ignored;
        for (const std::string& folder : folders_) std::filesystem::remove_all(folder, ignored);
    }

    SystemApi& system() { return host_; }
    bool runsOnWine() const { return false; }
    bool hasHost() const { return true; }

    std::string hostDirectory() {
        std::string pattern = std::string(kContractHostDirectory) + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        folders_.push_back(pattern);
        return pattern;
    }
    void writeHostFile(const std::string& hostPath, const std::string& contents) {
        std::ofstream(hostPath, std::ios::binary | std::ios::trunc) << contents;
    }
    // A port the kernel has just handed out and taken back: nothing listens on it.
    std::uint16_t closedTcpPort() {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) throw std::runtime_error("socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool bound =
            ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        ::close(probe);
        if (!bound) throw std::runtime_error("bind");
        return ntohs(address.sin_port);
    }
    std::uint16_t tcpPeer(TcpPeerKind kind) { return peers_.add(kind); }
    std::string tcpRequests(std::uint16_t port) { return peers_.requests(port); }

private:
    HostSystem host_;
    std::vector<std::string> folders_;
    LoopbackPeers peers_;
};

#endif
