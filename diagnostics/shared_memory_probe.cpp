#include "diagnostics/shared_memory_probe.h"

#include <array>
#include <cstring>
#include <optional>

#include "connection/block_view.h"
#include "diagnostics/known_games.h"
#include "platform/open_status.h"
#include "wire/shared_memory_block.h"

namespace {

// Opens the named object with `open` and closes it again at once; true when it opened.
// A refused open marks the probe.
template <class Open>
bool opens(SystemApi& system, SharedMemoryProbe& probe, Open open) {
    const Handle handle = open();
    if (handle == Handle::Null) {
        if (openWasRefused(system)) probe.objectRefused = true;
        return false;
    }
    system.closeHandle(handle);
    return true;
}

// Follows a valid block to its process: whether it opens, and its image path.
void probeProcess(SystemApi& system, SharedMemoryProbe& probe) {
    const Handle process =
        system.openProcess(win::kProcessQueryLimitedInformation, false, probe.processId);
    if (process == Handle::Null) {
        probe.processRefused = openWasRefused(system);
        return;
    }
    probe.processRunning = true;
    std::array<char, win::kMaxPath> buffer{};
    std::uint32_t size = win::kMaxPath;
    if (system.queryFullProcessImageName(process, 0, buffer, size)) {
        probe.imagePath.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
    system.closeHandle(process);
}

void probeBlock(SystemApi& system, SharedMemoryProbe& probe, const std::string& name) {
    using namespace CreatureConnection;
    const Handle mapping = system.openFileMapping(win::kFileMapAllAccess, false, name);
    if (mapping == Handle::Null) {
        if (openWasRefused(system)) probe.objectRefused = true;
        return;
    }
    probe.memoryExists = true;
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    if (view) {
        // A view too small for the header, or one whose header cannot be read, reads as
        // a wrong magic.
        if (const std::optional<std::uint32_t> pid = validBlockProcessId(system, view)) {
            probe.magicValid = true;
            probe.processId = *pid;
            probeProcess(system, probe);
        }
        system.unmapViewOfFile(view.address);
    }
    system.closeHandle(mapping);
}

}  // namespace

SharedMemoryProbe probeGameObjects(SystemApi& system, const std::string& gameName) {
    SharedMemoryProbe probe;
    probe.gameName = gameName;
    const CreatureConnection::ObjectNames names = CreatureConnection::objectNamesFor(gameName);
    probe.mutexExists = opens(
        system, probe, [&] { return system.openMutex(win::kMutexAllAccess, false, names.mutex); });
    probe.requestExists = opens(system, probe, [&] {
        return system.openEvent(win::kEventAllAccess, false, names.request);
    });
    probe.resultExists = opens(
        system, probe, [&] { return system.openEvent(win::kEventAllAccess, false, names.result); });
    probeBlock(system, probe, names.memory);
    return probe;
}

std::vector<SharedMemoryProbe> probeSharedMemory(SystemApi& system) {
    std::vector<SharedMemoryProbe> probes;
    for (const std::string_view game : knownGameNames) {
        probes.push_back(probeGameObjects(system, std::string(game)));
    }
    return probes;
}
