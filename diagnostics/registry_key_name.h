// Whether a name taken from outside (the game name in machine.cfg) may be used as one
// registry key name in the paths the tool reads and writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The longest registry key name Windows accepts, in characters.
inline constexpr std::size_t kMaxKeyNameLength = 255;

// Why `name` cannot serve as a key name, or nothing when it can. A NUL would cut the
// path the narrow registry calls see, a backslash would add a level, and a name over
// the limit is refused by Windows; control bytes are accepted by Windows but name no
// game, so they are refused as well.
std::optional<std::string> keyNameFault(std::string_view name);

// The name as a result row can show it: control bytes escaped, and a long name cut
// after its first 64 bytes with "..." after it.
std::string shownName(std::string_view name);
