// Win32System beyond the session: the host that Wine runs on, reached through Wine's Z:
// drive (the host's root). Wine is told by ntdll's wine_get_version, looked up at run
// time so the same program runs on real Windows, where none of this is tried.
#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/utf_text.h"
#include "platform/win32/win32_system.h"

namespace {

std::wstring widened(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string narrowed(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

// The Z: form of an absolute host path, or empty when the path is not absolute or not
// UTF-8. Wine reads a Windows name back into host bytes as UTF-8, and a host name that is
// no UTF-8 is known to Windows only with U+FFFD in place of its stray bytes, so that
// /x/caf\xE9 and /x/caf\xE8 would both open whichever of the two Wine meets first: such a
// path is not reached at all rather than reached as another.
std::wstring throughZ(const std::string& hostPath) {
    if (hostPath.empty() || hostPath.front() != '/' || !isWellFormedUtf8(hostPath)) return {};
    std::wstring path = L"Z:" + widened(hostPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// The names in a host directory (without "." and ".."), or nothing when it cannot be
// listed.
std::optional<std::vector<std::string>> directoryNames(const std::wstring& directory) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<std::string> names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrowed(name));
    } while (FindNextFileW(search, &found) != FALSE);
    FindClose(search);
    return names;
}

// The first `maxBytes` bytes of a regular file read through Wine, and whether it holds
// more. The file is opened first and asked what it is after: Wine opens a FIFO without
// waiting for a writer, and a folder does not open without backup semantics, so nothing
// here can block; only a disk file (the files of /proc are) is read. A scan of the host's
// processes reads one command line per process this way, so it costs as few calls as can
// be: one open, one query, the reads, one close.
std::optional<HostFileRead> readHead(const std::wstring& path, std::size_t maxBytes) {
    if (path.empty()) return std::nullopt;
    maxBytes = std::min(maxBytes, std::string().max_size() - 1);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<HostFileRead> contents;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        std::string bytes;
        char chunk[16 * 1024];
        for (;;) {
            // One byte past the bound tells whether there is more.
            const std::size_t wanted = maxBytes - std::min(maxBytes, bytes.size()) + 1;
            const DWORD room = static_cast<DWORD>(std::min(sizeof chunk, wanted));
            DWORD got = 0;
            if (ReadFile(file, chunk, room, &got, nullptr) == FALSE) break;
            bytes.append(chunk, got);
            if (got == 0 || bytes.size() > maxBytes) {
                const bool cut = bytes.size() > maxBytes;
                if (cut) bytes.resize(maxBytes);
                contents = HostFileRead{std::move(bytes), cut};
                break;
            }
        }
    }
    CloseHandle(file);
    return contents;
}

}  // namespace

// Wine's ntdll exports wine_get_version; the ntdll of real Windows does not.
std::optional<std::string> Win32System::wineVersion() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr) return std::nullopt;
    const FARPROC found = GetProcAddress(ntdll, "wine_get_version");
    if (found == nullptr) return std::nullopt;
    using WineGetVersion = const char*(__cdecl*)();
    // Through the generic function type, which converts to any other without a warning.
    const auto getVersion = reinterpret_cast<WineGetVersion>(reinterpret_cast<void (*)()>(found));
    const char* version = getVersion();
    if (version == nullptr) return std::nullopt;
    return std::string(version);
}

namespace {

std::optional<std::string> unixFileName(const std::wstring& windowsPath);

// The prefix's own bytes. WINECONFIGDIR holds it as UTF-16, in which a name that is no
// UTF-8 has lost its stray bytes; Wine keeps the bytes, and gives them in the host path
// of drive C:, which it makes as the prefix followed by /dosdevices/c: (measured with
// Wine 8: "/x/caf\xE9/dosdevices/c:/" for the prefix /x/caf\xE9).
std::optional<std::string> prefixBytes() {
    const std::optional<std::string> drive = unixFileName(L"C:\\");
    constexpr std::string_view kDrive = "/dosdevices/c:/";
    if (!drive || !drive->ends_with(kDrive) || drive->size() == kDrive.size()) return std::nullopt;
    return drive->substr(0, drive->size() - kDrive.size());
}

}  // namespace

// WINECONFIGDIR names the prefix as Wine reaches it: "\??\Z:\home\p\.wine" (measured
// with Wine 8), or a host path. Only a host path, or one on Z:, says where it is; its
// bytes come from drive C:'s host path where Wine gives one.
std::optional<std::string> Win32System::ownWinePrefix() {
    if (!wineVersion()) return std::nullopt;
    std::wstring value(32768, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"WINECONFIGDIR", value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 || length >= value.size()) return std::nullopt;
    value.resize(length);
    if (value.starts_with(L"\\??\\")) value.erase(0, 4);
    const bool hostPathForm = value.starts_with(L"/");
    if (!hostPathForm && (value.size() < 3 || (value[0] != L'Z' && value[0] != L'z') ||
                          value[1] != L':' || value[2] != L'\\')) {
        return std::nullopt;
    }
    if (std::optional<std::string> bytes = prefixBytes()) return bytes;
    if (hostPathForm) return narrowed(value);
    std::string hostPath = narrowed(value.substr(2));
    std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
    return hostPath;
}

