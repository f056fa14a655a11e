#include "diagnostics/registry_key_name.h"

#include <algorithm>

#include "diagnostics/control_bytes.h"

namespace {

constexpr std::size_t kShownNameBytes = 64;

}  // namespace

std::optional<std::string> keyNameFault(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return "holds a NUL";
    if (std::any_of(name.begin(), name.end(), isControlByte)) return "holds a control byte";
    if (name.find('\\') != std::string_view::npos) return "holds a backslash";
    if (name.size() > kMaxKeyNameLength) {
        return std::to_string(name.size()) + " characters; a key name holds at most " +
               std::to_string(kMaxKeyNameLength);
    }
    return std::nullopt;
}

std::string shownName(std::string_view name) {
    if (name.size() <= kShownNameBytes) return escapeControlBytes(name);
    return escapeControlBytes(name.substr(0, kShownNameBytes)) + "...";
}
