// Shared blocks that another process controls, of any size and content, some whose pages
// fault when read, read by those who look without connecting: the health probe, the
// engine locator and the checks built on them.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/engine_locator.h"
#include "diagnostics/known_games.h"
#include "diagnostics/shared_memory_probe.h"
#include "fuzz/fuzz_check.h"
#include "platform/emulated/emulated_system.h"
#include "wire/shared_memory_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace CreatureConnection;
    FuzzedDataProvider input(bytes, size);
    EmulatedSystem system;

    // A few processes with pids and image paths of the input's choosing (paths may be
    // longer than the MAX_PATH buffer).
    const int processCount = input.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < processCount; ++i) {
        EmulatedSystem::ProcessSetup process;
        process.exeName = input.ConsumeBool() ? u"engine.exe" : u"other.exe";
        process.imagePath = input.ConsumeRandomLengthString(2 * win::kMaxPath);
        process.pid = input.ConsumeIntegralInRange<std::uint32_t>(2, 64);
        process.openable = input.ConsumeBool();
        process.queryable = input.ConsumeBool();
        if (system.processAlive(process.pid)) continue;
        system.addProcess(process);
    }

    struct Block {
        std::string game;
        std::vector<std::byte> bytes;
        bool cut;  // the backing file was cut short: every read of the block faults
    };
    std::vector<Block> blocks;
    std::vector<std::unique_ptr<MappingEndGuard>> guards;
    for (std::string_view game : knownGameNames) {
        if (!input.ConsumeBool()) continue;
        const ObjectNames names = objectNamesFor(std::string(game));
        if (input.ConsumeBool()) system.createMutex(names.mutex);
        if (input.ConsumeBool()) system.createEvent(names.request, false);
        if (input.ConsumeBool()) system.createEvent(names.result, false);
        const std::size_t mappingSize = input.ConsumeIntegralInRange<std::size_t>(0, 64);
        std::vector<std::uint8_t> content = input.ConsumeBytes<std::uint8_t>(mappingSize);
        const std::span<std::byte> memory = system.createFileMapping(names.memory, mappingSize);
        if (!content.empty()) std::memcpy(memory.data(), content.data(), content.size());
        guards.push_back(std::make_unique<MappingEndGuard>(memory));
        const bool cut = input.ConsumeBool();
        if (cut) system.truncateBackingFile(names.memory);
        // What a view shows: the object's bytes, then zeros to the end of its last page.
        std::vector<std::byte> view(memory.begin(), memory.end());
        view.resize(viewBytesOf(memory.size()), std::byte{0});
        blocks.push_back({std::string(game), std::move(view), cut});
    }

    const std::vector<SharedMemoryProbe> probes = probeSharedMemory(system);
    FUZZ_CHECK(system.nothingOpen());
    FUZZ_CHECK(probes.size() == knownGameNames.size());
    for (const Block& block : blocks) {
        const SharedMemoryProbe* probe = nullptr;
        for (const SharedMemoryProbe& p : probes) {
            if (p.gameName == block.game) probe = &p;
        }
        FUZZ_CHECK(probe != nullptr);
        const bool magicValid = !block.cut && block.bytes.size() >= kBlockHeaderSize &&
                                loadField(block.bytes.data(), kMagicOffset) == kBlockMagic;
        FUZZ_CHECK(probe->magicValid == magicValid);
        if (probe->magicValid) {
            FUZZ_CHECK(probe->processId == loadField(block.bytes.data(), kProcessIdOffset));
        }
        FUZZ_CHECK(probe->imagePath.size() <= win::kMaxPath);
    }

    findEngineDirectory(system);
    FUZZ_CHECK(system.nothingOpen());

    DiagnosticRunner runner(system);
    runner.runAll();
    FUZZ_CHECK(system.nothingOpen());
    FUZZ_CHECK(!runner.generateReport().empty());
    return 0;
}
