// Why an open failed, as far as the checks tell the reasons apart: refused access (the
// object or process is there, but not for this caller's rights) against everything else.
#pragma once

#include <cstdint>

#include "platform/system_api.h"

// True when the open that has just failed through `system` was refused with
// ERROR_ACCESS_DENIED. Call it right after that open.
inline bool openWasRefused(SystemApi& system) {
    return system.lastError() == static_cast<std::uint32_t>(win::kErrorAccessDenied);
}
