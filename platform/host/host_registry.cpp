// The host system has no registry: every key is absent and none may be created
// (the header says why these statuses).
#include "platform/host/host_system.h"

std::int32_t HostSystem::regOpenKey(const std::string&, std::uint32_t, std::uint32_t, RegKey& key) {
    key = RegKey::Null;
    return win::kErrorFileNotFound;
}

std::int32_t HostSystem::regQueryValue(RegKey, const std::string&, std::uint32_t*, std::uint8_t*,
                                       std::uint32_t*) {
    return win::kErrorInvalidHandle;
}

std::int32_t HostSystem::regCreateKey(const std::string&, std::uint32_t, std::uint32_t,
                                      RegKey& key) {
    key = RegKey::Null;
    return win::kErrorAccessDenied;
}

std::int32_t HostSystem::regSetValue(RegKey, const std::string&, std::uint32_t, const std::uint8_t*,
                                     std::uint32_t) {
    return win::kErrorInvalidHandle;
}

std::int32_t HostSystem::regCloseKey(RegKey) {
    return win::kErrorInvalidHandle;
}
