// Placeholder until the /proc-backed implementation lands: nothing is found.
#include "platform/host/host_system.h"

std::int32_t HostSystem::regOpenKey(const std::string&, std::uint32_t, std::uint32_t, RegKey& key) {
    key = RegKey::Null;
    return win::kErrorFileNotFound;
}
std::int32_t HostSystem::regQueryValue(RegKey, const std::string&, std::uint32_t*, std::uint8_t*,
                                       std::uint32_t*) {
    return win::kErrorInvalidHandle;
}
std::int32_t HostSystem::regCreateKey(const std::string&, std::uint32_t, std::uint32_t, RegKey& key) {
    key = RegKey::Null;
    return win::kErrorAccessDenied;
}
std::int32_t HostSystem::regSetValue(RegKey, const std::string&, std::uint32_t, const std::uint8_t*,
                                     std::uint32_t) {
    return win::kErrorInvalidHandle;
}
std::int32_t HostSystem::regCloseKey(RegKey) { return win::kErrorInvalidHandle; }
std::optional<std::vector<ProcessEntry>> HostSystem::snapshotProcesses() { return std::nullopt; }
Handle HostSystem::openProcess(std::uint32_t, bool, std::uint32_t) { return Handle::Null; }
bool HostSystem::queryFullProcessImageName(Handle, std::uint32_t, std::span<char>, std::uint32_t&) {
    return false;
}
bool HostSystem::closeHandle(Handle) { return false; }
Handle HostSystem::openMutex(std::uint32_t, bool, const std::string&) { return Handle::Null; }
Handle HostSystem::openEvent(std::uint32_t, bool, const std::string&) { return Handle::Null; }
Handle HostSystem::openFileMapping(std::uint32_t, bool, const std::string&) { return Handle::Null; }
MappedView HostSystem::mapViewOfFile(Handle, std::uint32_t, std::uint32_t, std::uint32_t,
                                     std::size_t) {
    return {};
}
bool HostSystem::unmapViewOfFile(const std::byte*) { return false; }
std::uint32_t HostSystem::waitForSingleObject(Handle, std::uint32_t) { return win::kWaitFailed; }
std::uint32_t HostSystem::waitForMultipleObjects(std::span<const Handle>, bool, std::uint32_t) {
    return win::kWaitFailed;
}
bool HostSystem::releaseMutex(Handle) { return false; }
bool HostSystem::setEvent(Handle) { return false; }
bool HostSystem::resetEvent(Handle) { return false; }
void HostSystem::sleep(std::uint32_t) {}
std::optional<std::string> HostSystem::wideToUtf8(const std::u16string&) { return std::nullopt; }
std::optional<std::string> HostSystem::readFile(const std::string&) { return std::nullopt; }
