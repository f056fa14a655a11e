#include "diagnostics/registry_value.h"

#include <algorithm>
#include <array>
#include <cstdint>

bool queryRegistryText(SystemApi& system, RegKey key, const std::string& valueName,
                       std::string& value) {
    std::array<std::uint8_t, win::kMaxPath> buffer{};
    std::uint32_t count = win::kMaxPath;
    if (system.regQueryValue(key, valueName, nullptr, buffer.data(), &count) != win::kSuccess) {
        return false;
    }
    // Strings end at their first zero; other types give their bytes up to one. Never
    // read past what the call says it returned, nor past the buffer.
    const auto last = buffer.begin() + std::min<std::size_t>(count, buffer.size());
    value.assign(buffer.begin(), std::find(buffer.begin(), last, std::uint8_t{0}));
    return true;
}

bool readRegistryValue(SystemApi& system, const std::string& keyPath, const std::string& valueName,
                       std::string& value) {
    RegKey key = RegKey::Null;
    if (system.regOpenKey(keyPath, 0, win::kKeyRead, key) != win::kSuccess) return false;
    const bool found = queryRegistryText(system, key, valueName, value);
    system.regCloseKey(key);
    return found;
}
