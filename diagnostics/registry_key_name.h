// Whether a name taken from outside (the game name in machine.cfg) may be used as one
// registry key name in the paths the tool reads and writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_api.h"

// The longest key path the narrow registry calls take, in characters of the code page:
// they read it into a buffer of 260 characters and a zero (measured under Wine, where a
// longer path fails to create and to open with ERROR_MORE_DATA).
inline constexpr std::size_t kMaxKeyPathCharacters = 260;

// The longest key name the registry takes, in characters.
inline constexpr std::size_t kMaxKeyNameCharacters = 255;

// The longest game name whose key path ("Software\" + company + "\" + game) fits, for
// either company: 230 characters. A longer name, up to kMaxKeyNameCharacters, is still a
// game: only the values under its own key cannot be written or read back.
std::size_t maxGameKeyNameCharacters();

// Why the key path `keyPath` cannot be opened or created through the narrow calls, or
// nothing when it can: its length in characters of the code page passes
// kMaxKeyPathCharacters.
std::optional<std::string> keyPathFault(SystemApi& system, std::string_view keyPath);

// Why `name` cannot serve as a game's key name, or nothing when it can. The name is judged
// in characters of the ANSI code page (the strict conversion): a NUL would cut the path
// the narrow calls see; bytes that are not characters would not read back as the same
// name, so the fix would be proposed again every run; a backslash character would add a
// level (in 932 the byte 0x5C may be the second byte of a character, which adds none); a
// name of more characters than a key name holds cannot be created or opened. A control
// character is a valid key-name character and round-trips, so it is accepted.
std::optional<std::string> keyNameFault(SystemApi& system, std::string_view name);

// The name as a result row can show it: control bytes escaped, and a long name cut after
// its first 64 bytes (63 where the 64th alone is no character, as the first byte of a
// pair whose second was cut off) with "..." after it.
std::string shownName(SystemApi& system, std::string_view name);
