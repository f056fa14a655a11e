// The named kernel objects: opening mutexes, events and file mappings, their views and
// the copies through them, the waits and signals, the last error and Sleep.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/guarded_copy.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_system.h"

namespace {

bool readableProtection(DWORD protect) {
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (protect & kReadable) != 0 && (protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
}

// How many bytes from the start of a view are committed and readable: VirtualQuery's
// regions walked from the base while they belong to the view. Pages that a peer only
// reserved (SEC_RESERVE) are not counted, so nothing reads them as a block. The count is
// of whole pages, so it can reach past the end of the object the engine made: a 30-byte
// mapping gives 4096 readable bytes, and those past its end read as zero.
std::size_t readableBytesAt(void* view) {
    const auto* base = static_cast<const std::byte*>(view);
    std::size_t readable = 0;
    for (;;) {
        MEMORY_BASIC_INFORMATION region{};
        if (VirtualQuery(base + readable, &region, sizeof region) == 0) break;
        if (region.AllocationBase != view || region.State != MEM_COMMIT ||
            !readableProtection(region.Protect) || region.RegionSize == 0) {
            break;
        }
        readable += region.RegionSize;
    }
    return readable;
}

}  // namespace

Handle Win32System::openMutex(std::uint32_t access, bool inheritHandle, const std::string& name) {
    return fromWin(OpenMutexA(access, toWin(inheritHandle), name.c_str()));
}

Handle Win32System::openEvent(std::uint32_t access, bool inheritHandle, const std::string& name) {
    return fromWin(OpenEventA(access, toWin(inheritHandle), name.c_str()));
}

Handle Win32System::openFileMapping(std::uint32_t access, bool inheritHandle,
                                    const std::string& name) {
    return fromWin(OpenFileMappingA(access, toWin(inheritHandle), name.c_str()));
}

MappedView Win32System::mapViewOfFile(Handle mapping, std::uint32_t access,
                                      std::uint32_t offsetHigh, std::uint32_t offsetLow,
                                      std::size_t bytes) {
    void* address = MapViewOfFile(toWin(mapping), access, offsetHigh, offsetLow, bytes);
    if (address == nullptr) return {};
    return {static_cast<std::byte*>(address), readableBytesAt(address)};
}

bool Win32System::unmapViewOfFile(const std::byte* address) {
    return UnmapViewOfFile(address) != FALSE;
}

std::uint32_t Win32System::lastError() {
    return GetLastError();
}

// Both copies stay inside this process: ReadProcessMemory and WriteProcessMemory on
// ourselves would have the wineserver find us by pid, and from another PID namespace
// (Flatpak, bwrap, a container) that pid is another process or none.
bool Win32System::copyFromView(const std::byte* source, std::span<std::byte> destination) {
    return guardedCopy(destination.data(), source, destination.size());
}

bool Win32System::copyToView(std::byte* destination, std::span<const std::byte> source) {
    return guardedCopy(destination, source.data(), source.size());
}

std::uint32_t Win32System::waitForSingleObject(Handle handle, std::uint32_t timeoutMs) {
    return WaitForSingleObject(toWin(handle), timeoutMs);
}

std::uint32_t Win32System::waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                                  std::uint32_t timeoutMs) {
    std::vector<HANDLE> winHandles;
    winHandles.reserve(handles.size());
    for (const Handle handle : handles) winHandles.push_back(toWin(handle));
    return WaitForMultipleObjects(static_cast<DWORD>(winHandles.size()), winHandles.data(),
                                  toWin(waitAll), timeoutMs);
}

bool Win32System::releaseMutex(Handle mutex) {
    return ReleaseMutex(toWin(mutex)) != FALSE;
}

bool Win32System::setEvent(Handle event) {
    return SetEvent(toWin(event)) != FALSE;
}

bool Win32System::resetEvent(Handle event) {
    return ResetEvent(toWin(event)) != FALSE;
}

void Win32System::sleep(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

std::uint64_t Win32System::nowMs() {
    return GetTickCount64();
}
