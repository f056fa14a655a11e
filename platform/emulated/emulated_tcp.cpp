// The emulated peers that listen on TCP ports of the loopback addresses, and the
// exchanges with them.
#include <algorithm>
#include <vector>

#include "platform/emulated/emulated_state.h"

// ---- Set-up ----

void EmulatedSystem::listenOnTcp(const TcpTarget& target, TcpPeer peer) {
    state_->tcpPeers[target] = std::move(peer);
}

void EmulatedSystem::listenOnTcp(std::uint16_t port, TcpPeer peer) {
    listenOnTcp({LoopbackAddress::Ipv4, port}, std::move(peer));
}

void EmulatedSystem::setIpv6Reachable(bool reachable) {
    state_->ipv6Reachable = reachable;
}

std::vector<std::string> EmulatedSystem::tcpRequests(const TcpTarget& target) const {
    const auto found = state_->tcpRequests.find(target);
    return found == state_->tcpRequests.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::string> EmulatedSystem::tcpRequests(std::uint16_t port) const {
    return tcpRequests({LoopbackAddress::Ipv4, port});
}

// ---- SystemApi ----

// The exchanges run side by side: the clock moves on by the longest wait among them.
// Targets past the number open at once start as earlier ones end, and one whose turn
// comes after the deadline does not start.
std::vector<TcpExchange> EmulatedSystem::tcpExchanges(std::span<const TcpTarget> targets,
                                                      const std::string& request,
                                                      std::size_t maxReply,
                                                      std::uint32_t timeoutMs) {
    using Behaviour = TcpPeer::Behaviour;
    std::vector<TcpExchange> results;
    // When each slot comes free, from the call's start.
    std::vector<std::uint64_t> slots(kTcpExchangesAtOnce, 0);
    std::uint64_t longest = 0;
    for (const TcpTarget& target : targets) {
        const auto slot = std::min_element(slots.begin(), slots.end());
        const std::uint64_t start = *slot;
        if (start >= timeoutMs) {
            results.push_back({TcpOutcome::NotStarted, ""});
            continue;
        }
        const std::uint32_t left = static_cast<std::uint32_t>(timeoutMs - start);
        std::uint64_t waited = 0;
        const TcpExchange result = [&]() -> TcpExchange {
            if (target.address == LoopbackAddress::Ipv6 && !state_->ipv6Reachable) {
                return {TcpOutcome::Unreachable, ""};
            }
            const auto found = state_->tcpPeers.find(target);
            if (found == state_->tcpPeers.end() || found->second.behaviour == Behaviour::Refuse) {
                return {TcpOutcome::Refused, ""};
            }
            const TcpPeer& peer = found->second;
            state_->tcpRequests[target].push_back(request);
            const auto kept = [&](const std::string& reply) { return reply.substr(0, maxReply); };
            switch (peer.behaviour) {
                case Behaviour::Answer:
                    if (peer.delayMs >= left) {
                        waited = left;
                        return {TcpOutcome::TimedOut, ""};
                    }
                    waited = peer.delayMs;
                    if (peer.reply.size() > maxReply) {
                        return {TcpOutcome::TooLong, kept(peer.reply)};
                    }
                    return {TcpOutcome::Closed, peer.reply};
                case Behaviour::Silent: waited = left; return {TcpOutcome::TimedOut, ""};
                case Behaviour::Endless: {
                    const std::string unit = peer.reply.empty() ? std::string("x") : peer.reply;
                    std::string reply;
                    while (reply.size() <= maxReply) reply += unit;
                    return {TcpOutcome::TooLong, kept(reply)};
                }
                case Behaviour::AnswerWithoutClosing:
                    waited = left;
                    if (peer.reply.size() > maxReply) {
                        return {TcpOutcome::TooLong, kept(peer.reply)};
                    }
                    return {TcpOutcome::TimedOut, peer.reply};
                // A reset reads as a close: the peer is gone, and it sent nothing.
                case Behaviour::Reset: return {TcpOutcome::Closed, ""};
                case Behaviour::Refuse: break;
            }
            return {TcpOutcome::Refused, ""};
        }();
        *slot = start + waited;
        longest = std::max(longest, *slot);
        results.push_back(result);
    }
    state_->clock += longest;
    return results;
}

// Each link among the path's leading parts is replaced by its target until none is left;
// then the path leads somewhere only when it names a known file or directory.
