// The one deadline of the search beyond the session: once 2000 ms of it have passed, it
// reads nothing more of the host, so that a host with very many processes, descriptors
// or prefixes, or one that answers slowly, cannot hold a run for long. The time its
// exchanges wait (lc2e's sockets, a bridge's objects) is not counted: each of those has
// a time-out of its own. A read the deadline refuses answers nothing, as a failed read
// does; the search counts the refusals to tell an engine it looked at whole from one
// the deadline cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/forwarding_system.h"

inline constexpr std::uint64_t kSearchDeadlineMs = 2000;
// The row that says what the deadline cut.
inline constexpr const char* kSearchCutRowName = "Search Beyond the Session";

// The run's account of the search's time.
struct SearchTime {
    std::optional<std::uint64_t> startMs;  // the clock at the search's first read of the host
    std::uint64_t waitedMs = 0;            // spent in exchanges, which the deadline leaves out
    std::size_t refusedReads = 0;          // reads the deadline refused

    bool operator==(const SearchTime&) const = default;
};

// What the deadline cut: the engines it left unexamined ("lc2e (PID 41)"), and how many
// of the host's processes it left unread, so that which programs they run is not known.
struct SearchCut {
    std::vector<std::string> engines;
    std::size_t unreadProcesses = 0;

    bool empty() const { return engines.empty() && unreadProcesses == 0; }
    bool operator==(const SearchCut&) const = default;
};

// The system the search reads the host through.
class SearchDeadlineSystem final : public ForwardingSystem {
public:
    SearchDeadlineSystem(SystemApi& system, SearchTime& time)
        : ForwardingSystem(system), time_(time) {}

    // Whether the deadline has passed: 2000 ms or more since the first read, waits apart.
    bool passed();
    std::size_t refusedReads() const { return time_.refusedReads; }

    std::optional<HostFileId> hostFileId(const std::string& hostPath) override;
    std::optional<HostFileOwner> hostFileOwner(const std::string& hostPath) override;
    std::optional<HostFileRead> hostReadFile(const std::string& hostPath,
                                             std::size_t maxBytes) override;
    std::optional<std::vector<std::string>> hostListFolder(const std::string& hostPath) override;
    std::optional<std::string> hostLinkTarget(const std::string& hostPath) override;
    std::uint32_t waitForSingleObject(Handle handle, std::uint32_t timeoutMs) override;
    std::uint32_t waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                         std::uint32_t timeoutMs) override;
    std::vector<TcpExchange> tcpExchanges(std::span<const TcpTarget> targets,
                                          const std::string& request, std::size_t maxReply,
                                          std::uint32_t timeoutMs) override;

private:
    // Whether a read may go ahead; starts the search's time at its first read.
    bool mayRead();
    // Runs a wait and leaves its time out of the search's.
    template <typename Wait>
    auto waited(Wait wait);

    SearchTime& time_;
};

// Counts the reads the deadline refuses from here on: one that refused any was cut.
class RefusalWatch {
public:
    explicit RefusalWatch(const SearchDeadlineSystem& system)
        : system_(system), before_(system.refusedReads()) {}
    bool cut() const { return system_.refusedReads() != before_; }
    std::size_t refused() const { return system_.refusedReads() - before_; }

private:
    const SearchDeadlineSystem& system_;
    std::size_t before_;
};
