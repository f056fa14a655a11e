// Files that only the host system can make, for the tests that show how the Windows
// build meets them under Wine: symbolic links and FIFOs, made by host programs that
// Wine starts like any other. Only meaningful under Wine.
#pragma once

#include <optional>
#include <string>

// The host path of a Windows path (wine_get_unix_file_name), or nothing.
std::optional<std::string> unixPathOf(const std::string& windowsPath);

// Makes `windowsPath` a symbolic link to the host path `target`; true when the link is there.
bool makeUnixLink(const std::string& target, const std::string& windowsPath);

// Makes `windowsPath` a FIFO; true when it is there.
bool makeUnixFifo(const std::string& windowsPath);
