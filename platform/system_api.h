// The one seam between Quenlark and the operating system. Every check reaches
// Windows only through this interface; each operation mirrors one Windows call and
// reports the way that call does (status codes, null handles, wait codes), so the
// logic above it reads like the Windows program it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_codes.h"

// A kernel object handle (process, mutex, event, file mapping). Null means none.
enum class Handle : std::uintptr_t { Null = 0 };

// An open registry key below HKEY_CURRENT_USER. Null means none.
enum class RegKey : std::uintptr_t { Null = 0 };

// One entry of a process snapshot, as Process32FirstW / Process32NextW deliver it.
struct ProcessEntry {
    std::u16string exeName;  // szExeFile: file name only, UTF-16, without its terminating zero
    std::uint32_t pid = 0;   // th32ProcessID
};

// A mapped view of a file mapping: its address and how many bytes it really spans.
struct MappedView {
    std::byte* address = nullptr;
    std::size_t size = 0;

    explicit operator bool() const { return address != nullptr; }
};

// The first bytes of a host file, and whether the file holds more than those.
struct HostFileRead {
    std::string bytes;
    bool cut = false;  // the file holds more than the bound: `bytes` is not all of it

    bool operator==(const HostFileRead&) const = default;
};

// Which file or directory a host path is: two paths name the same one when both parts
// are equal (a symbolic link and its target, two spellings of one directory).
struct HostFileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const HostFileId&) const = default;
};

// Who owns a host file and who may do what with it, as stat tells them.
struct HostFileOwner {
    std::uint32_t uid = 0;
    std::uint32_t mode = 0;  // the permission bits (st_mode & 07777)

    bool operator==(const HostFileOwner&) const = default;
};

// Where a TCP exchange connects: the loopback address of one family, and a port.
enum class LoopbackAddress {
    Ipv4,  // 127.0.0.1
    Ipv6   // [::1]
};
struct TcpTarget {
    LoopbackAddress address = LoopbackAddress::Ipv4;
    std::uint16_t port = 0;

    auto operator<=>(const TcpTarget&) const = default;
};

// How one TCP exchange ended.
enum class TcpOutcome {
    Closed,       // the peer closed the connection after the request: `reply` is all it sent
    Refused,      // nothing accepts connections on that port
    Unreachable,  // the address cannot be reached from here (IPv6 is off); nothing was sent
    NotStarted,   // the time ran out before the exchange could start (others filled the slots)
    TimedOut,     // the time ran out before the peer closed (`reply` holds what came)
    TooLong,      // the peer sent more than the bound (`reply` holds the bound's worth)
    Failed        // the exchange could not be made (no sockets, a send that failed)
};
struct TcpExchange {
    TcpOutcome outcome = TcpOutcome::Failed;
    std::string reply;

    bool operator==(const TcpExchange&) const = default;
};

// How many TCP exchanges are open at once: Winsock's select takes at most 64 sockets a
// set in the MinGW build (FD_SETSIZE), and drops the rest without a word.
inline constexpr std::size_t kTcpExchangesAtOnce = 64;

class SystemApi {
public:
    virtual ~SystemApi() = default;

    // Registry, HKEY_CURRENT_USER only. Each returns the Windows status (0 = success).
    // RegOpenKeyExA(HKCU, subKey, options, access, &key)
    virtual std::int32_t regOpenKey(const std::string& subKey, std::uint32_t options,
                                    std::uint32_t access, RegKey& key) = 0;
    // RegQueryValueExA(key, valueName, nullptr, type, data, dataSize). `type` may be null.
    // `dataSize` holds the buffer's capacity on entry and the byte count on return.
    virtual std::int32_t regQueryValue(RegKey key, const std::string& valueName,
                                       std::uint32_t* type, std::uint8_t* data,
                                       std::uint32_t* dataSize) = 0;
    // RegCreateKeyExA(HKCU, subKey, 0, nullptr, options, access, nullptr, &key, nullptr):
    // creates every missing key along the path.
    virtual std::int32_t regCreateKey(const std::string& subKey, std::uint32_t options,
                                      std::uint32_t access, RegKey& key) = 0;
    // RegSetValueExA(key, valueName, 0, type, data, dataSize)
    virtual std::int32_t regSetValue(RegKey key, const std::string& valueName, std::uint32_t type,
                                     const std::uint8_t* data, std::uint32_t dataSize) = 0;
    // RegCloseKey(key)
    virtual std::int32_t regCloseKey(RegKey key) = 0;

