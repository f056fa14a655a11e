// Writing the fix list: each flagged entry stored as a string value, failures collected.
#include <cstdint>
#include <string>

#include "diagnostics/registry_fixer.h"

namespace RegistryFixer {

bool applyFixes(SystemApi& system, const std::vector<RegistryFix>& fixes,
                std::vector<std::string>& errors) {
    errors.clear();
    bool allWritten = true;
    for (const RegistryFix& fix : fixes) {
        if (!fix.needsUpdate) continue;
        std::string error;
        if (!writeValue(system, fix.keyPath, fix.valueName, fix.proposedValue, error)) {
            errors.push_back("Failed to fix " + fix.keyPath + "\\" + fix.valueName + ": " + error);
            allWritten = false;
        }
    }
    return allWritten;
}

bool writeValue(SystemApi& system, const std::string& keyPath, const std::string& valueName,
                const std::string& value, std::string& error) {
    RegKey key = RegKey::Null;
    std::int32_t status = system.regOpenKey(keyPath, 0, win::kKeySetValue, key);
    if (status == win::kErrorFileNotFound) {
        status = system.regCreateKey(keyPath, win::kRegOptionNonVolatile, win::kKeySetValue, key);
        if (status != win::kSuccess) {
            error = "Failed to create key (error " + std::to_string(status) + ")";
            return false;
        }
    } else if (status != win::kSuccess) {
        error = "Failed to open key (error " + std::to_string(status) + ")";
        return false;
    }

    // The text and its one terminating zero.
    const std::int32_t setStatus = system.regSetValue(
        key, valueName, win::kRegSz, reinterpret_cast<const std::uint8_t*>(value.c_str()),
        static_cast<std::uint32_t>(value.size() + 1));
    system.regCloseKey(key);
    if (setStatus != win::kSuccess) {
        error = "Failed to set value (error " + std::to_string(setStatus) + ")";
        return false;
    }
    return true;
}

}  // namespace RegistryFixer
