// The few socket calls that TCP exchanges are made of, non-blocking, in the terms POSIX
// and Winsock both give: the exchange engine (tcp_exchange_engine.h) drives them, and each
// system supplies one side (host/host_tcp.cpp over POSIX sockets and poll,
// win32/win32_tcp.cpp over a Winsock loaded when an exchange is made, and select).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/system_api.h"

// What one socket call came to.
enum class SocketStatus {
    Done,         // it did what was asked (a receive of 0 bytes: the peer closed)
    WouldBlock,   // not yet: wait until the socket is ready
    Refused,      // nothing accepts connections there
    Unreachable,  // the address cannot be reached from here (IPv6 is off)
    Reset,        // the peer reset the connection (or it broke off)
    Failed        // anything else
};

class TcpSockets {
public:
    // Wide enough for a descriptor and for a SOCKET.
    using Socket = std::uintptr_t;
    static constexpr Socket kNoSocket = ~Socket{0};

    // One open socket that a wait watches, and what the wait found.
    struct Wait {
        enum class For { Connect, Send, Receive };
        enum class Ready { Not, Ready, Failed };  // Failed: the wait said the socket broke
        Socket socket = kNoSocket;
        For waitsFor = For::Connect;
        Ready ready = Ready::Not;
    };

    virtual ~TcpSockets() = default;

    // Opens a non-blocking socket of the target's family and starts its connect to the
    // target's address and port. Done: connected already; WouldBlock: under way (wait For
    // Connect). Any other status leaves `socket` kNoSocket, nothing left open.
    virtual SocketStatus open(const TcpTarget& target, Socket& socket) = 0;
    // How a connect that was under way ended, once a wait found its socket ready.
    virtual SocketStatus connectResult(Socket socket) = 0;
    // Sends what it can of `size` bytes; `sent` says how many went.
    virtual SocketStatus send(Socket socket, const char* data, std::size_t size,
                              std::size_t& sent) = 0;
    // Receives at most `size` bytes; `got` says how many came (0 with Done: the peer closed).
    virtual SocketStatus receive(Socket socket, char* buffer, std::size_t size,
                                 std::size_t& got) = 0;
    virtual void close(Socket socket) = 0;
    // Waits at most `timeoutMs` until one of `waits` is ready and marks each that is;
    // false when the wait itself failed. It may come back early with none ready.
    virtual bool wait(std::span<Wait> waits, std::uint32_t timeoutMs) = 0;
};
