// The UTF-16 forms of the image-path query and of the file read, for folders that the
// ANSI code page cannot spell. The read follows the one rule of every file read.
#include <windows.h>

#include <algorithm>

#include "platform/win32/bounded_file_read.h"
#include "platform/win32/win32_system.h"

bool Win32System::queryFullProcessImageNameWide(Handle process, std::uint32_t flags,
                                                std::span<char16_t> buffer, std::uint32_t& size) {
    // The size passed in is the caller's; it never claims more than the buffer holds.
    DWORD sizeInOut = std::min<std::size_t>(size, buffer.size());
    if (QueryFullProcessImageNameW(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(process)),
                                   flags, reinterpret_cast<wchar_t*>(buffer.data()),
                                   &sizeInOut) == FALSE) {
        return false;
    }
    size = sizeInOut;
    return true;
}

std::optional<std::string> Win32System::readFileWide(const std::u16string& path) {
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> content = readBoundedFile(file);
    CloseHandle(file);
    return content;
}
