// Registry values of any type and length, as another program may have left them below
// the engine's keys, read through readRegistryValue and then through a whole run of the
// checks, its report and the fixer.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "diagnostics/registry_keys.h"
#include "diagnostics/registry_value.h"
#include "fuzz/fuzz_check.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"

namespace {

struct ValueSlot {
    std::string keyPath;
    std::string valueName;
};

std::vector<ValueSlot> engineValueSlots() {
    std::vector<ValueSlot> slots;
    for (std::string_view company : registryCompanyNames) {
        slots.push_back({engineKeyPath(company), "Default Game"});
        for (std::string_view game : knownGameNames) {
            slots.push_back({gameKeyPath(company, game), "Main Directory"});
            slots.push_back({gameKeyPath(company, game), "Catalogue Directory"});
        }
    }
    return slots;
}

// The property readRegistryValue promises for one stored value: found exactly when the
// bytes fit the MAX_PATH buffer, and then the bytes up to the first zero.
void checkOneRead(EmulatedSystem& system, const ValueSlot& slot,
                  const std::vector<std::uint8_t>& data) {
    std::string value = "untouched";
    const bool found = readRegistryValue(system, slot.keyPath, slot.valueName, value);
    FUZZ_CHECK(system.nothingOpen());
    if (data.size() > win::kMaxPath) {
        FUZZ_CHECK(!found);
        FUZZ_CHECK(value == "untouched");
        return;
    }
    FUZZ_CHECK(found);
    std::string expected;
    for (std::uint8_t byte : data) {
        if (byte == 0) break;
        expected.push_back(static_cast<char>(byte));
    }
    FUZZ_CHECK(value == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const std::vector<ValueSlot> slots = engineValueSlots();
    FuzzedDataProvider input(bytes, size);
    EmulatedSystem system;

    // An engine that runs one of the games, or none.
    if (input.ConsumeBool()) {
        EngineSetup engine;
        engine.gameName = std::string(knownGameNames[input.ConsumeIntegralInRange<std::size_t>(
            0, knownGameNames.size() - 1)]);
        engine.imagePath = "C:\\Games\\" + engine.gameName + "\\engine.exe";
        // A small block: the exchange is not what this target is about.
        engine.mappingSize = 4096;
        engine.bufferSize = 4096 - 24;
        installEngine(system, engine);
        system.addFile("C:\\Games\\" + engine.gameName + "\\machine.cfg",
                       "\"Game Name\" \"" + engine.gameName +
                           "\"\n\"Main Directory\" .\n\"Catalogue Directory\" Catalogue\n");
    }

    struct Stored {
        const ValueSlot* slot;
        std::vector<std::uint8_t> data;
    };
    std::vector<Stored> stored;
    for (const ValueSlot& slot : slots) {
        if (!input.ConsumeBool()) continue;
        const std::uint32_t type = input.ConsumeIntegral<std::uint32_t>();
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 2 * win::kMaxPath);
        std::vector<std::uint8_t> data = input.ConsumeBytes<std::uint8_t>(length);
        system.setRegistryValue(slot.keyPath, slot.valueName, type, data);
        stored.push_back({&slot, std::move(data)});
    }

    for (const Stored& entry : stored) checkOneRead(system, *entry.slot, entry.data);

    // The checks that read these values, on the state that the checks before them leave
    // (the shared-memory and connection checks read no registry value and are left out).
    DiagnosticRunner runner(system);
    const auto registryChecks = [&runner] {
        runner.results.clear();
        runner.registryFixes.clear();
        runner.checkEngineProcesses();
        runner.detectRunningGame();
        runner.checkDefaultGame();
        runner.analyzeRegistryMismatches();
    };
    registryChecks();
    FUZZ_CHECK(system.nothingOpen());
    FUZZ_CHECK(!runner.generateReport().empty());

    std::vector<std::string> errors;
    if (runner.applyRegistryFixes(errors)) {
        // What the fixer wrote reads back as needing no further fix.
        FUZZ_CHECK(system.nothingOpen());
        registryChecks();
        for (const RegistryFix& fix : runner.registryFixes) FUZZ_CHECK(!fix.needsUpdate);
    }
    FUZZ_CHECK(system.nothingOpen());
    return 0;
}
