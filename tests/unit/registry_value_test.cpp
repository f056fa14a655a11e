#include "diagnostics/registry_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/emulated/emulated_system.h"
#include "platform/fault_injecting_system.h"
#include "recording_system.h"

namespace {

const std::string kKey = "Software\\Gameware Development\\Creatures Engine";
const std::string kValue = "Default Game";

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

struct ReadCase {
    const char* name;
    std::function<void(EmulatedSystem&)> setup;
    bool keyOpens;
    bool found;
    std::string value;  // what the caller's text holds afterwards
};

TEST(ReadRegistryValue, ReadsTextUpToTheFirstZeroWithinTheBufferAndReturnedCount) {
    const std::string untouched = "untouched";
    const std::vector<ReadCase> cases = {
        {"text of 259 characters is read whole",
         [](EmulatedSystem& s) { s.setRegistryString(kKey, kValue, std::string(259, 'x')); }, true,
         true, std::string(259, 'x')},
        {"text of 260 characters does not fit with its zero",
         [](EmulatedSystem& s) { s.setRegistryString(kKey, kValue, std::string(260, 'x')); }, true,
         false, untouched},
        {"text of 300 characters is not found",
         [](EmulatedSystem& s) { s.setRegistryString(kKey, kValue, std::string(300, 'x')); }, true,
         false, untouched},
        {"empty text is found and empty",
         [](EmulatedSystem& s) { s.setRegistryString(kKey, kValue, ""); }, true, true, ""},
        {"string value without any data is found and empty",
         [](EmulatedSystem& s) { s.setRegistryValue(kKey, kValue, win::kRegSz, {}); }, true, true,
         ""},
        {"32-bit number gives its bytes up to the first zero",
         [](EmulatedSystem& s) {
             s.setRegistryValue(kKey, kValue, win::kRegDword, {0x31, 0x32, 0x00, 0x33});
         },
         true, true, "12"},
        {"32-bit number without a zero byte stops at the returned count",
         [](EmulatedSystem& s) {
             s.setRegistryValue(kKey, kValue, win::kRegDword, {0x31, 0x32, 0x33, 0x34});
         },
         true, true, "1234"},
        {"string data without a terminator stops at the returned count",
         [](EmulatedSystem& s) { s.setRegistryValue(kKey, kValue, win::kRegSz, bytesOf("abc")); },
         true, true, "abc"},
        {"binary data stops at its first zero",
         [](EmulatedSystem& s) {
             s.setRegistryValue(kKey, kValue, win::kRegBinary, bytesOf(std::string("ab\0cd", 5)));
         },
         true, true, "ab"},
        {"missing value under an existing key",
         [](EmulatedSystem& s) { s.setRegistryString(kKey, "Other Value", "Docking Station"); },
         true, false, untouched},
        {"missing key", [](EmulatedSystem&) {}, false, false, untouched},
        {"key that refuses read access",
         [](EmulatedSystem& s) {
             s.setRegistryString(kKey, kValue, "Docking Station");
             s.refuseRegistryAccess(kKey, win::kKeyRead);
         },
         false, false, untouched},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedSystem system;
        c.setup(system);
        RecordingSystem recorder(system);
        std::string value = untouched;

        EXPECT_EQ(readRegistryValue(recorder, kKey, kValue, value), c.found);
        EXPECT_EQ(value, c.value);

        std::vector<std::string> calls = {"open " + kKey + " options 0 access 0x20019"};
        if (c.keyOpens) {
            calls.push_back("query Default Game no type size 260");
            calls.push_back("close");
        }
        EXPECT_EQ(recorder.calls, calls);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(ReadRegistryValue, FailedQueryStillClosesTheKey) {
    EmulatedSystem system;
    system.setRegistryString(kKey, kValue, "Docking Station");
    FaultInjectingSystem faults(system);
    faults.failCall(FaultInjectingSystem::Operation::RegQueryValue, 1);
    std::string value;

    EXPECT_FALSE(readRegistryValue(faults, kKey, kValue, value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace
