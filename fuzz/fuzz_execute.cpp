// Whole CAOS exchanges against an engine that writes whatever it likes into the shared
// block: header and data bytes at any offset, a reply or silence or its own exit, over a
// mapping of any size whose last byte is followed by unreadable memory.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "connection/shared_memory_connection.h"
#include "fuzz/fuzz_check.h"
#include "platform/emulated/emulated_system.h"
#include "wire/shared_memory_block.h"

namespace {

using namespace CreatureConnection;

const std::string kGame = "Docking Station";

void writeBytes(std::span<std::byte> memory, std::size_t offset,
                const std::vector<std::uint8_t>& bytes) {
    if (offset >= memory.size() || bytes.empty()) return;
    const std::size_t length = std::min(bytes.size(), memory.size() - offset);
    std::memcpy(memory.data() + offset, bytes.data(), length);
}

void writeHeaderField(std::span<std::byte> memory, std::size_t offset, std::uint32_t value) {
    if (offset + 4 <= memory.size()) std::memcpy(memory.data() + offset, &value, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider input(bytes, size);
    EmulatedSystem system;
    const ObjectNames names = objectNamesFor(kGame);

    EmulatedSystem::ProcessSetup engineProcess;
    engineProcess.exeName = u"engine.exe";
    engineProcess.imagePath = "C:\\Games\\Docking Station\\engine.exe";
    const std::uint32_t enginePid = system.addProcess(engineProcess);

    // The mutex: free, held by the engine, or held by a process that then dies.
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: system.createMutex(names.mutex); break;
        case 1: system.createMutex(names.mutex, enginePid); break;
        default: {
            EmulatedSystem::ProcessSetup other;
            other.exeName = u"tool.exe";
            const std::uint32_t otherPid = system.addProcess(other);
            system.createMutex(names.mutex, otherPid);
            system.endProcess(otherPid);
        }
    }
    const bool autoReset = input.ConsumeBool();
    system.createEvent(names.request, !autoReset);
    system.createEvent(names.result, !autoReset);

    const std::size_t mappingSize = input.ConsumeIntegralInRange<std::size_t>(0, 512);
    const std::span<std::byte> memory = system.createFileMapping(names.memory, mappingSize);
    // A view spans whole pages, as on Windows: the bytes up to the end of the last page
    // belong to it, and the guard sits right after them.
    const std::size_t viewBytes = (mappingSize + 4095) / 4096 * 4096;
    const MappingEndGuard guard({memory.data(), viewBytes});
    writeBytes(memory, 0, input.ConsumeBytes<std::uint8_t>(mappingSize));
    // Mostly a header that lets the exchange go on, so that the reply paths get reached.
    if (input.ConsumeBool()) {
        writeHeaderField(memory, kMagicOffset, kBlockMagic);
        writeHeaderField(memory, kProcessIdOffset, enginePid);
    }

    // The engine's answer to each request: some bytes at some offset of the block, then
    // the result event, nothing, the end of its process, or the result event once the
    // block's backing file has been cut short (its pages fault from then on).
    bool cut = false;
    system.onEventSet(names.request, [&] {
        if (!system.processAlive(enginePid)) return;
        const int writes = input.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < writes; ++i) {
            const std::size_t offset = input.ConsumeIntegralInRange<std::size_t>(0, mappingSize);
            const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 64);
            writeBytes(memory, offset, input.ConsumeBytes<std::uint8_t>(length));
        }
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0: system.signalEvent(names.result); break;
            case 1: break;
            case 2: system.endProcess(enginePid); break;
            default:
                system.truncateBackingFile(names.memory);
                cut = true;
                system.signalEvent(names.result);
        }
    });

    {
        SharedMemoryConnection connection(system);
        ConnectionConfig config;
        config.persistent = input.ConsumeBool();
        config.timeoutMs = input.ConsumeIntegralInRange<std::uint32_t>(0, 10000);
        connection.setConfig(config);
        if (input.ConsumeBool()) connection.connect();

        const int exchanges = input.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < exchanges; ++i) {
            const std::string script = input.ConsumeRandomLengthString(mappingSize + 8);
            std::string reply;
            std::int32_t resultCode = 0;
            const bool answered = connection.execute(script, reply, resultCode);
            if (answered) {
                // A reply never reaches past the data area of the view.
                FUZZ_CHECK(viewBytes >= kBlockHeaderSize);
                FUZZ_CHECK(reply.size() <= viewBytes - kBlockHeaderSize);
            }
            // A block that faults carries no reply, and no connection stays on it.
            if (cut) FUZZ_CHECK(!answered && !connection.isConnected());
            // Whatever happened, the engine's mutex is not left with the tool.
            FUZZ_CHECK(system.mutexOwner(names.mutex) != EmulatedSystem::kCallerPid);
            if (!config.persistent || !connection.isConnected()) {
                FUZZ_CHECK(system.nothingOpen());
            }
        }
        if (input.ConsumeBool()) connection.ping();
        FUZZ_CHECK(system.mutexOwner(names.mutex) != EmulatedSystem::kCallerPid);
    }
    FUZZ_CHECK(system.nothingOpen());
    return 0;
}
