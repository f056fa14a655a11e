// Small builders for the engine-discovery tests on EmulatedSystem: an engine's shared
// block header as the engine leaves it, and a process with an image path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/emulated/emulated_system.h"
#include "wire/shared_memory_block.h"

// A mapping named after the game with "_mem", `size` bytes, whose header holds `magic`
// and `pid` where the bytes fit.
inline void addBlock(EmulatedSystem& system, const std::string& game, std::uint32_t pid,
                     std::uint32_t magic = CreatureConnection::kBlockMagic, std::size_t size = 1024,
                     std::optional<std::size_t> committed = {}) {
    const std::span<std::byte> memory = system.createReservedFileMapping(
        CreatureConnection::objectNamesFor(game).memory, size, committed.value_or(size));
    if (size >= CreatureConnection::kMagicOffset + 4) {
        CreatureConnection::storeField(memory.data(), CreatureConnection::kMagicOffset, magic);
    }
    if (size >= CreatureConnection::kProcessIdOffset + 4) {
        CreatureConnection::storeField(memory.data(), CreatureConnection::kProcessIdOffset, pid);
    }
}

inline std::uint32_t addEngineProcess(EmulatedSystem& system, std::uint32_t pid,
                                      const std::string& imagePath,
                                      std::u16string exeName = u"engine.exe") {
    EmulatedSystem::ProcessSetup setup;
    setup.exeName = std::move(exeName);
    setup.imagePath = imagePath;
    setup.pid = pid;
    return system.addProcess(setup);
}
