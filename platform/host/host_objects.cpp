// The host system has no named kernel objects: nothing opens (each open finds no such
// object), no view is mapped (so no copy out of one or into one succeeds), nothing can
// be waited for or signalled. Sleep is real.
#include <chrono>
#include <thread>

#include "platform/host/host_system.h"

Handle HostSystem::openMutex(std::uint32_t, bool, const std::string&) {
    lastError_ = static_cast<std::uint32_t>(win::kErrorFileNotFound);
    return Handle::Null;
}

Handle HostSystem::openEvent(std::uint32_t, bool, const std::string&) {
    lastError_ = static_cast<std::uint32_t>(win::kErrorFileNotFound);
    return Handle::Null;
}

Handle HostSystem::openFileMapping(std::uint32_t, bool, const std::string&) {
    lastError_ = static_cast<std::uint32_t>(win::kErrorFileNotFound);
    return Handle::Null;
}

MappedView HostSystem::mapViewOfFile(Handle, std::uint32_t, std::uint32_t, std::uint32_t,
                                     std::size_t) {
    return {};
}

bool HostSystem::unmapViewOfFile(const std::byte*) {
    return false;
}

std::uint32_t HostSystem::lastError() {
    return lastError_;
}

bool HostSystem::copyFromView(const std::byte*, std::span<std::byte>) {
    return false;
}

bool HostSystem::copyToView(std::byte*, std::span<const std::byte>) {
    return false;
}

std::uint32_t HostSystem::waitForSingleObject(Handle, std::uint32_t) {
    return win::kWaitFailed;
}

std::uint32_t HostSystem::waitForMultipleObjects(std::span<const Handle>, bool, std::uint32_t) {
    return win::kWaitFailed;
}

bool HostSystem::releaseMutex(Handle) {
    return false;
}

bool HostSystem::setEvent(Handle) {
    return false;
}

bool HostSystem::resetEvent(Handle) {
    return false;
}

void HostSystem::sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint64_t HostSystem::nowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}
