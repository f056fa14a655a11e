// Reads an open file under the rule of platform/file_read_limit.h, for every Windows
// file read of the seam (narrow and wide paths alike).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The bytes of `file` (opened for reading) when it is a regular file on disk of at most
// kMaxFileReadBytes; nothing otherwise, or when a read fails. Never reads more than one
// byte past the limit, so a file that grows while it is read is refused too. The handle
// stays open: the caller closes it.
std::optional<std::string> readBoundedFile(HANDLE file);
