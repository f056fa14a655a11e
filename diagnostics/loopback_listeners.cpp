#include "diagnostics/loopback_listeners.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kSocketTableBytes = 16 * 1024 * 1024;

std::optional<std::uint64_t> hexNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc{} || stop != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool reachesLoopback(std::string_view address) {
    // The kernel writes each 32-bit word of the address as it lies in memory.
    return address == "0100007F" || address == "7F000001" || address == "00000000" ||
           address == std::string_view("00000000000000000000000000000000") ||
           address == "0000000000000000FFFF00000100007F" ||
           address == "0000000000000000FFFF00007F000001" ||
           address == "00000000000000000000FFFF0100007F";
}

}  // namespace

void addLoopbackListeners(std::string_view table, std::vector<TcpListener>& listeners) {
    std::size_t start = table.find('\n');  // the heading line
    while (start != std::string_view::npos && start < table.size()) {
        const std::size_t end = std::min(table.find('\n', start + 1), table.size());
        const std::string_view line = table.substr(start + 1, end - start - 1);
        start = end;
        std::vector<std::string_view> fields;
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t first = line.find_first_not_of(' ', at);
            if (first == std::string_view::npos) break;
            const std::size_t last = std::min(line.find(' ', first), line.size());
            fields.push_back(line.substr(first, last - first));
            at = last;
        }
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (fields.size() < 10 || fields[3] != "0A") continue;
        const std::size_t colon = fields[1].find(':');
        if (colon == std::string_view::npos || !reachesLoopback(fields[1].substr(0, colon))) {
            continue;
        }
        const std::optional<std::uint64_t> port = hexNumber(fields[1].substr(colon + 1));
        std::uint64_t inode = 0;
        const auto [stop, error] =
            std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), inode);
        if (!port || *port > 65535 || error != std::errc{} || inode == 0) continue;
        listeners.push_back({static_cast<std::uint16_t>(*port), inode});
    }
}

bool listensOn(const std::vector<TcpListener>& listeners, const std::vector<std::uint64_t>& sockets,
               std::uint16_t port) {
    return std::any_of(listeners.begin(), listeners.end(), [&](const TcpListener& listener) {
        return listener.port == port &&
               std::find(sockets.begin(), sockets.end(), listener.inode) != sockets.end();
    });
}

std::vector<TcpListener> hostLoopbackListeners(SystemApi& system) {
    std::vector<TcpListener> listeners;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        if (const std::optional<std::string> text = system.hostReadFile(table, kSocketTableBytes)) {
            addLoopbackListeners(*text, listeners);
        }
    }
    return listeners;
}
