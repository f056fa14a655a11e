// The full path of a process's executable image, as QueryFullProcessImageNameA gives
// it. The process handle is opened and closed inside the call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system_api.h"

// Opens the process for PROCESS_QUERY_LIMITED_INFORMATION and queries its image path
// into a 260-byte buffer. The path is empty when the process cannot be opened or the
// query fails (a path that does not fit the buffer fails the query).
std::string queryProcessImagePath(SystemApi& system, std::uint32_t pid);
