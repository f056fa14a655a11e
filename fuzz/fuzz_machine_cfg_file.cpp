// A whole machine.cfg through the reader, the directory lookups and the game
// identification: the input's bytes as a file, which must read consistently, and a
// file built from lines of every form with either line end, whose pairs (the last of a
// repeated key winning), directories and game are known from its parts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "diagnostics/engine_locator.h"
#include "diagnostics/machine_cfg.h"
#include "fuzz/cfg_line_builder.h"
#include "fuzz/fuzz_check.h"
#include "platform/emulated/emulated_system.h"

namespace {

const std::string kFolder = "C:\\Games\\Docking Station";
const std::string kPath = kFolder + "\\machine.cfg";

std::string valueOf(const std::map<std::string, std::string>& pairs, const std::string& key) {
    const auto found = pairs.find(key);
    return found == pairs.end() ? std::string() : found->second;
}

// The directory a value names, as the format defines it.
std::string expectedDirectory(const std::string& value) {
    if (value.empty()) return {};
    if (value[0] == '/' || value[0] == '\\' || (value.size() >= 2 && value[1] == ':')) {
        return value;
    }
    if (value == ".") return kFolder;
    return kFolder + "\\" + value;
}

// The game the pairs name: "Game Name" when set, else Docking Station or Creatures 3
// found in "Main Directory" and then in "Game Directory", else the generic engine name.
std::string expectedGame(const std::map<std::string, std::string>& pairs) {
    const std::string name = valueOf(pairs, "Game Name");
    if (!name.empty()) return name;
    for (const char* key : {"Main Directory", "Game Directory"}) {
        const std::string value = valueOf(pairs, key);
        if (value.find("Docking Station") != std::string::npos) return "Docking Station";
        if (value.find("Creatures 3") != std::string::npos) return "Creatures 3";
    }
    return std::string(kGenericEngineName);
}

void checkRawFile(const std::uint8_t* bytes, std::size_t size) {
    EmulatedSystem system;
    system.addFile(kPath, std::string(reinterpret_cast<const char*>(bytes), size));
    std::map<std::string, std::string> pairs;
    FUZZ_CHECK(loadMachineCfg(system, kPath, pairs));
    // A few keys (each lookup reads the whole file again).
    int looked = 0;
    for (const auto& [key, value] : pairs) {
        if (++looked > 4) break;
        FUZZ_CHECK(readCfgValue(system, key, kPath) == value);
    }
    FUZZ_CHECK(!identifyGame(system, kPath).empty());
    FUZZ_CHECK(system.nothingOpen());
}

void checkBuiltFile(FuzzedDataProvider& input) {
    std::string text;
    std::map<std::string, std::string> expected;
    const int lines = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < lines; ++i) {
        const cfgfuzz::BuiltLine built = cfgfuzz::buildLine(input, 48);
        std::string end = input.ConsumeBool() ? "\r\n" : "\n";
        // A carriage return at the end of a line belongs to a CR LF line end: the reader
        // sees the line itself only when it is followed by one more.
        if (!built.line.empty() && built.line.back() == '\r') end = "\r\n";
        const bool last = i + 1 == lines;
        text += built.line;
        if (!last || input.ConsumeBool()) text += end;
        if (built.pair) expected.insert_or_assign(built.pair->first, built.pair->second);
    }

    EmulatedSystem system;
    system.addFile(kPath, text);
    std::map<std::string, std::string> pairs = {{"left over", "from before"}};
    FUZZ_CHECK(loadMachineCfg(system, kPath, pairs));
    FUZZ_CHECK(pairs == expected);
    for (const char* key : {"Game Name", "Main Directory", "Catalogue Directory"}) {
        FUZZ_CHECK(readCfgValue(system, key, kPath) == valueOf(expected, key));
        FUZZ_CHECK(readCfgDirectory(system, key, kPath) ==
                   expectedDirectory(valueOf(expected, key)));
    }
    FUZZ_CHECK(identifyGame(system, kPath) == expectedGame(expected));
    FUZZ_CHECK(system.nothingOpen());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    checkRawFile(bytes, size);
    FuzzedDataProvider input(bytes, size);
    checkBuiltFile(input);
    return 0;
}
