// The one rule for reading a file through the seam: only a regular file, and at most
// kMaxFileReadBytes of it. machine.cfg is about a kilobyte; anything larger, or a device,
// a pipe or a directory, reads as a file that cannot be read, so no read is unbounded
// and none can wait for a writer. Every system's file read follows it.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kMaxFileReadBytes = std::size_t{1} << 20;  // 1 MiB

// Whether a regular file of `size` bytes may be read.
constexpr bool fileSizeReadable(std::uint64_t size) {
    return size <= kMaxFileReadBytes;
}
