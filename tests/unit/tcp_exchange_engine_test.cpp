// The exchange engine over scripted sockets: what each call of a socket comes to decides
// how its exchange ends, whichever call it is, and every socket opened is closed.
#include "platform/tcp_exchange_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ready = TcpSockets::Wait::Ready;

// One target's socket, call by call.
struct Script {
    SocketStatus open = SocketStatus::Done;
    Ready connectWait = Ready::Ready;  // what the wait finds while connecting
    SocketStatus connect = SocketStatus::Done;
    SocketStatus send = SocketStatus::Done;
    // Each receive in turn: its status and the bytes it got (none: the peer closed).
    std::deque<std::pair<SocketStatus, std::string>> receives;
};

// Sockets that follow a script each (a socket is its target's index) and are always ready.
class ScriptedSockets final : public TcpSockets {
public:
    explicit ScriptedSockets(std::vector<Script> scripts) : scripts_(std::move(scripts)) {}

    SocketStatus open(const TcpTarget& target, Socket& socket) override {
        socket = kNoSocket;
        const SocketStatus status = scripts_[target.port].open;
        if (status == SocketStatus::Done || status == SocketStatus::WouldBlock) {
            socket = target.port;
            ++opened;
        }
        return status;
    }
    SocketStatus connectResult(Socket socket) override { return scripts_[socket].connect; }
    SocketStatus send(Socket socket, const char*, std::size_t size, std::size_t& sent) override {
        sent = size;
        return scripts_[socket].send;
    }
    SocketStatus receive(Socket socket, char* buffer, std::size_t size, std::size_t& got) override {
        auto& receives = scripts_[socket].receives;
        if (receives.empty()) return SocketStatus::WouldBlock;
        auto [status, bytes] = receives.front();
        receives.pop_front();
        got = std::min(size, bytes.size());
        bytes.copy(buffer, got);
        return status;
    }
    void close(Socket) override { ++closed; }
    bool wait(std::span<Wait> waits, std::uint32_t) override {
        for (Wait& wait : waits) {
            wait.ready = wait.waitsFor == Wait::For::Connect ? scripts_[wait.socket].connectWait
                                                             : Ready::Ready;
        }
        return true;
    }

    int opened = 0;
    int closed = 0;

private:
    std::vector<Script> scripts_;
};

using S = SocketStatus;
using Receives = std::deque<std::pair<SocketStatus, std::string>>;

Script script(S open, Ready connectWait = Ready::Ready, S connect = S::Done, S send = S::Done,
              Receives receives = {}) {
    return {open, connectWait, connect, send, std::move(receives)};
}

TEST(TcpExchangeEngine, EachCallsStatusEndsItsExchangeInItsOwnWay) {
    struct Case {
        const char* what;
        Script script;
        TcpExchange expected;
    };
    const std::string bound(10, 'x');
    const Case cases[] = {
        {"refused at once", script(S::Refused), {TcpOutcome::Refused, ""}},
        {"unreachable", script(S::Unreachable), {TcpOutcome::Unreachable, ""}},
        {"no socket", script(S::Failed), {TcpOutcome::Failed, ""}},
        {"refused connecting",
         script(S::WouldBlock, Ready::Failed, S::Refused),
         {TcpOutcome::Refused, ""}},
        {"reset connecting",
         script(S::WouldBlock, Ready::Failed, S::Reset),
         {TcpOutcome::Closed, ""}},
        {"broken without a cause",
         script(S::WouldBlock, Ready::Failed, S::Done),
         {TcpOutcome::Failed, ""}},
        {"reset sending",
         script(S::Done, Ready::Ready, S::Done, S::Reset),
         {TcpOutcome::Closed, ""}},
        {"send failed",
         script(S::Done, Ready::Ready, S::Done, S::Failed),
         {TcpOutcome::Failed, ""}},
        {"closed",
         script(S::WouldBlock, Ready::Ready, S::Done, S::Done,
                Receives{{S::Done, "abc"}, {S::Done, ""}}),
         {TcpOutcome::Closed, "abc"}},
        {"closed at once",
         script(S::Done, Ready::Ready, S::Done, S::Done, Receives{{S::Done, ""}}),
         {TcpOutcome::Closed, ""}},
        {"reset before a reply",
         script(S::Done, Ready::Ready, S::Done, S::Done, Receives{{S::Reset, ""}}),
         {TcpOutcome::Closed, ""}},
        {"reset after a reply",
         script(S::Done, Ready::Ready, S::Done, S::Done,
                {{S::Done, "ab"}, {S::WouldBlock, ""}, {S::Reset, ""}}),
         {TcpOutcome::Closed, "ab"}},
        {"receive failed",
         script(S::Done, Ready::Ready, S::Done, S::Done,
                Receives{{S::Done, "ab"}, {S::Failed, ""}}),
         {TcpOutcome::Failed, "ab"}},
        {"too long",
         script(S::Done, Ready::Ready, S::Done, S::Done,
                Receives{{S::Done, "123456"}, {S::Done, "789012"}}),
         {TcpOutcome::TooLong, "1234567890"}},
        {"exactly the bound",
         script(S::Done, Ready::Ready, S::Done, S::Done, Receives{{S::Done, bound}, {S::Done, ""}}),
         {TcpOutcome::Closed, bound}},
    };
    std::vector<Script> scripts;
    std::vector<TcpTarget> targets;
    std::vector<TcpExchange> expected;
    for (const Case& c : cases) {
        targets.push_back({LoopbackAddress::Ipv4, static_cast<std::uint16_t>(scripts.size())});
        scripts.push_back(c.script);
        expected.push_back(c.expected);
    }
    ScriptedSockets sockets(scripts);

    const std::vector<TcpExchange> answers = runTcpExchanges(
        sockets, targets, "rscr\n", 10, std::chrono::steady_clock::now() + std::chrono::seconds(5));

    ASSERT_EQ(answers.size(), expected.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].outcome, expected[i].outcome) << cases[i].what;
        EXPECT_EQ(answers[i].reply, expected[i].reply) << cases[i].what;
    }
    EXPECT_EQ(sockets.closed, sockets.opened);
}

// A deadline already past starts nothing; one that passes with exchanges open closes them.
TEST(TcpExchangeEngine, TheDeadlineLeavesNothingOpen) {
    const std::vector<TcpTarget> targets(3, {LoopbackAddress::Ipv4, 0});
    ScriptedSockets late({script(S::Done)});
    EXPECT_EQ(runTcpExchanges(late, targets, "rscr\n", 10, std::chrono::steady_clock::now()),
              std::vector<TcpExchange>(3, {TcpOutcome::NotStarted, ""}));
    EXPECT_EQ(late.opened, 0);

    // A peer that never answers: each receive would block until the deadline.
    ScriptedSockets silent({script(S::Done)});
    EXPECT_EQ(runTcpExchanges(silent, targets, "rscr\n", 10,
                              std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
              std::vector<TcpExchange>(3, {TcpOutcome::TimedOut, ""}));
    EXPECT_EQ(silent.opened, 3);
    EXPECT_EQ(silent.closed, 3);
}

}  // namespace
