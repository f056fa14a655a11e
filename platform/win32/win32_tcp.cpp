// Win32System's TCP exchanges: the exchange engine over Winsock, non-blocking, waited on
// with select. Each connects to the one loopback address its target names. Under Wine
// these are the host's own
// sockets, so 127.0.0.1 is the host's. WS2_32.DLL is loaded by the exchange itself, not imported:
// only a run that finds no engine in this session talks TCP, and loading it costs every start of
// the program.
#include <winsock2.h>
#include <ws2tcpip.h>
// windows.h after winsock2.h, which it would otherwise replace with the old winsock.h.
#include <windows.h>

#include <chrono>
#include <span>
#include <vector>

#include "platform/tcp_exchange_engine.h"
#include "platform/win32/win32_system.h"

namespace {

// The Winsock functions the exchange calls, looked up in the loaded module.
struct Winsock {
    decltype(&::WSAStartup) startup = nullptr;
    decltype(&::WSACleanup) cleanup = nullptr;
    decltype(&::WSAGetLastError) lastError = nullptr;
    decltype(&::socket) socket = nullptr;
    decltype(&::ioctlsocket) ioctlsocket = nullptr;
    decltype(&::connect) connect = nullptr;
    decltype(&::getsockopt) getsockopt = nullptr;
    decltype(&::select) select = nullptr;
    decltype(&::send) send = nullptr;
    decltype(&::recv) recv = nullptr;
    decltype(&::closesocket) closesocket = nullptr;
    decltype(&::htons) htons = nullptr;
    decltype(&::htonl) htonl = nullptr;
};

template <class Function>
bool lookUp(HMODULE module, const char* name, Function& function) {
    // Through void (*)(), the one function type any other may be cast from and back to.
    function =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    return function != nullptr;
}

// True when every function of `winsock` was found in `module`.
bool lookUpAll(HMODULE module, Winsock& winsock) {
    return lookUp(module, "WSAStartup", winsock.startup) &&
           lookUp(module, "WSACleanup", winsock.cleanup) &&
           lookUp(module, "WSAGetLastError", winsock.lastError) &&
           lookUp(module, "socket", winsock.socket) &&
           lookUp(module, "ioctlsocket", winsock.ioctlsocket) &&
           lookUp(module, "connect", winsock.connect) &&
           lookUp(module, "getsockopt", winsock.getsockopt) &&
           lookUp(module, "select", winsock.select) && lookUp(module, "send", winsock.send) &&
           lookUp(module, "recv", winsock.recv) &&
           lookUp(module, "closesocket", winsock.closesocket) &&
           lookUp(module, "htons", winsock.htons) && lookUp(module, "htonl", winsock.htonl);
}

// FD_ISSET without Winsock's __WSAFDIsSet: whether `socket` is among the set's sockets.
bool isInSet(SOCKET socket, const fd_set& set) {
    for (u_int i = 0; i < set.fd_count; ++i) {
        if (set.fd_array[i] == socket) return true;
    }
    return false;
}

// What a failed call's WSAGetLastError says. Under Wine a connect to ::ffff:127.0.0.1
// fails as unreachable (10051), so the IPv4 loopback is never reached through IPv6; a
// send to a peer that is gone may say the connection was shut down (Wine's EPIPE).
SocketStatus statusOf(int error) {
    switch (error) {
        case WSAEWOULDBLOCK:
        case WSAEINPROGRESS: return SocketStatus::WouldBlock;
        case WSAECONNREFUSED: return SocketStatus::Refused;
        case WSAENETUNREACH:
        case WSAEHOSTUNREACH:
        case WSAEADDRNOTAVAIL:
        case WSAEAFNOSUPPORT: return SocketStatus::Unreachable;
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAESHUTDOWN: return SocketStatus::Reset;
        default: return SocketStatus::Failed;
    }
}

SOCKET handleOf(TcpSockets::Socket socket) {
    return static_cast<SOCKET>(socket);
}

// Connects to the target's own address: 127.0.0.1, or [::1].
int connectTo(const Winsock& ws, SOCKET socket, const TcpTarget& target) {
    if (target.address == LoopbackAddress::Ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = ws.htons(target.port);
        address.sin6_addr.s6_addr[15] = 1;  // ::1
        return ws.connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ws.htons(target.port);
    address.sin_addr.s_addr = ws.htonl(INADDR_LOOPBACK);
    return ws.connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// The engine's sockets through the loaded Winsock; waits are one select over at most
// kTcpExchangesAtOnce sockets, which is what one fd_set holds (FD_SETSIZE, 64 in MinGW:
// FD_SET drops any past it).
class WinsockSockets final : public TcpSockets {
public:
    explicit WinsockSockets(const Winsock& ws) : ws_(ws) {}

    SocketStatus open(const TcpTarget& target, Socket& socket) override {
        socket = kNoSocket;
        const int family = target.address == LoopbackAddress::Ipv6 ? AF_INET6 : AF_INET;
        const SOCKET handle = ws_.socket(family, SOCK_STREAM, IPPROTO_TCP);
        if (handle == INVALID_SOCKET) {
            // A system without IPv6 has no socket of that family to give.
            return statusOf(ws_.lastError()) == SocketStatus::Unreachable
                       ? SocketStatus::Unreachable
                       : SocketStatus::Failed;
        }
        u_long nonBlocking = 1;
        if (ws_.ioctlsocket(handle, FIONBIO, &nonBlocking) != 0) {
            ws_.closesocket(handle);
            return SocketStatus::Failed;
        }
        if (connectTo(ws_, handle, target) == 0) {
            socket = static_cast<Socket>(handle);
            return SocketStatus::Done;
        }
        const SocketStatus status = statusOf(ws_.lastError());
        if (status == SocketStatus::WouldBlock) {
            socket = static_cast<Socket>(handle);
        } else {
            ws_.closesocket(handle);
        }
        return status;
    }

    SocketStatus connectResult(Socket socket) override {
        int error = 0;
        int length = sizeof error;
        if (ws_.getsockopt(handleOf(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                           &length) != 0) {
            return SocketStatus::Failed;
        }
        return error == 0 ? SocketStatus::Done : statusOf(error);
    }

    SocketStatus send(Socket socket, const char* data, std::size_t size,
                      std::size_t& sent) override {
        const int wrote = ws_.send(handleOf(socket), data, static_cast<int>(size), 0);
        if (wrote == SOCKET_ERROR) return statusOf(ws_.lastError());
        sent = static_cast<std::size_t>(wrote);
        return wrote > 0 ? SocketStatus::Done : SocketStatus::Failed;
    }

    SocketStatus receive(Socket socket, char* buffer, std::size_t size, std::size_t& got) override {
        const int read = ws_.recv(handleOf(socket), buffer, static_cast<int>(size), 0);
        if (read == SOCKET_ERROR) return statusOf(ws_.lastError());
        got = static_cast<std::size_t>(read);
        return SocketStatus::Done;
    }

    void close(Socket socket) override { ws_.closesocket(handleOf(socket)); }

    bool wait(std::span<Wait> waits, std::uint32_t timeoutMs) override {
        static_assert(kTcpExchangesAtOnce <= FD_SETSIZE, "one fd_set holds every open socket");
        fd_set readable;
        fd_set writable;
        fd_set failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        for (const Wait& wait : waits) {
            const SOCKET handle = handleOf(wait.socket);
            FD_SET(handle, wait.waitsFor == Wait::For::Receive ? &readable : &writable);
            // A connect that failed shows in the error set.
            if (wait.waitsFor == Wait::For::Connect) FD_SET(handle, &failed);
        }
        timeval time{static_cast<long>(timeoutMs / 1000),
                     static_cast<long>((timeoutMs % 1000) * 1000)};
        const int ready = ws_.select(0, &readable, &writable, &failed, &time);
        if (ready == SOCKET_ERROR) return false;
        if (ready == 0) return true;  // select may wake a little early: the deadline decides
        for (Wait& wait : waits) {
            const SOCKET handle = handleOf(wait.socket);
            if (isInSet(handle, failed)) {
                wait.ready = Wait::Ready::Failed;
            } else if (isInSet(handle, readable) || isInSet(handle, writable)) {
                wait.ready = Wait::Ready::Ready;
            }
        }
        return true;
    }

private:
    const Winsock& ws_;
};

}  // namespace

std::vector<TcpExchange> Win32System::tcpExchanges(std::span<const TcpTarget> targets,
                                                   const std::string& request, std::size_t maxReply,
                                                   std::uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (targets.empty()) return {};
    // A Winsock that cannot be loaded fails each exchange as a connect that failed would.
    // Only the system's own copy is loaded: a ws2_32.dll beside the program, or in the
    // folder it was started from, is never looked at.
    std::vector<TcpExchange> results(targets.size(), TcpExchange{TcpOutcome::Failed, ""});
    const HMODULE module = LoadLibraryExW(L"ws2_32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return results;
    Winsock ws;
    WSADATA data{};
    if (lookUpAll(module, ws) && ws.startup(MAKEWORD(2, 2), &data) == 0) {
        WinsockSockets sockets(ws);
        results = runTcpExchanges(sockets, targets, request, maxReply, deadline);
        ws.cleanup();
    }
    FreeLibrary(module);
    return results;
}
