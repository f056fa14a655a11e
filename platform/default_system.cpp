// The platform default: the real Windows API on Windows, the host stand-in elsewhere.
#include "platform/system_api.h"

#ifdef _WIN32
#include "platform/win32/win32_system.h"
using PlatformSystem = Win32System;
#else
#include "platform/host/host_system.h"
using PlatformSystem = HostSystem;
#endif

SystemApi& defaultSystem() {
    static PlatformSystem system;
    return system;
}
