// The engine's side of the shared-memory exchange, played inside an EmulatedSystem:
// a process, the four named objects of one game and a block header, and a handler that
// answers each request when the request event is set.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/emulated/emulated_system.h"
#include "wire/shared_memory_block.h"

struct EngineReply {
    enum class Kind { Answer, Silent, ExitProcess };
    Kind kind = Kind::Answer;
    std::string data;  // reply bytes, written at the start of the data area
    std::int32_t resultCode = 0;
    std::optional<std::uint32_t> dataSize;  // written to dataSize; default data.size()
};

struct EngineSetup {
    std::string gameName = "Docking Station";
    std::u16string exeName = u"engine.exe";
    std::string imagePath = "C:\\Program Files\\Docking Station\\engine.exe";
    std::uint32_t bufferSize = 1024 * 1024 - CreatureConnection::kBlockHeaderSize;  // in the header
    std::size_t mappingSize = 1024 * 1024;  // real size of the mapping
    // How much of the mapping is committed from its start (whole pages); the rest is only
    // reserved. All of it when not set.
    std::optional<std::size_t> committedSize;
    std::uint32_t magic = CreatureConnection::kBlockMagic;
    bool createMutex = true, createRequestEvent = true, createResultEvent = true,
         createMapping = true;
    bool autoResetEvents = true;
    bool processOpenable = true;  // false: its process refuses every open (access denied)
    // The pid the block's header names; the engine's own when not set. Any program can
    // write another's there.
    std::optional<std::uint32_t> blockPid;
    // Answers a request (the bytes before the first NUL of the data area). The default
    // answers every request with an empty reply and result code 0.
    std::function<EngineReply(const std::string& request)> handler;
};

// Installs the engine's process, objects and handler; returns its pid. The handler runs
// each time the tool sets the request event.
std::uint32_t installEngine(EmulatedSystem& system, const EngineSetup& setup);
