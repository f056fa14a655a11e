#include "support/handle_count.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// The number of slots in this process's handle table, which is what Wine gives as this
// process's HandleCount in the process records; 0 when the records cannot be read.
//
// The system's handle table (SystemHandleInformation) is not read instead: Wine 8's
// server walks it table by table and runs past the end of an empty one, which a process
// that is just starting has, and so crashes, ending every program of the prefix. The
// process records are made without looking into any handle table.
ULONG ownHandleTableSlots() {
    using Query = LONG(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return 0;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<std::byte> buffer(256 * 1024);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(SystemProcessInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
            continue;
        }
        if (status != 0) return 0;
        break;
    }
    const auto self = static_cast<ULONG_PTR>(GetCurrentProcessId());
    std::size_t offset = 0;
    for (;;) {
        if (buffer.size() - offset < sizeof(SYSTEM_PROCESS_INFORMATION)) return 0;
        const auto* record =
            reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + offset);
        if (reinterpret_cast<ULONG_PTR>(record->UniqueProcessId) == self)
            return record->HandleCount;
        if (record->NextEntryOffset == 0) return 0;
        offset += record->NextEntryOffset;
    }
}

}  // namespace

DWORD handleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;

    // Slot i of the table holds the handle value 4 * (i + 1); a slot without a handle is
    // refused as an invalid handle.
    const ULONG slots = ownHandleTableSlots();
    count = 0;
    for (ULONG slot = 0; slot < slots; ++slot) {
        DWORD flags = 0;
        const auto value = static_cast<ULONG_PTR>(slot + 1) * 4;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}