    // Processes.
    // CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0) walked with Process32FirstW /
    // Process32NextW and closed again: the entries in snapshot order, or nothing when
    // the snapshot cannot be taken.
    virtual std::optional<std::vector<ProcessEntry>> snapshotProcesses() = 0;
    // OpenProcess(access, inherit, pid)
    virtual Handle openProcess(std::uint32_t access, bool inheritHandle, std::uint32_t pid) = 0;
    // QueryFullProcessImageNameA(process, flags, buffer, &size). `size` holds the
    // buffer's capacity on entry and the path's length (without its zero) on success.
    virtual bool queryFullProcessImageName(Handle process, std::uint32_t flags,
                                           std::span<char> buffer, std::uint32_t& size) = 0;
    // QueryFullProcessImageNameW(process, flags, buffer, &size): the same path in UTF-16,
    // which names a folder outside the ANSI code page (the ANSI form shows it as '?').
    // `size` counts UTF-16 units, as for the ANSI form bytes.
    virtual bool queryFullProcessImageNameWide(Handle process, std::uint32_t flags,
                                               std::span<char16_t> buffer, std::uint32_t& size) = 0;
    // CloseHandle(handle)
    virtual bool closeHandle(Handle handle) = 0;

    // Named kernel objects: opened, never created.
    virtual Handle openMutex(std::uint32_t access, bool inheritHandle, const std::string& name) = 0;
    virtual Handle openEvent(std::uint32_t access, bool inheritHandle, const std::string& name) = 0;
    virtual Handle openFileMapping(std::uint32_t access, bool inheritHandle,
                                   const std::string& name) = 0;
    // MapViewOfFile(mapping, access, offsetHigh, offsetLow, bytes); bytes 0 maps the whole
    // object. The view's size counts only the committed, readable pages from its start
    // (VirtualQuery on Windows); it may be 0 for a mapping whose pages are only reserved.
    // Pages are whole: the view may reach past the object's end (30 bytes give 4096).
    virtual MappedView mapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                                     std::uint32_t offsetLow, std::size_t bytes) = 0;
    // UnmapViewOfFile(address)
    virtual bool unmapViewOfFile(const std::byte* address) = 0;
    // GetLastError(): the status a failed open (OpenMutexA, OpenEventA, OpenFileMappingA,
    // OpenProcess) left behind, so that ERROR_ACCESS_DENIED (the object or process is
    // there but refuses these rights) is told apart from ERROR_FILE_NOT_FOUND (no such
    // object). Ask right after the call that failed; after a success it means nothing.
    // A failed QueryFullProcessImageNameA leaves ERROR_INSUFFICIENT_BUFFER when the path
    // and its zero do not fit.
    virtual std::uint32_t lastError() = 0;
    // Copies out of and into a mapped view without ever faulting: on Windows a copy in
    // this process whose access faults are caught, never a call that names this process
    // by pid (under Wine the server may not know us by it). False when some byte of the range
    // cannot be read (or written), as in a view whose backing file another process has cut short;
    // the destination's bytes are then unspecified.
    virtual bool copyFromView(const std::byte* source, std::span<std::byte> destination) = 0;
    virtual bool copyToView(std::byte* destination, std::span<const std::byte> source) = 0;

    // Waits and signals. The waits return the Windows wait codes (win::kWait*).
    virtual std::uint32_t waitForSingleObject(Handle handle, std::uint32_t timeoutMs) = 0;
    virtual std::uint32_t waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                                 std::uint32_t timeoutMs) = 0;
    virtual bool releaseMutex(Handle mutex) = 0;
    virtual bool setEvent(Handle event) = 0;
    virtual bool resetEvent(Handle event) = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
    // A clock in milliseconds that only moves forward (GetTickCount64), for bounding how
    // long work takes: only the difference of two readings means anything.
    virtual std::uint64_t nowMs() = 0;

    // Text: WideCharToMultiByte(CP_UTF8, 0, text, -1, ...), measured first and then
    // converted. Nothing when the measuring call fails. The result has no trailing zero.
    virtual std::optional<std::string> wideToUtf8(const std::u16string& text) = 0;
    // MultiByteToWideChar(CP_ACP, 0, text, size, ...), measured first and then converted:
    // the bytes read in the ANSI code page, each one counted, so a NUL becomes U+0000.
    // An empty text gives an empty one; nothing when the measuring call fails.
    virtual std::optional<std::u16string> ansiToWide(const std::string& text) = 0;
    // The same with MB_ERR_INVALID_CHARS: nothing when some bytes are not a character of
    // the code page (a lead byte without its trail, a byte the code page leaves undefined),
    // since those would not read back as the same bytes. A NUL is a character here too.
    virtual std::optional<std::u16string> ansiToWideStrict(const std::string& text) = 0;

    // Files: the whole file's bytes, unconverted, or nothing when it cannot be opened.
    virtual std::optional<std::string> readFile(const std::string& path) = 0;
    // The same read by a UTF-16 path (CreateFileW), under the same rules.
    virtual std::optional<std::string> readFileWide(const std::u16string& path) = 0;
    // Writing a file whole, so that no reader sees half of it: the bytes go into a new file
    // (CreateFileW with CREATE_NEW, WriteFile, CloseHandle), which then takes the place of
    // the one it replaces (MoveFileExW with MOVEFILE_REPLACE_EXISTING); a new file left
    // over is removed (DeleteFileW). Each returns the Windows status: 0 when it was done,
    // ERROR_FILE_EXISTS (80) when a new file's name is taken. A write that fails part way
    // leaves the new file as far as it got.
    virtual std::uint32_t writeNewFile(const std::u16string& path, std::string_view bytes) = 0;
    virtual std::uint32_t moveFileReplacing(const std::u16string& from,
                                            const std::u16string& to) = 0;
    virtual std::uint32_t deleteFile(const std::u16string& path) = 0;

    // Beyond this session: the host that Wine runs on.
    // Wine's version as ntdll's wine_get_version gives it, or nothing when this is not
    // Wine (real Windows, or a native build).
    virtual std::optional<std::string> wineVersion() = 0;
    // The Wine prefix this process runs in, as a host path (from WINECONFIGDIR in the
    // Windows environment). Nothing outside Wine.
    virtual std::optional<std::string> ownWinePrefix() = 0;
    // The identity of a host file or directory (an absolute host path, links followed),
    // or nothing when it cannot be reached or is something else (a socket, a pipe, a
    // device): a descriptor's link in /proc/PID/fd that has one leads to a file.
    virtual std::optional<HostFileId> hostFileId(const std::string& hostPath) = 0;
    // The owner and permission bits of a host file or folder (an absolute host path, links
    // followed). Nothing when they cannot be told: Wine's Z: drive shows Windows neither a
    // Unix owner nor a mode, and real Windows has no host.
    virtual std::optional<HostFileOwner> hostFileOwner(const std::string& hostPath) = 0;
    // The first `maxBytes` bytes of a host file (an absolute host path), and whether it
    // holds more; nothing when it cannot be read or is not a regular file (a folder, a
    // pipe, a device is never read). The files of /proc count as regular files.
    virtual std::optional<HostFileRead> hostReadFile(const std::string& hostPath,
                                                     std::size_t maxBytes) = 0;
    // The names in a host folder (an absolute host path), without "." and "..", in no
    // given order; nothing when it cannot be listed.
    virtual std::optional<std::vector<std::string>> hostListFolder(const std::string& hostPath) = 0;
    // Where a host path leads once every symbolic link on its way is followed, as an
    // absolute host path (realpath): the target of /proc/PID/exe is the program that a
    // process runs. Nothing when the path cannot be reached. Under Wine the path is
    // resolved by the wineserver, so /proc/self names the server, not this process.
    virtual std::optional<std::string> hostLinkTarget(const std::string& hostPath) = 0;
    // This program's own file as an absolute host path: under Wine its module path through
    // kernel32's wine_get_unix_file_name, natively /proc/self/exe. Nothing on real Windows.
    virtual std::optional<std::string> ownProgramHostPath() = 0;
    // Exchanges with several targets at once. Each connects to its target's address and
    // port (that address only), sends `request`, then reads until the peer closes, keeping
    // at most `maxReply` bytes. They run side by side on this one thread and all end by one
    // deadline, `timeoutMs` after the call. At most kTcpExchangesAtOnce are open at a time;
    // the next starts as one ends, and one that cannot start before the deadline is
    // NotStarted. The answers come in the targets' order.
    virtual std::vector<TcpExchange> tcpExchanges(std::span<const TcpTarget> targets,
                                                  const std::string& request, std::size_t maxReply,
                                                  std::uint32_t timeoutMs) = 0;
};

// The operating system this build runs on: Win32System on Windows, HostSystem elsewhere.
// One instance for the life of the process.
SystemApi& defaultSystem();
