// Waiting for an ended process to be let go: until then its pid still opens, so the
// checks would take it for alive. Windows lets it go with its last handle; Wine keeps it
// for about half a second more.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/system_api.h"

// True once OpenProcess of `pid` fails, checked every 10 ms for up to `timeoutMs`. The
// failing call's GetLastError is left in place.
bool pidStopsOpening(SystemApi& system, std::uint32_t pid, DWORD timeoutMs = 3000);