namespace {

// A host path opened through Z: for what the handle tells, not for its bytes: no access
// asked, every sharing mode, a folder as well as a file, and every link on the way
// followed. Closed when it goes.
class OpenedHostPath {
public:
    explicit OpenedHostPath(const std::wstring& path)
        : handle_(path.empty()
                      ? INVALID_HANDLE_VALUE
                      : CreateFileW(path.c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    ~OpenedHostPath() {
        if (opened()) CloseHandle(handle_);
    }
    OpenedHostPath(const OpenedHostPath&) = delete;
    OpenedHostPath& operator=(const OpenedHostPath&) = delete;

    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

// Wine gives a host file's device as the volume serial number and its inode as the
// file id. Only files and folders (disk objects) have one: a socket's link in /proc/PID/fd
// does not open, and a pipe or a device is not a disk object.
// Wine's Z: drive gives Windows no Unix owner or mode: a file there has a security
// descriptor that Wine makes up, whoever owns it.
std::optional<HostFileOwner> Win32System::hostFileOwner(const std::string&) {
    return std::nullopt;
}

std::optional<HostFileId> Win32System::hostFileId(const std::string& hostPath) {
    if (!wineVersion()) return std::nullopt;
    const OpenedHostPath file(throughZ(hostPath));
    if (!file.opened()) return std::nullopt;
    FILE_ID_INFO info{};
    const bool known =
        GetFileType(file.handle()) == FILE_TYPE_DISK &&
        GetFileInformationByHandleEx(file.handle(), FileIdInfo, &info, sizeof info) != FALSE;
    if (!known) return std::nullopt;
    HostFileId id;
    id.device = info.VolumeSerialNumber;
    std::copy_n(info.FileId.Identifier, sizeof id.inode, reinterpret_cast<BYTE*>(&id.inode));
    return id;
}

std::optional<HostFileRead> Win32System::hostReadFile(const std::string& hostPath,
                                                      std::size_t maxBytes) {
    if (!wineVersion()) return std::nullopt;
    return readHead(throughZ(hostPath), maxBytes);
}

std::optional<std::vector<std::string>> Win32System::hostListFolder(const std::string& hostPath) {
    if (!wineVersion()) return std::nullopt;
    const std::wstring path = throughZ(hostPath);
    if (path.empty()) return std::nullopt;
    // A trailing separator would double in the search pattern.
    return directoryNames(path.back() == L'\\' ? path.substr(0, path.size() - 1) : path);
}

namespace {

// kernel32's wine_get_unix_file_name: the host path of a Windows path, in a buffer of the
// process heap. Nothing when this is not Wine or the path has no host form.
std::optional<std::string> unixFileName(const std::wstring& windowsPath) {
    const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    if (kernel32 == nullptr) return std::nullopt;
    const FARPROC found = GetProcAddress(kernel32, "wine_get_unix_file_name");
    if (found == nullptr) return std::nullopt;
    using GetUnixFileName = char*(__cdecl*)(const wchar_t*);
    const auto getUnixFileName =
        reinterpret_cast<GetUnixFileName>(reinterpret_cast<void (*)()>(found));
    char* unixName = getUnixFileName(windowsPath.c_str());
    if (unixName == nullptr) return std::nullopt;
    std::string hostPath(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    if (!hostPath.starts_with('/')) return std::nullopt;
    return hostPath;
}

}  // namespace

// Opening the path follows every link on its way; the wineserver names the file it
// reached by its resolved host path, which GetFinalPathNameByHandleW gives back as a
// Windows path ("\\?\Z:\usr\lib\wine\wine64-preloader", measured with Wine 8).
std::optional<std::string> Win32System::hostLinkTarget(const std::string& hostPath) {
    if (!wineVersion()) return std::nullopt;
    std::wstring target(32768, L'\0');
    DWORD length = 0;
    {
        const OpenedHostPath file(throughZ(hostPath));
        if (!file.opened()) return std::nullopt;
        length = GetFinalPathNameByHandleW(file.handle(), target.data(),
                                           static_cast<DWORD>(target.size()), 0);
    }
    if (length == 0 || length >= target.size()) return std::nullopt;
    target.resize(length);
    if (target.starts_with(L"\\\\?\\")) target.erase(0, 4);
    return unixFileName(target);
}

std::optional<std::string> Win32System::ownProgramHostPath() {
    if (!wineVersion()) return std::nullopt;
    std::wstring module(32768, L'\0');
    const DWORD length =
        GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length == 0 || length >= module.size()) return std::nullopt;
    module.resize(length);
    return unixFileName(module);
}
