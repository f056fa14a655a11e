// The host system's TCP exchanges: the exchange engine over POSIX sockets, non-blocking,
// waited on with poll. Each connects to the one loopback address its target names.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/host/host_system.h"
#include "platform/tcp_exchange_engine.h"

namespace {

// What a failed call's errno says.
SocketStatus statusOf(int error) {
    switch (error) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EINPROGRESS: return SocketStatus::WouldBlock;
        case ECONNREFUSED: return SocketStatus::Refused;
        // The address cannot be reached from here at all; a kernel without IPv6 has no
        // socket of that family to give.
        case ENETUNREACH:
        case EHOSTUNREACH:
        case EADDRNOTAVAIL:
        case EAFNOSUPPORT: return SocketStatus::Unreachable;
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE: return SocketStatus::Reset;
        default: return SocketStatus::Failed;
    }
}

int descriptor(TcpSockets::Socket socket) {
    return static_cast<int>(socket);
}

// Connects to the target's own address: 127.0.0.1, or [::1].
int connectTo(int fd, const TcpTarget& target) {
    if (target.address == LoopbackAddress::Ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(target.port);
        address.sin6_addr = in6addr_loopback;
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(target.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

class PosixSockets final : public TcpSockets {
public:
    SocketStatus open(const TcpTarget& target, Socket& socket) override {
        socket = kNoSocket;
        const int family = target.address == LoopbackAddress::Ipv6 ? AF_INET6 : AF_INET;
        const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return errno == EAFNOSUPPORT ? SocketStatus::Unreachable : SocketStatus::Failed;
        }
        if (connectTo(fd, target) == 0) {
            socket = static_cast<Socket>(fd);
            return SocketStatus::Done;
        }
        const SocketStatus status = statusOf(errno);
        if (status == SocketStatus::WouldBlock) {
            socket = static_cast<Socket>(fd);
        } else {
            ::close(fd);
        }
        return status;
    }

    SocketStatus connectResult(Socket socket) override {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(descriptor(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            return SocketStatus::Failed;
        }
        return error == 0 ? SocketStatus::Done : statusOf(error);
    }

    SocketStatus send(Socket socket, const char* data, std::size_t size,
                      std::size_t& sent) override {
        for (;;) {
            const ssize_t wrote = ::send(descriptor(socket), data, size, MSG_NOSIGNAL);
            if (wrote >= 0) {
                sent = static_cast<std::size_t>(wrote);
                return wrote > 0 ? SocketStatus::Done : SocketStatus::Failed;
            }
            if (errno != EINTR) return statusOf(errno);
        }
    }

    SocketStatus receive(Socket socket, char* buffer, std::size_t size, std::size_t& got) override {
        for (;;) {
            const ssize_t read = ::recv(descriptor(socket), buffer, size, 0);
            if (read >= 0) {
                got = static_cast<std::size_t>(read);
                return SocketStatus::Done;
            }
            if (errno != EINTR) return statusOf(errno);
        }
    }

    void close(Socket socket) override { ::close(descriptor(socket)); }

    bool wait(std::span<Wait> waits, std::uint32_t timeoutMs) override {
        std::vector<pollfd> ready;
        ready.reserve(waits.size());
        for (const Wait& wait : waits) {
            const short events = wait.waitsFor == Wait::For::Receive ? POLLIN : POLLOUT;
            ready.push_back({descriptor(wait.socket), events, 0});
        }
        const int count = ::poll(ready.data(), ready.size(), static_cast<int>(timeoutMs));
        if (count < 0) return errno == EINTR;
        for (std::size_t i = 0; i < waits.size(); ++i) {
            const short revents = ready[i].revents;
            if ((revents & (POLLIN | POLLOUT)) != 0) {
                waits[i].ready = Wait::Ready::Ready;
            } else if (revents != 0) {
                waits[i].ready = Wait::Ready::Failed;
            }
        }
        return true;
    }
};

}  // namespace

std::vector<TcpExchange> HostSystem::tcpExchanges(std::span<const TcpTarget> targets,
                                                  const std::string& request, std::size_t maxReply,
                                                  std::uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    PosixSockets sockets;
    return runTcpExchanges(sockets, targets, request, maxReply, deadline);
}
