// The one way the tool reads a registry value below HKEY_CURRENT_USER: read access, a
// MAX_PATH-sized buffer, the value's type never asked for, and any failure at all
// (missing key, missing value, refused access, data too long) meaning "not found".
#pragma once

#include <string>

#include "platform/system_api.h"

// Opens `keyPath` for reading, reads `valueName` and closes the key again. On success
// `value` holds the data up to its first zero byte; on failure `value` is left alone.
bool readRegistryValue(SystemApi& system, const std::string& keyPath, const std::string& valueName,
                       std::string& value);

// The read itself, on a key the caller has opened and will close: the same buffer and
// the same rule for the text as readRegistryValue.
bool queryRegistryText(SystemApi& system, RegKey key, const std::string& valueName,
                       std::string& value);
