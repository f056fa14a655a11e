// The engine peer inside an EmulatedSystem: its process, its four named objects, the
// block header it writes, and the handler that serves each request.
#include "platform/emulated/emulated_engine.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "connection/shared_memory_block.h"

namespace {

using CreatureConnection::kBlockHeaderSize;
using CreatureConnection::kDataOffset;

// Writes one little-endian header field, if the mapping is large enough to hold it.
void putField(std::span<std::byte> memory, std::size_t offset, std::uint32_t value) {
    if (offset + 4 > memory.size()) return;
    for (std::size_t i = 0; i < 4; ++i) {
        memory[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
    }
}

std::uint32_t getField(std::span<const std::byte> memory, std::size_t offset) {
    if (offset + 4 > memory.size()) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(memory[offset + i]) << (8 * i);
    }
    return value;
}

// The request: the data area up to its first NUL, at most dataSize bytes, never past
// the end of the mapping.
std::string readRequest(std::span<const std::byte> memory) {
    if (memory.size() <= kDataOffset) return {};
    const std::size_t inMapping = memory.size() - kDataOffset;
    const std::size_t length =
        std::min<std::size_t>(getField(memory, CreatureConnection::kDataSizeOffset), inMapping);
    std::string request(reinterpret_cast<const char*>(memory.data() + kDataOffset), length);
    const std::size_t nul = request.find('\0');
    if (nul != std::string::npos) request.resize(nul);
    return request;
}

void writeReply(std::span<std::byte> memory, const EngineReply& reply) {
    if (memory.size() > kDataOffset) {
        const std::size_t length = std::min(reply.data.size(), memory.size() - kDataOffset);
        if (length > 0) std::memcpy(memory.data() + kDataOffset, reply.data.data(), length);
    }
    putField(memory, CreatureConnection::kDataSizeOffset,
             reply.dataSize.value_or(static_cast<std::uint32_t>(reply.data.size())));
    putField(memory, CreatureConnection::kResultCodeOffset,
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
        const std::span<std::byte> memory =
            system.createFileMapping(names.memory, setup.mappingSize);
        putField(memory, CreatureConnection::kMagicOffset, setup.magic);
        putField(memory, CreatureConnection::kProcessIdOffset, pid);
        putField(memory, CreatureConnection::kResultCodeOffset, 0);
        putField(memory, CreatureConnection::kDataSizeOffset, 0);
        putField(memory, CreatureConnection::kBufferSizeOffset, setup.bufferSize);
        putField(memory, kBlockHeaderSize - 4, 0);  // reserved
    }

    auto handler = setup.handler;
    if (!handler) handler = [](const std::string&) { return EngineReply{}; };
    system.onEventSet(names.request, [&system, names, pid, handler = std::move(handler)] {
        // A process that has ended serves nothing.
        if (!system.processAlive(pid)) return;
        const std::span<std::byte> memory = system.fileMappingMemory(names.memory);
        const EngineReply reply = handler(readRequest(memory));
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
