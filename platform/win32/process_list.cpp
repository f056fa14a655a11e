// The process list from NtQuerySystemInformation, and from Toolhelp as the fallback.
#include "platform/win32/process_list.h"

#include <windows.h>
// winternl.h and tlhelp32.h need the declarations of windows.h first.
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr long kStatusInfoLengthMismatch = static_cast<long>(0xC0000004);
constexpr int kSystemProcessInformation = 5;

// The first guess covers a few hundred processes with their threads; the list may grow
// between two calls, so each retry asks for what was missing and a margin beside it.
constexpr unsigned long kFirstBufferBytes = 256 * 1024;
constexpr unsigned long kMarginBytes = 64 * 1024;
constexpr unsigned long kMostBufferBytes = 256 * 1024 * 1024;
constexpr int kMostAttempts = 8;

// What szExeFile holds besides its terminating zero.
constexpr std::size_t kMostNameUnits = std::size(PROCESSENTRY32W{}.szExeFile) - 1;

// The part of a record that is read: up to and with the process id.
constexpr std::size_t kRecordBytesRead =
    offsetof(SYSTEM_PROCESS_INFORMATION, UniqueProcessId) + sizeof(HANDLE);

// The name of one record as Toolhelp's szExeFile would hold it; `name` points at its
// `bytes` bytes, which need not be aligned.
std::u16string exeNameOf(const std::byte* name, std::size_t bytes, std::uint32_t pid) {
    const std::size_t units = std::min(bytes / sizeof(char16_t), kMostNameUnits);
    if (units == 0 || name == nullptr) {
        return pid == 0 ? std::u16string(u"[System Process]") : std::u16string();
    }
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), name, units * sizeof(char16_t));
    text.resize(text.find(u'\0') == std::u16string::npos ? units : text.find(u'\0'));
    return text;
}

// The records in the first `length` bytes of `bytes`, or nothing when a record or its
// name would lie outside them. Records follow each other at any byte offset (Wine packs
// them), so each is copied out before it is read.
std::optional<std::vector<ProcessEntry>> recordsIn(const std::byte* bytes, std::size_t length) {
    std::vector<ProcessEntry> entries;
    std::size_t offset = 0;
    for (;;) {
        if (length < kRecordBytesRead || offset > length - kRecordBytesRead) return std::nullopt;
        SYSTEM_PROCESS_INFORMATION record{};
        std::memcpy(&record, bytes + offset, kRecordBytesRead);
        // The names lie in the same buffer, behind the records.
        const auto name = reinterpret_cast<std::uintptr_t>(record.ImageName.Buffer);
        const auto first = reinterpret_cast<std::uintptr_t>(bytes);
        if (record.ImageName.Length > 0 && (name < first || name > first + length ||
                                            record.ImageName.Length > first + length - name)) {
            return std::nullopt;
        }
        const auto pid =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(record.UniqueProcessId));
        const std::byte* nameBytes =
            record.ImageName.Length == 0 ? nullptr : bytes + (name - first);
        entries.push_back({exeNameOf(nameBytes, record.ImageName.Length, pid), pid});
        if (record.NextEntryOffset == 0) return entries;
        offset += record.NextEntryOffset;
    }
}

}  // namespace

SystemInformationQuery ntdllSystemInformationQuery() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return nullptr;
    // Through void (*)(), the one function type any other may be cast from and back to.
    const auto address =
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQuerySystemInformation"));
    return reinterpret_cast<SystemInformationQuery>(address);
}

std::optional<std::vector<ProcessEntry>> processesFromSystemInformation(
    SystemInformationQuery query) {
    if (query == nullptr) return std::nullopt;
    unsigned long size = kFirstBufferBytes;
    for (int attempt = 0; attempt < kMostAttempts && size <= kMostBufferBytes; ++attempt) {
        // 8-byte units, as the system's own records are aligned; the call fills what it
        // returns.
        const auto buffer = std::make_unique_for_overwrite<std::uint64_t[]>(
            (size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
        unsigned long returned = 0;
        const long status = query(kSystemProcessInformation, buffer.get(), size, &returned);
        if (status == kStatusInfoLengthMismatch) {
            const unsigned long wanted = returned > size ? returned : size * 2;
            size = wanted > kMostBufferBytes - kMarginBytes ? kMostBufferBytes + 1
                                                            : wanted + kMarginBytes;
            continue;
        }
        if (status < 0) return std::nullopt;
        return recordsIn(reinterpret_cast<const std::byte*>(buffer.get()),
                         std::min(returned, size));
    }
    return std::nullopt;
}

std::optional<std::vector<ProcessEntry>> processesFromToolhelp() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;

    std::vector<ProcessEntry> entries;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more != FALSE;
         more = Process32NextW(snapshot, &entry)) {
        // szExeFile up to its terminating zero (or the whole array when it has none).
        const auto* begin = reinterpret_cast<const char16_t*>(std::begin(entry.szExeFile));
        const auto* end = std::find(begin, begin + std::size(entry.szExeFile), u'\0');
        entries.push_back(
            {std::u16string(begin, end), static_cast<std::uint32_t>(entry.th32ProcessID)});
    }
    CloseHandle(snapshot);
    return entries;
}

std::optional<std::vector<ProcessEntry>> listProcesses(SystemInformationQuery query) {
    if (auto entries = processesFromSystemInformation(query)) return entries;
    return processesFromToolhelp();
}
