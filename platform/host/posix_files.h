// Small POSIX reads for the host system: a whole regular file, a symbolic link's
// target. Both take a directory descriptor (AT_FDCWD for the working directory) so a
// process's files can be read through its open /proc/PID directory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The bytes of a regular file, read to its end (files in /proc included, which report
// no size). Nothing when it cannot be opened or is not a regular file: a directory, a
// device or a pipe, which could block forever, is never read.
std::optional<std::string> readWholeFileAt(int directory, const char* path);

// The first `maxBytes` bytes of a regular file (all of it when it is shorter), under
// the same rules as readWholeFileAt.
std::optional<std::string> readFileHeadAt(int directory, const char* path, std::size_t maxBytes);

// The whole of a regular file when it holds at most `maxBytes`; nothing when it holds
// more (no more than one byte past the limit is read) or under the rules of readWholeFileAt.
std::optional<std::string> readBoundedFileAt(int directory, const char* path, std::size_t maxBytes);

// The target of a symbolic link, however long. Nothing when it cannot be read.
std::optional<std::string> readLinkAt(int directory, const char* path);
