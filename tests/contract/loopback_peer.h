// A TCP peer on 127.0.0.1 inside the test process, for the exchange cases of the
// contract on a real system (natively and under Wine or Windows alike): it listens on a
// port of its own and treats every connection the one way it was made for, on a thread
// of its own, until it goes. Only plain BSD socket calls, which POSIX and Winsock share.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
// windows.h after winsock2.h, which it would otherwise replace with the old winsock.h.
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "session_fixture.h"

class LoopbackPeer {
public:
    explicit LoopbackPeer(TcpPeerKind kind) : kind_(kind) {
#if defined(_WIN32)
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup");
#endif
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Length length = sizeof address;
        const bool listening =
            listener_ != kNone &&
            ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            ::listen(listener_, SOMAXCONN) == 0;
        if (!listening) {
            closeSocket(listener_);
            cleanUp();
            throw std::runtime_error("listen");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPeer() {
        stop_ = true;
        thread_.join();
        closeSocket(listener_);
        cleanUp();
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const {
        return port_;
    }
    // Every whole request it took (up to "rscr\n"), one after the other. A silent peer
    // reads nothing.
    std::string requests() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
#if defined(_WIN32)
    using Socket = SOCKET;
    using Length = int;
    static constexpr Socket kNone = INVALID_SOCKET;
    static constexpr int kNoSignal = 0;
    static void closeSocket(Socket socket) {
        if (socket != kNone) ::closesocket(socket);
    }
    static void cleanUp() {
        WSACleanup();
    }
#else
    using Socket = int;
    using Length = socklen_t;
    static constexpr Socket kNone = -1;
    static constexpr int kNoSignal = MSG_NOSIGNAL;
    static void closeSocket(Socket socket) {
        if (socket != kNone) ::close(socket);
    }
    static void cleanUp() {}
#endif

    struct Client {
        Socket socket;
        std::string request;
    };

    static void sendAll(Socket socket, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const int wrote = static_cast<int>(::send(
                socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), kNoSignal));
            if (wrote <= 0) return;
            sent += static_cast<std::size_t>(wrote);
        }
    }

    // Closing with a linger of 0 sends a reset in place of the orderly close.
    static void reset(Socket socket) {
        linger abort{};
        abort.l_onoff = 1;
        abort.l_linger = 0;
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                     sizeof abort);
        closeSocket(socket);
    }

    // The request is whole: the answer this peer was made for.
    void answer(Socket socket) {
        switch (kind_) {
            case TcpPeerKind::Answer:
                sendAll(socket, kTcpPeerReply);
                closeSocket(socket);
                return;
            case TcpPeerKind::Close: closeSocket(socket); return;
            case TcpPeerKind::Reset:
            case TcpPeerKind::ResetAtOnce: reset(socket); return;
            case TcpPeerKind::TooLong:
                sendAll(socket, std::string(kTcpPeerTooLongBytes, 'x'));
                held_.push_back(socket);
                return;
            case TcpPeerKind::Silent: break;
        }
        held_.push_back(socket);
    }

    // Takes connections and reads each request until told to stop. A silent peer reads
    // nothing and holds every connection, so that one select never watches more of them
    // than Winsock's fd_set holds.
    void serve() {
        std::vector<Client> reading;
        while (!stop_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            Socket highest = listener_;
            for (const Client& client : reading) {
                FD_SET(client.socket, &readable);
                highest = std::max(highest, client.socket);
            }
            timeval wait{0, 20 * 1000};
            const int ready =
                ::select(static_cast<int>(highest) + 1, &readable, nullptr, nullptr, &wait);
            if (ready <= 0) continue;
            if (FD_ISSET(listener_, &readable)) {
                const Socket client = ::accept(listener_, nullptr, nullptr);
                if (client != kNone) {
                    if (kind_ == TcpPeerKind::ResetAtOnce) {
                        reset(client);
                    } else if (kind_ == TcpPeerKind::Silent) {
                        held_.push_back(client);
                    } else {
                        reading.push_back({client, ""});
                    }
                }
            }
            for (auto client = reading.begin(); client != reading.end();) {
                if (!FD_ISSET(client->socket, &readable)) {
                    ++client;
                    continue;
                }
                char chunk[4096];
                const int got = static_cast<int>(::recv(client->socket, chunk, sizeof chunk, 0));
                if (got <= 0) {
                    closeSocket(client->socket);
                    client = reading.erase(client);
                    continue;
                }
                client->request.append(chunk, static_cast<std::size_t>(got));
                if (!client->request.ends_with("rscr\n")) {
                    ++client;
                    continue;
                }
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    requests_ += client->request;
                }
                answer(client->socket);
                client = reading.erase(client);
            }
        }
        for (const Client& client : reading) closeSocket(client.socket);
        for (Socket socket : held_) closeSocket(socket);
    }

    TcpPeerKind kind_;
    Socket listener_ = kNone;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
    std::vector<Socket> held_;  // the serving thread's own
    mutable std::mutex mutex_;
    std::string requests_;
};

// The peers of one fixture, each known by its port.
class LoopbackPeers {
public:
    std::uint16_t add(TcpPeerKind kind) {
        peers_.push_back(std::make_unique<LoopbackPeer>(kind));
        return peers_.back()->port();
    }
    std::string requests(std::uint16_t port) const {
        for (const auto& peer : peers_) {
            if (peer->port() == port) return peer->requests();
        }
        return "";
    }

private:
    std::vector<std::unique_ptr<LoopbackPeer>> peers_;
};
