// A whole machine.cfg, any bytes, through the reader, the directory lookups and the
// game identification.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "diagnostics/engine_locator.h"
#include "diagnostics/machine_cfg.h"
#include "fuzz/fuzz_check.h"
#include "platform/emulated/emulated_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string path = "C:\\Games\\Docking Station\\machine.cfg";
    EmulatedSystem system;
    system.addFile(path, std::string(reinterpret_cast<const char*>(bytes), size));

    std::map<std::string, std::string> pairs;
    FUZZ_CHECK(loadMachineCfg(system, path, pairs));
    // The keys the file holds read back with the values that the whole file gives them
    // (a few of them: each lookup reads the whole file again).
    int looked = 0;
    for (const auto& [key, value] : pairs) {
        if (++looked > 4) break;
        FUZZ_CHECK(readCfgValue(system, key, path) == value);
    }
    for (const char* key : {"Main Directory", "Game Directory", "Catalogue Directory"}) {
        const std::string directory = readCfgDirectory(system, key, path);
        FUZZ_CHECK(directory.empty() == (readCfgValue(system, key, path).empty()));
    }
    FUZZ_CHECK(!identifyGame(system, path).empty());
    FUZZ_CHECK(system.nothingOpen());
    return 0;
}
