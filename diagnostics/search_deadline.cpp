#include "diagnostics/search_deadline.h"

bool SearchDeadlineSystem::passed() {
    if (!time_.startMs) return false;
    const std::uint64_t spent = target().nowMs() - *time_.startMs;
    return spent >= time_.waitedMs + kSearchDeadlineMs;
}

bool SearchDeadlineSystem::mayRead() {
    if (!time_.startMs) time_.startMs = target().nowMs();
    if (!passed()) return true;
    ++time_.refusedReads;
    return false;
}

template <typename Wait>
auto SearchDeadlineSystem::waited(Wait wait) {
    const std::uint64_t before = target().nowMs();
    auto result = wait();
    time_.waitedMs += target().nowMs() - before;
    return result;
}

std::optional<HostFileId> SearchDeadlineSystem::hostFileId(const std::string& hostPath) {
    if (!mayRead()) return std::nullopt;
    return ForwardingSystem::hostFileId(hostPath);
}

std::optional<HostFileOwner> SearchDeadlineSystem::hostFileOwner(const std::string& hostPath) {
    if (!mayRead()) return std::nullopt;
    return ForwardingSystem::hostFileOwner(hostPath);
}

std::optional<HostFileRead> SearchDeadlineSystem::hostReadFile(const std::string& hostPath,
                                                               std::size_t maxBytes) {
    if (!mayRead()) return std::nullopt;
    return ForwardingSystem::hostReadFile(hostPath, maxBytes);
}

std::optional<std::vector<std::string>> SearchDeadlineSystem::hostListFolder(
    const std::string& hostPath) {
    if (!mayRead()) return std::nullopt;
    return ForwardingSystem::hostListFolder(hostPath);
}

std::optional<std::string> SearchDeadlineSystem::hostLinkTarget(const std::string& hostPath) {
    if (!mayRead()) return std::nullopt;
    return ForwardingSystem::hostLinkTarget(hostPath);
}

std::uint32_t SearchDeadlineSystem::waitForSingleObject(Handle handle, std::uint32_t timeoutMs) {
    return waited([&] { return ForwardingSystem::waitForSingleObject(handle, timeoutMs); });
}

std::uint32_t SearchDeadlineSystem::waitForMultipleObjects(std::span<const Handle> handles,
                                                           bool waitAll, std::uint32_t timeoutMs) {
    return waited(
        [&] { return ForwardingSystem::waitForMultipleObjects(handles, waitAll, timeoutMs); });
}

std::vector<TcpExchange> SearchDeadlineSystem::tcpExchanges(std::span<const TcpTarget> targets,
                                                            const std::string& request,
                                                            std::size_t maxReply,
                                                            std::uint32_t timeoutMs) {
    return waited(
        [&] { return ForwardingSystem::tcpExchanges(targets, request, maxReply, timeoutMs); });
}
