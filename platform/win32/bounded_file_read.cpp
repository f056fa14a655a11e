#include "platform/win32/bounded_file_read.h"

#include <algorithm>

#include "platform/file_read_limit.h"

std::optional<std::string> readBoundedFile(HANDLE file) {
    // A character device (Z:\dev\zero under Wine) or a pipe is no file to read.
    if (GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information) == FALSE ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) == FALSE || size.QuadPart < 0 ||
        !fileSizeReadable(static_cast<std::uint64_t>(size.QuadPart))) {
        return std::nullopt;
    }

    // Whatever the size said, the reads stop one byte past the limit.
    std::string content;
    char chunk[4096];
    for (;;) {
        const std::size_t room = kMaxFileReadBytes + 1 - content.size();
        DWORD got = 0;
        if (ReadFile(file, chunk, static_cast<DWORD>(std::min(room, sizeof chunk)), &got,
                     nullptr) == FALSE) {
            return std::nullopt;
        }
        if (got == 0) return content;
        content.append(chunk, got);
        if (content.size() > kMaxFileReadBytes) return std::nullopt;
    }
}
