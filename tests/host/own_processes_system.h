// The host system as a test sees it when only the processes it started may count. Other
// engine processes on the machine (engine-named Wine processes, other test runs' peers)
// may run at any time; this system hides them, so a run of the checks over it gives the same rows
// whatever else runs. The snapshot and the host's process view list the shown processes
// alone, and a hidden process does not open and tells nothing; every other operation is
// the host's own.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host_system.h"
#include "tests/unit/forwarding_system.h"

class OwnProcessesSystem final : public ForwardingSystemOf<HostSystem> {
public:
    OwnProcessesSystem(HostSystem& host, std::set<std::uint32_t> shown)
        : ForwardingSystemOf(host), shown_(std::move(shown)) {}

    std::optional<std::vector<ProcessEntry>> snapshotProcesses() override {
        auto entries = ForwardingSystemOf::snapshotProcesses();
        if (entries) std::erase_if(*entries, [&](const ProcessEntry& e) { return hidden(e.pid); });
        return entries;
    }
    // A hidden process answers as a process that does not exist.
    Handle openProcess(std::uint32_t access, bool inheritHandle, std::uint32_t pid) override {
        lastOpenHidden_ = hidden(pid);
        if (lastOpenHidden_) return Handle::Null;
        return ForwardingSystemOf::openProcess(access, inheritHandle, pid);
    }
    std::uint32_t lastError() override {
        if (lastOpenHidden_) return static_cast<std::uint32_t>(win::kErrorInvalidParameter);
        return ForwardingSystemOf::lastError();
    }
    Handle openMutex(std::uint32_t access, bool inheritHandle, const std::string& name) override {
        lastOpenHidden_ = false;
        return ForwardingSystemOf::openMutex(access, inheritHandle, name);
    }
    Handle openEvent(std::uint32_t access, bool inheritHandle, const std::string& name) override {
        lastOpenHidden_ = false;
        return ForwardingSystemOf::openEvent(access, inheritHandle, name);
    }
    Handle openFileMapping(std::uint32_t access, bool inheritHandle,
                           const std::string& name) override {
        lastOpenHidden_ = false;
        return ForwardingSystemOf::openFileMapping(access, inheritHandle, name);
    }
    std::optional<std::vector<HostProcess>> hostProcesses() override {
        auto processes = ForwardingSystemOf::hostProcesses();
        if (processes) {
            std::erase_if(*processes, [&](const HostProcess& p) { return hidden(p.pid); });
        }
        return processes;
    }
    std::optional<std::string> hostProcessVariable(std::uint32_t pid,
                                                   const std::string& name) override {
        if (hidden(pid)) return std::nullopt;
        return ForwardingSystemOf::hostProcessVariable(pid, name);
    }
    std::optional<std::vector<std::uint64_t>> hostProcessSockets(std::uint32_t pid) override {
        if (hidden(pid)) return std::nullopt;
        return ForwardingSystemOf::hostProcessSockets(pid);
    }

private:
    bool hidden(std::uint32_t pid) const { return !shown_.contains(pid); }

    std::set<std::uint32_t> shown_;
    bool lastOpenHidden_ = false;
};
