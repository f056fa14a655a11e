// What the host's /proc says about its processes, read through the seam's host files:
// the list of processes and each one's first argument (/proc/PID/cmdline), a variable of
// a process's environment (/proc/PID/environ) and the sockets among its descriptors
// (/proc/PID/fd and /proc/PID/fdinfo). The parsers of each file's text stand apart, so
// that they are tested and fuzzed on any bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_api.h"

// One process of the host (Linux) as /proc shows it.
struct HostProcess {
    std::uint32_t pid = 0;  // the host's pid
    std::string argv0;      // the first argument of its command line, as given at start

    bool operator==(const HostProcess&) const = default;
};

// The most of a command line read: an argument longer than this is not a program's.
inline constexpr std::size_t kCommandLineBytes = 64 * 1024;
// The kernel takes at most this much for the arguments and the environment of a program
// together (a quarter of the stack limit, and never more than 6 MiB), so an environment
// read up to it is read whole.
inline constexpr std::size_t kEnvironmentBytes = 6 * 1024 * 1024;

// A pid as /proc names its folder: decimal digits only, 1 to 2^32 - 1.
std::optional<std::uint32_t> procPid(std::string_view name);

// The first argument of a command line read (its arguments each end with a zero):
// nothing when it is empty, or when the read was cut before the argument ended.
std::optional<std::string> firstArgument(const HostFileRead& commandLine);

// Every host process with a command line. Nothing when /proc cannot be listed (real
// Windows, a Wine without its Z: drive). A process that ends or cannot be read while the
// list is made, and one without a command line (a kernel thread), is left out.
std::optional<std::vector<HostProcess>> hostProcesses(SystemApi& system);

// One variable of an environment as read. A name may be set twice: the first one counts,
// as getenv finds it.
struct EnvironmentValue {
    enum class State {
        Set,     // `value` is its value
        NotSet,  // the whole environment was read, and the name is not in it
        Unknown  // the read was cut before the name was found: it may be set further on
    };
    State state = State::NotSet;
    std::string value;

    bool operator==(const EnvironmentValue&) const = default;
};
EnvironmentValue environmentValue(const HostFileRead& environment, std::string_view name);

// A process's environment, read up to the kernel's limit; nothing when it cannot be read
// (the process has ended, or it is another user's).
std::optional<HostFileRead> hostProcessEnvironment(SystemApi& system, std::uint32_t pid);

// The inode an fdinfo entry names (its "ino:" line), or nothing.
std::optional<std::uint64_t> fdinfoInode(std::string_view fdinfo);

// Which of `inodes` are sockets among a host process's open descriptors: a descriptor's
// inode is its fdinfo entry's, and a descriptor whose link leads to a file or folder is
// no socket (a socket's link leads nowhere that opens). Nothing when its descriptors
// cannot be listed. Only descriptors whose inode is among `inodes` are looked at further,
// and the look ends once every one of `inodes` is found; with `inodes` empty no
// descriptor is read at all.
std::optional<std::vector<std::uint64_t>> hostProcessSockets(
    SystemApi& system, std::uint32_t pid, const std::vector<std::uint64_t>& inodes);
