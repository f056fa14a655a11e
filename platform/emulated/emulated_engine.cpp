// The engine peer inside an EmulatedSystem: its process, its four named objects, the
// block header it writes, and the handler that serves each request.
#include "platform/emulated/emulated_engine.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "wire/shared_memory_block.h"

namespace {

using CreatureConnection::kDataOffset;
using CreatureConnection::storeField;

void writeReply(std::span<std::byte> memory, const EngineReply& reply) {
    if (memory.size() > kDataOffset) {
        const std::size_t length = std::min(reply.data.size(), memory.size() - kDataOffset);
        if (length > 0) std::memcpy(memory.data() + kDataOffset, reply.data.data(), length);
    }
    storeField(memory, CreatureConnection::kDataSizeOffset,
               reply.dataSize.value_or(static_cast<std::uint32_t>(reply.data.size())));
    storeField(memory, CreatureConnection::kResultCodeOffset,
               static_cast<std::uint32_t>(reply.resultCode));
}

}  // namespace

std::uint32_t installEngine(EmulatedSystem& system, const EngineSetup& setup) {
    EmulatedSystem::ProcessSetup process;
    process.exeName = setup.exeName;
    process.imagePath = setup.imagePath;
    process.openable = setup.processOpenable;
    const std::uint32_t pid = system.addProcess(process);

    const CreatureConnection::ObjectNames names =
        CreatureConnection::objectNamesFor(setup.gameName);
    if (setup.createMutex) system.createMutex(names.mutex);
    if (setup.createRequestEvent) system.createEvent(names.request, !setup.autoResetEvents);
    if (setup.createResultEvent) system.createEvent(names.result, !setup.autoResetEvents);
    if (setup.createMapping) {
        const std::span<std::byte> memory = system.createReservedFileMapping(
            names.memory, setup.mappingSize, setup.committedSize.value_or(setup.mappingSize));
        CreatureConnection::storeHeader(memory, {.magic = setup.magic,
                                                 .processId = setup.blockPid.value_or(pid),
                                                 .resultCode = 0,
                                                 .dataSize = 0,
                                                 .bufferSize = setup.bufferSize,
                                                 .reserved = 0});
    }

    auto handler = setup.handler;
    if (!handler) handler = [](const std::string&) { return EngineReply{}; };
    system.onEventSet(names.request, [&system, names, pid, handler = std::move(handler)] {
        // A process that has ended serves nothing.
        if (!system.processAlive(pid)) return;
        const std::span<std::byte> memory = system.fileMappingMemory(names.memory);
        const EngineReply reply = handler(CreatureConnection::requestInBlock(memory));
        switch (reply.kind) {
            case EngineReply::Kind::Answer:
                writeReply(memory, reply);
                if (system.objectExists(names.result)) system.signalEvent(names.result);
                break;
            case EngineReply::Kind::Silent: break;
            case EngineReply::Kind::ExitProcess: system.endProcess(pid); break;
        }
    });
    return pid;
}
