// The host system beyond the session: a native build is not Wine.
#include "platform/host/host_system.h"

std::optional<std::string> HostSystem::wineVersion() {
    return std::nullopt;
}
