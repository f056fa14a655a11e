// The host's listening TCP sockets that a connection to 127.0.0.1 reaches, read from the
// kernel's tables /proc/net/tcp and /proc/net/tcp6: each one's port and socket inode.
// The check for the Linux engine uses them to send CAOS only to a socket the engine holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/system_api.h"

struct TcpListener {
    std::uint16_t port = 0;
    std::uint64_t inode = 0;

    bool operator==(const TcpListener&) const = default;
};

// Appends to `listeners` each socket of `table` (the text of one of the two files, its
// heading line first) that listens on 127.0.0.1, on every address, or on the IPv4-mapped
// 127.0.0.1 or every address of IPv6. Lines that are not of that form add nothing.
void addLoopbackListeners(std::string_view table, std::vector<TcpListener>& listeners);

// True when a process whose socket inodes are `sockets` listens on `port` through one of
// `listeners`.
bool listensOn(const std::vector<TcpListener>& listeners, const std::vector<std::uint64_t>& sockets,
               std::uint16_t port);

// The listeners of /proc/net/tcp, then of /proc/net/tcp6, as the host's files are read
// through `system`; a table that cannot be read adds none.
std::vector<TcpListener> hostLoopbackListeners(SystemApi& system);
