// The host system's process handles: each one an open /proc/PID directory.
#include "platform/host/host_system.h"

#include <unistd.h>

HostSystem::~HostSystem() {
    for (const auto& [handle, directory] : processDirectories_) ::close(directory);
}

bool HostSystem::closeHandle(Handle handle) {
    const std::lock_guard lock(mutex_);
    const auto found = processDirectories_.find(static_cast<std::uintptr_t>(handle));
    if (found == processDirectories_.end()) return false;
    ::close(found->second);
    processDirectories_.erase(found);
    return true;
}

std::size_t HostSystem::openHandleCount() const {
    const std::lock_guard lock(mutex_);
    return processDirectories_.size();
}
