// The host system's file reads, bounded as every file read is, and the writes that replace
// a file whole, their failures told in the Windows status that names the same cause.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/file_read_limit.h"
#include "platform/host/host_system.h"
#include "platform/host/posix_files.h"
#include "platform/utf_text.h"

// Windows paths reach this as the checks build them (a directory, a backslash, a file
// name), so a backslash is read as the separator it is there.
std::optional<std::string> HostSystem::readFile(const std::string& path) {
    std::string hostPath = path;
    std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
    return readBoundedFileAt(AT_FDCWD, hostPath.c_str(), kMaxFileReadBytes);
}

// Host paths are UTF-8: the wide form names the same file as its UTF-8 bytes.
std::optional<std::string> HostSystem::readFileWide(const std::u16string& path) {
    return readFile(utf16ToUtf8(path));
}

namespace {

// The Windows status that names the cause an errno names, for the causes a file write meets.
std::uint32_t windowsStatus(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return 3;  // ERROR_PATH_NOT_FOUND
        case EACCES:
        case EPERM:
        case EISDIR: return 5;   // ERROR_ACCESS_DENIED
        case EROFS: return 19;   // ERROR_WRITE_PROTECT
        case EEXIST: return 80;  // ERROR_FILE_EXISTS
        case ENOSPC:
        case EDQUOT: return 112;        // ERROR_DISK_FULL
        case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
        case EXDEV: return 17;          // ERROR_NOT_SAME_DEVICE
        default: return 31;             // ERROR_GEN_FAILURE
    }
}

}  // namespace

// Host paths are UTF-8 and taken as they are: a backslash is a character of a name here.
std::uint32_t HostSystem::writeNewFile(const std::u16string& path, std::string_view bytes) {
    const std::string hostPath = utf16ToUtf8(path);
    const int fd =
        ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return windowsStatus(errno);
    std::uint32_t status = 0;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            status = windowsStatus(errno);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 && status == 0) status = windowsStatus(errno);
    return status;
}

std::uint32_t HostSystem::moveFileReplacing(const std::u16string& from, const std::u16string& to) {
    if (std::rename(utf16ToUtf8(from).c_str(), utf16ToUtf8(to).c_str()) == 0) return 0;
    return windowsStatus(errno);
}

std::uint32_t HostSystem::deleteFile(const std::u16string& path) {
    if (::unlink(utf16ToUtf8(path).c_str()) == 0) return 0;
    return windowsStatus(errno);
}
