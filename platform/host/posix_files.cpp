#include "platform/host/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

std::optional<std::string> readWholeFileAt(int directory, const char* path) {
    return readFileHeadAt(directory, path, std::string().max_size());
}

std::optional<std::string> readFileHeadAt(int directory, const char* path, std::size_t maxBytes) {
    // Non-blocking so that opening a pipe cannot wait for a writer.
    const int fd = ::openat(directory, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> contents;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string bytes;
        char chunk[4096];
        for (;;) {
            const std::size_t room = std::min(sizeof chunk, maxBytes - bytes.size());
            const ssize_t got = room == 0 ? 0 : ::read(fd, chunk, room);
            if (got > 0) {
                bytes.append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0) {
                contents = std::move(bytes);
                break;
            } else if (errno != EINTR) {
                break;
            }
        }
    }
    ::close(fd);
    return contents;
}

std::optional<std::string> readBoundedFileAt(int directory, const char* path,
                                             std::size_t maxBytes) {
    std::optional<std::string> contents = readFileHeadAt(directory, path, maxBytes + 1);
    if (contents && contents->size() > maxBytes) return std::nullopt;
    return contents;
}

std::optional<std::string> readLinkAt(int directory, const char* path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t got = ::readlinkat(directory, path, target.data(), target.size());
        if (got < 0) return std::nullopt;
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return target;
        }
        // It may have been cut: try again with room to spare.
        target.resize(target.size() * 2);
    }
}
