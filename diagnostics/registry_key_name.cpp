#include "diagnostics/registry_key_name.h"

#include <algorithm>

#include "diagnostics/control_bytes.h"
#include "diagnostics/registry_keys.h"

namespace {

constexpr std::size_t kShownNameBytes = 64;

}  // namespace

std::size_t maxGameKeyNameCharacters() {
    std::size_t longestParent = 0;
    for (const std::string_view company : registryCompanyNames) {
        longestParent = std::max(longestParent, gameKeyPath(company, "").size());
    }
    return kMaxKeyPathCharacters - longestParent;
}

std::optional<std::string> keyNameFault(SystemApi& system, std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return "holds a NUL";
    const std::optional<std::u16string> characters = system.ansiToWideStrict(std::string(name));
    if (!characters) return "holds bytes that are not characters of the code page";
    if (characters->find(u'\\') != std::u16string::npos) return "holds a backslash";
    if (characters->size() > kMaxKeyNameCharacters) {
        return std::to_string(characters->size()) + " characters; a key name holds at most " +
               std::to_string(kMaxKeyNameCharacters);
    }
    return std::nullopt;
}

std::optional<std::string> keyPathFault(SystemApi& system, std::string_view keyPath) {
    const std::optional<std::u16string> characters = system.ansiToWideStrict(std::string(keyPath));
    const std::size_t length = characters ? characters->size() : keyPath.size();
    if (length <= kMaxKeyPathCharacters) return std::nullopt;
    return "its key path has " + std::to_string(length) + " characters; at most " +
           std::to_string(kMaxKeyPathCharacters);
}

std::string shownName(SystemApi& system, std::string_view name) {
    if (name.size() <= kShownNameBytes) return escapeControlBytes(name);
    std::string_view shown = name.substr(0, kShownNameBytes);
    // A cut that leaves the first byte of a pair alone would show a character that the
    // name does not hold.
    if (!system.ansiToWideStrict(std::string(shown)) &&
        system.ansiToWideStrict(std::string(shown.substr(0, kShownNameBytes - 1)))) {
        shown.remove_suffix(1);
    }
    return escapeControlBytes(shown) + "...";
}
