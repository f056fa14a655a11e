// The exchanges as one loop drives them: each target waits for a free slot, connects,
// sends the request, then reads until the peer closes, all under one deadline. The
// system's sockets (TcpSockets) say what each call came to; everything else is here.
#include "platform/tcp_exchange_engine.h"

#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;
using Socket = TcpSockets::Socket;
using Wait = TcpSockets::Wait;

// The milliseconds left until the deadline, rounded up, 0 once it has passed.
std::uint32_t remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

// What an exchange ends as when a socket call fails with `status`. A reset ends it as a
// close does, whenever it comes: the peer is gone, and what it sent before is its reply.
TcpOutcome outcomeOf(SocketStatus status) {
    switch (status) {
        case SocketStatus::Refused: return TcpOutcome::Refused;
        case SocketStatus::Unreachable: return TcpOutcome::Unreachable;
        case SocketStatus::Reset: return TcpOutcome::Closed;
        case SocketStatus::Done:
        case SocketStatus::WouldBlock:
        case SocketStatus::Failed: break;
    }
    return TcpOutcome::Failed;
}

// One exchange as the loop drives it.
struct Exchange {
    enum class Step { Waiting, Connecting, Sending, Receiving, Done };
    Step step = Step::Waiting;
    Socket socket = TcpSockets::kNoSocket;
    std::size_t sent = 0;
    TcpExchange result{TcpOutcome::NotStarted, ""};

    bool open() const { return socket != TcpSockets::kNoSocket; }
    Wait::For waitsFor() const {
        if (step == Step::Connecting) return Wait::For::Connect;
        return step == Step::Sending ? Wait::For::Send : Wait::For::Receive;
    }
};

class ExchangeLoop {
public:
    ExchangeLoop(TcpSockets& sockets, const std::string& request, std::size_t maxReply)
        : sockets_(sockets), request_(request), maxReply_(maxReply) {}

    // Opens the socket and starts the connect; the exchange is Done at once when that fails.
    void start(Exchange& exchange, const TcpTarget& target) {
        const SocketStatus status = sockets_.open(target, exchange.socket);
        if (status == SocketStatus::Done) {
            exchange.step = Exchange::Step::Sending;
            send(exchange);
        } else if (status == SocketStatus::WouldBlock) {
            exchange.step = Exchange::Step::Connecting;
        } else {
            finish(exchange, outcomeOf(status));
        }
    }

    // Moves the exchange on after a wait found its socket ready, or broken.
    void advance(Exchange& exchange, Wait::Ready ready) {
        if (exchange.step == Exchange::Step::Connecting) {
            const SocketStatus status = sockets_.connectResult(exchange.socket);
            if (status == SocketStatus::WouldBlock) return;
            if (status != SocketStatus::Done) {
                finish(exchange, outcomeOf(status));
            } else if (ready == Wait::Ready::Failed) {
                finish(exchange, TcpOutcome::Failed);
            } else {
                exchange.step = Exchange::Step::Sending;
                send(exchange);
            }
        } else if (exchange.step == Exchange::Step::Sending) {
            send(exchange);
        } else if (exchange.step == Exchange::Step::Receiving) {
            receive(exchange);
        }
    }

    // The deadline passed: what came so far is the answer; one not started stays so.
    void timeOut(Exchange& exchange) {
        if (exchange.step == Exchange::Step::Waiting || exchange.step == Exchange::Step::Done) {
            return;
        }
        finish(exchange, TcpOutcome::TimedOut);
    }

    void finish(Exchange& exchange, TcpOutcome outcome) {
        exchange.result.outcome = outcome;
        exchange.step = Exchange::Step::Done;
        if (exchange.open()) sockets_.close(exchange.socket);
        exchange.socket = TcpSockets::kNoSocket;
    }

private:
    void send(Exchange& exchange) {
        while (exchange.sent < request_.size()) {
            std::size_t sent = 0;
            const SocketStatus status =
                sockets_.send(exchange.socket, request_.data() + exchange.sent,
                              request_.size() - exchange.sent, sent);
            if (status == SocketStatus::WouldBlock) return;  // room comes later
            if (status != SocketStatus::Done) {
                finish(exchange, outcomeOf(status));
                return;
            }
            exchange.sent += sent;
        }
        exchange.step = Exchange::Step::Receiving;
    }

    void receive(Exchange& exchange) {
        char chunk[16 * 1024];
        std::size_t got = 0;
        const SocketStatus status = sockets_.receive(exchange.socket, chunk, sizeof chunk, got);
        if (status == SocketStatus::WouldBlock) return;
        if (status != SocketStatus::Done) {
            finish(exchange, outcomeOf(status));
            return;
        }
        if (got == 0) {
            finish(exchange, TcpOutcome::Closed);
            return;
        }
        std::string& reply = exchange.result.reply;
        const std::size_t room = maxReply_ - reply.size();
        if (got > room) {
            reply.append(chunk, room);
            finish(exchange, TcpOutcome::TooLong);
            return;
        }
        reply.append(chunk, got);
    }

    TcpSockets& sockets_;
    const std::string& request_;
    std::size_t maxReply_;
};

}  // namespace

std::vector<TcpExchange> runTcpExchanges(TcpSockets& sockets, std::span<const TcpTarget> targets,
                                         const std::string& request, std::size_t maxReply,
                                         Clock::time_point deadline) {
    std::vector<Exchange> exchanges(targets.size());
    ExchangeLoop loop(sockets, request, maxReply);
    std::size_t next = 0;  // the first exchange not started yet
    std::vector<Wait> waits;
    std::vector<Exchange*> waiting;
    for (;;) {
        // Fill the free slots, in the targets' order.
        std::size_t open = 0;
        for (const Exchange& exchange : exchanges) {
            if (exchange.open()) ++open;
        }
        while (next < exchanges.size() && open < kTcpExchangesAtOnce && Clock::now() < deadline) {
            loop.start(exchanges[next], targets[next]);
            if (exchanges[next].open()) ++open;
            ++next;
        }
        waits.clear();
        waiting.clear();
        for (Exchange& exchange : exchanges) {
            if (!exchange.open()) continue;
            waits.push_back({exchange.socket, exchange.waitsFor(), Wait::Ready::Not});
            waiting.push_back(&exchange);
        }
        if (waits.empty() && next == exchanges.size()) break;
        if (Clock::now() >= deadline) break;
        if (!sockets.wait(waits, remainingMs(deadline))) {
            for (Exchange* exchange : waiting) loop.finish(*exchange, TcpOutcome::Failed);
            continue;
        }
        for (std::size_t i = 0; i < waits.size(); ++i) {
            if (waits[i].ready != Wait::Ready::Not) loop.advance(*waiting[i], waits[i].ready);
        }
    }
    std::vector<TcpExchange> results;
    results.reserve(exchanges.size());
    for (Exchange& exchange : exchanges) {
        loop.timeOut(exchange);
        results.push_back(std::move(exchange.result));
    }
    return results;
}
