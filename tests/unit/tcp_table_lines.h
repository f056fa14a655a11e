// The kernel's TCP socket tables (/proc/net/tcp and tcp6) as the tests lay them out on
// the model's host: the heading line, and one line per socket.
#pragma once

#include <cstdint>
#include <string>

inline const char* const kTcpHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";

// One line for the socket with `inode` on `address`:`port`, both in hex as the kernel
// writes them, in `state` (0A listening, 01 connected).
inline std::string tcpLine(const std::string& address, const std::string& port, std::uint64_t inode,
                           const std::string& state = "0A") {
    return "   0: " + address + ":" + port + " 00000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000     0        0 " + std::to_string(inode) +
           " 1 0000000000000000 100 0 0 10 0\n";
}
