/*
 * Turns the text of the host's /proc into pids, first arguments, environment variables and socket
 * inodes. hostProcesses passes each folder name through procPid and each command line through
 * firstArgument; hostProcessSockets goes through one process's descriptors with fdinfoInode.
 * firstArgument and environmentValue heed the read's cut flag, so that a value that stops early is
 * not taken for a whole one. Processes and descriptors may vanish between two reads, so a failed
 * read drops that entry, while a folder that cannot be listed gives no answer at all.
 */
#include "diagnostics/host_proc.h"

#include <algorithm>
#include <charconv>

namespace {

// The whole text must be digits that fit 64 bits: "12" gives 12, while "12a", "+12" and " 12" give
// nothing.
std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || stop != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string procPath(std::uint32_t pid, std::string_view leaf) {
    return "/proc/" + std::to_string(pid) + "/" + std::string(leaf);
}

}  // namespace

std::optional<std::uint32_t> procPid(std::string_view name) {
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> pid = decimal(name);
    // The check is made on the 64-bit value: 4294967296 is refused here, where the cast alone
    // would turn it into 0.
    if (!pid || *pid == 0 || *pid > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(*pid);
}

std::optional<std::string> firstArgument(const HostFileRead& commandLine) {
    const std::size_t zero = commandLine.bytes.find('\0');
    // Without its zero, the argument goes on past what was read.
    if (zero == std::string::npos && commandLine.cut) return std::nullopt;
    // When a whole read holds no zero, substr takes everything up to the end as the argument.
    std::string argument = commandLine.bytes.substr(0, zero);
    if (argument.empty()) return std::nullopt;
    return argument;
}

std::optional<std::vector<HostProcess>> hostProcesses(SystemApi& system) {
    const std::optional<std::vector<std::string>> names = system.hostListFolder("/proc");
    if (!names) return std::nullopt;
    std::vector<HostProcess> processes;
    for (const std::string& name : *names) {
        const std::optional<std::uint32_t> pid = procPid(name);
        if (!pid) continue;
        const std::optional<HostFileRead> commandLine =
            system.hostReadFile(procPath(*pid, "cmdline"), kCommandLineBytes);
        if (!commandLine) continue;
        if (std::optional<std::string> argv0 = firstArgument(*commandLine)) {
            processes.push_back({*pid, std::move(*argv0)});
        }
    }
    // The folder's order is the file system's: the pids' order is the same on every run.
    std::sort(processes.begin(), processes.end(),
              [](const HostProcess& a, const HostProcess& b) { return a.pid < b.pid; });
    return processes;
}

EnvironmentValue environmentValue(const HostFileRead& environment, std::string_view name) {
    const std::string_view all(environment.bytes);
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t zero = all.find('\0', start);
        // The last entry of a cut read is cut too: it counts for nothing.
        if (zero == std::string_view::npos && environment.cut) break;
        // For a last entry without a zero, end is the text's size, and start then moves past it
        // and ends the loop.
        const std::size_t end = std::min(zero, all.size());
        const std::string_view entry = all.substr(start, end - start);
        // The equals sign must follow the name directly: looking for HOME passes over HOMEPATH=x
        // and takes /h from HOME=/h. The size test comes first so that the index stays inside the
        // entry.
        if (!name.empty() && entry.size() > name.size() && entry.starts_with(name) &&
            entry[name.size()] == '=') {
            return {EnvironmentValue::State::Set, std::string(entry.substr(name.size() + 1))};
        }
        start = end + 1;
    }
    return {environment.cut ? EnvironmentValue::State::Unknown : EnvironmentValue::State::NotSet,
            ""};
}

std::optional<HostFileRead> hostProcessEnvironment(SystemApi& system, std::uint32_t pid) {
    return system.hostReadFile(procPath(pid, "environ"), kEnvironmentBytes);
}

std::optional<std::uint64_t> fdinfoInode(std::string_view fdinfo) {
    std::size_t start = 0;
    while (start < fdinfo.size()) {
        const std::size_t end = std::min(fdinfo.find('\n', start), fdinfo.size());
        std::string_view line = fdinfo.substr(start, end - start);
        start = end + 1;
        // The first line that starts with "ino:" decides. From "ino:" followed by a tab and 123
        // comes 123; a line with no number, or with more text after it, ends the search with
        // nothing.
        if (!line.starts_with("ino:")) continue;
        line.remove_prefix(4);
        const std::size_t digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos) return std::nullopt;
        return decimal(line.substr(digits));
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint64_t>> hostProcessSockets(
    SystemApi& system, std::uint32_t pid, const std::vector<std::uint64_t>& inodes) {
    const std::string folder = procPath(pid, "fd");
    // The folder is listed even when `inodes` is empty, so an unreadable process still gives
    // nothing rather than an empty list.
    const std::optional<std::vector<std::string>> descriptors = system.hostListFolder(folder);
    if (!descriptors) return std::nullopt;
    std::vector<std::uint64_t> sockets;
    for (const std::string& descriptor : *descriptors) {
        // Each descriptor costs reads (about 190 µs through Wine's Z: drive), and an engine
        // may hold thousands: stop once every socket looked for is found.
        if (sockets.size() == inodes.size()) break;
        if (!decimal(descriptor)) continue;
        const std::optional<HostFileRead> info =
            system.hostReadFile(procPath(pid, "fdinfo/" + descriptor), 4096);
        if (!info) continue;
        const std::optional<std::uint64_t> inode = fdinfoInode(info->bytes);
        if (!inode || std::find(inodes.begin(), inodes.end(), *inode) == inodes.end()) continue;
        // Several descriptors can share one socket. Keeping each inode once is what lets the size
        // comparison above tell that all are found; if `inodes` itself holds a duplicate, the
        // sizes never meet and every descriptor is gone through.
        if (std::find(sockets.begin(), sockets.end(), *inode) != sockets.end()) continue;
        // A file's inode may equal a socket's: a link that leads to a file is no socket.
        if (system.hostFileId(folder + "/" + descriptor)) continue;
        sockets.push_back(*inode);
    }
    return sockets;
}
