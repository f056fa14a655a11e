// The file reads, by an ANSI path and by a UTF-16 one, each following the one rule of every
// file read; and the writes that replace a file whole.
#include <windows.h>

#include <algorithm>

#include "platform/win32/bounded_file_read.h"
#include "platform/win32/win32_system.h"

std::optional<std::string> Win32System::readFile(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> content = readBoundedFile(file);
    CloseHandle(file);
    return content;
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

std::uint32_t Win32System::writeNewFile(const std::u16string& path, std::string_view bytes) {
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE,
                                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    std::uint32_t status = 0;
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == FALSE) {
            status = GetLastError();
            break;
        }
        bytes.remove_prefix(written);
    }
    if (CloseHandle(file) == FALSE && status == 0) status = GetLastError();
    return status;
}

std::uint32_t Win32System::moveFileReplacing(const std::u16string& from, const std::u16string& to) {
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.c_str()),
                    reinterpret_cast<const wchar_t*>(to.c_str()),
                    MOVEFILE_REPLACE_EXISTING) != FALSE) {
        return 0;
    }
    return GetLastError();
}

std::uint32_t Win32System::deleteFile(const std::u16string& path) {
    if (DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str())) != FALSE) return 0;
    return GetLastError();
}
