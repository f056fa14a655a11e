// tools/lc2e-peer started on the host from a test under Wine, as <folder>/lc2e beside a
// machine.cfg that names Docking Station, with HOME set to <folder>/home, so the host's process
// list names it as the Linux engine. Ended, and its folder removed, when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/host_shell.h"

class HostLc2ePeer {
public:
    explicit HostLc2ePeer(const std::vector<std::string>& options,
                          const std::string& name = "lc2e");
    ~HostLc2ePeer();
    HostLc2ePeer(const HostLc2ePeer&) = delete;
    HostLc2ePeer& operator=(const HostLc2ePeer&) = delete;

    bool ready() const { return port_ != 0; }
    std::uint32_t pid() const { return pid_; }
    std::uint16_t port() const { return port_; }
    const std::string& folder() const { return folder_.path(); }
    std::string home() const { return folder_.path() + "/home"; }
    // Every request it took, one after the other.
    std::string requests() const;
    // How many connections it took.
    std::size_t connections() const;

private:
    HostFolder folder_;
    std::uint32_t pid_ = 0;
    std::uint16_t port_ = 0;
};
