// Files that only the host system can make, for the tests that show how the Windows
// build meets them under Wine: symbolic links and FIFOs, made by host programs that
// Wine starts like any other. Only meaningful under Wine.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

// Starts a host program with its arguments (each quoted). Wine gives no handle that
// waits for a host program, nor its exit code, so callers wait for what it makes.
void startHostProgram(const std::string& program, std::initializer_list<std::string> args);

// The host path of a Windows path (wine_get_unix_file_name), or nothing.
std::optional<std::string> unixPathOf(const std::string& windowsPath);

// Makes `windowsPath` a symbolic link to the host path `target`; true when the link is there.
bool makeUnixLink(const std::string& target, const std::string& windowsPath);

// Makes `windowsPath` a FIFO; true when it is there.
bool makeUnixFifo(const std::string& windowsPath);

// Removes what the two above made (DeleteFileA cannot remove a link to a device or a
// FIFO under Wine); true when it is gone.
bool removeUnixFile(const std::string& windowsPath);

// Removes a file made above when it goes, so that no later test meets it.
class UnixFileGuard {
public:
    explicit UnixFileGuard(std::string windowsPath) : path_(std::move(windowsPath)) {}
    ~UnixFileGuard() { removeUnixFile(path_); }
    UnixFileGuard(const UnixFileGuard&) = delete;
    UnixFileGuard& operator=(const UnixFileGuard&) = delete;

private:
    std::string path_;
};
