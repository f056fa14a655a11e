// The host system beyond the session: the real host, natively. A native build is not
// Wine and runs in no prefix; host files and folders are the real ones.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/host_system.h"
#include "platform/host/posix_files.h"

std::optional<std::string> HostSystem::wineVersion() {
    return std::nullopt;
}

std::optional<std::string> HostSystem::ownWinePrefix() {
    return std::nullopt;
}

// Only files and folders have an identity here: a socket's link in /proc/PID/fd leads
// to no file, as through Wine, where it cannot be opened.
std::optional<HostFileId> HostSystem::hostFileId(const std::string& hostPath) {
    if (!hostPath.starts_with('/')) return std::nullopt;
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0) return std::nullopt;
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return std::nullopt;
    return HostFileId{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<HostFileOwner> HostSystem::hostFileOwner(const std::string& hostPath) {
    if (!hostPath.starts_with('/')) return std::nullopt;
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0) return std::nullopt;
    return HostFileOwner{static_cast<std::uint32_t>(status.st_uid),
                         static_cast<std::uint32_t>(status.st_mode) & 07777u};
}

std::optional<HostFileRead> HostSystem::hostReadFile(const std::string& hostPath,
                                                     std::size_t maxBytes) {
    if (!hostPath.starts_with('/')) return std::nullopt;
    // One byte past the bound tells whether there is more.
    const std::size_t asked = maxBytes == std::string().max_size() ? maxBytes : maxBytes + 1;
    std::optional<std::string> bytes = readFileHeadAt(AT_FDCWD, hostPath.c_str(), asked);
    if (!bytes) return std::nullopt;
    HostFileRead read{std::move(*bytes), false};
    if (read.bytes.size() > maxBytes) {
        read.bytes.resize(maxBytes);
        read.cut = true;
    }
    return read;
}

std::optional<std::vector<std::string>> HostSystem::hostListFolder(const std::string& hostPath) {
    if (!hostPath.starts_with('/')) return std::nullopt;
    DIR* folder = ::opendir(hostPath.c_str());
    if (folder == nullptr) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

std::optional<std::string> HostSystem::hostLinkTarget(const std::string& hostPath) {
    if (!hostPath.starts_with('/')) return std::nullopt;
    char* resolved = ::realpath(hostPath.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

std::optional<std::string> HostSystem::ownProgramHostPath() {
    return readLinkAt(AT_FDCWD, "/proc/self/exe");
}
