// The hostile peer's command line: which game's objects it makes and how its block is
// made unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HostileOptions {
    enum class Cut { Never, AtStart, OnRequest, OnCommand };

    std::string game = "Docking Station";
    std::uint32_t size = 64 * 1024;  // the mapping, header included

    // A block backed by this file (a Windows path), cut to 0 bytes from the Linux side
    // at start (before "ready"), when the first request comes (before the answer), or
    // when standard input says "cut".
    std::optional<std::string> file;
    Cut cut = Cut::Never;

    // A block whose pages are only reserved (SEC_RESERVE); the first `commit` bytes
    // (rounded up to whole pages) are committed and hold the header when it fits.
    bool reserveOnly = false;
    std::uint32_t commit = 0;
};

// Nothing, with `error` set, when the arguments cannot be understood.
std::optional<HostileOptions> parseHostileOptions(const std::vector<std::string>& arguments,
                                                  std::string& error);

extern const char* const kHostileUsage;
