// The registry checks and the fixer through Win32System on the real registry of the
// Wine prefix: values written by the fixer are read back by the checks, a key whose
// write access is refused fails with the real status, and the real buffer rule holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "diagnostics/registry_fixer.h"
#include "diagnostics/registry_value.h"
#include "platform/win32/win32_system.h"
#include "support/registry_sandbox.h"
#include "tests/support/known_game_rows.h"
#include "tests/support/printers.h"

namespace {

// These paths carry no root. The test below opens one of them under HKEY_CURRENT_USER, so that is
// where the fixer's values have to land.
const std::string kCyberLifeEngine = "Software\\CyberLife Technology\\Creatures Engine";
const std::string kGamewareEngine = "Software\\Gameware Development\\Creatures Engine";
const std::string kCyberLifeDocking = "Software\\CyberLife Technology\\Docking Station";
const std::string kGamewareDocking = "Software\\Gameware Development\\Docking Station";
// Written without a trailing backslash, because this is the form expected as the proposed and the
// stored value even when the caller passes one with a backslash.
const std::string kMain = "C:\\Games\\Docking Station\\Main";
const std::string kCatalogue = "C:\\Games\\Docking Station\\Catalogue";

// Builds the whole list of fixes a test expects, for comparison with what analyze returns. Only
// whether `current` is empty matters: empty means no value is set yet, any other text means each
// value already equals its proposal. `reasons` is indexed without a check, so it must hold one
// text for each of the six locations.
std::vector<RegistryFix> fixesFor(const std::string& current, bool needsUpdate,
                                  const std::vector<std::string>& reasons) {
    // The order counts, since the lists are compared element by element: all three values of one
    // vendor, then the same three of the other.
    const std::vector<std::pair<std::string, std::string>> locations = {
        {kCyberLifeEngine, "Default Game"},         {kCyberLifeDocking, "Main Directory"},
        {kCyberLifeDocking, "Catalogue Directory"}, {kGamewareEngine, "Default Game"},
        {kGamewareDocking, "Main Directory"},       {kGamewareDocking, "Catalogue Directory"}};
    const std::vector<std::string> proposed = {"Docking Station", kMain, kCatalogue};
    std::vector<RegistryFix> fixes;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        // The proposals repeat for each vendor, hence the remainder: location 4, the Gameware Main
        // Directory, takes proposed[4 % 3], which is proposed[1], kMain.
        fixes.push_back({locations[i].first, locations[i].second,
                         current.empty() ? "" : proposed[i % 3], proposed[i % 3], reasons[i],
                         needsUpdate});
    }
    return fixes;
}

TEST(RegistryOnWine, TheFixerWritesWhatTheAnalysisProposesAndTheChecksReadItBack) {
    RegistrySandbox sandbox;
    Win32System system;

    // The backslash added here must be gone from the proposal, as the expected fixes hold plain
    // kMain.
    const auto before = RegistryFixer::analyze(system, "Docking Station", kMain + "\\", kCatalogue);
    EXPECT_EQ(before, fixesFor("", true,
                               {"Key not set (CyberLife Technology tools may fail)",
                                "CyberLife Technology tools: Main Directory not set",
                                "CyberLife Technology tools: Catalogue Directory not set",
                                "Key not set (Gameware Development tools may fail)",
                                "Gameware Development tools: Main Directory not set",
                                "Gameware Development tools: Catalogue Directory not set"}));

    // Starts with a stale entry to show that applyFixes empties the list itself, even when nothing
    // fails.
    std::vector<std::string> errors = {"left over"};
    EXPECT_TRUE(RegistryFixer::applyFixes(system, before, errors));
    EXPECT_TRUE(errors.empty());

    // Stored as string values with exactly one terminating zero.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kGamewareDocking.c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // With no data buffer the call reports just the type and the size in bytes. A failure here
    // does not leave the test, so the key is still closed below.
    EXPECT_EQ(RegQueryValueExA(key, "Main Directory", nullptr, &type, nullptr, &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // kMain has 29 characters, so 30 bytes are expected; 31 would mean the zero was written twice.
    EXPECT_EQ(size, kMain.size() + 1);

    // The same analysis now finds every value equal to its proposal, so nothing needs an update.
    const auto after = RegistryFixer::analyze(system, "Docking Station", kMain, kCatalogue);
    EXPECT_EQ(after, fixesFor("set", false,
                              {"CyberLife Technology key is correct",
                               "CyberLife Technology Main Directory is correct",
                               "CyberLife Technology Catalogue Directory is correct",
                               "Gameware Development key is correct",
                               "Gameware Development Main Directory is correct",
                               "Gameware Development Catalogue Directory is correct"}));

    DiagnosticRunner runner(system);
    runner.checkDefaultGame();
    std::vector<DiagnosticResult> expected = {{"Registry: Default Game", "Found: Docking Station",
                                               DiagnosticStatus::Pass, DiagnosticCategory::Registry,
                                               ""}};
    // One row per known game follows the Default Game row, in the order of knownGameNames. Only
    // Docking Station had a key written above.
    for (const std::string_view game : knownGameNames) {
        expected.push_back(game == "Docking Station"
                               ? DiagnosticResult{"Registry: Docking Station",
                                                  "Registry key exists | Main Directory: " + kMain,
                                                  DiagnosticStatus::Pass,
                                                  DiagnosticCategory::Registry, ""}
                               : registryKeyNotFound(game));
    }
    EXPECT_EQ(runner.results, expected);
}

TEST(RegistryOnWine, AKeyThatMayNotBeWrittenFailsWithTheRealStatusAndTheRestIsWritten) {
    RegistrySandbox sandbox;
    // Must come before applyFixes, so that the write meets the refusal.
    ASSERT_TRUE(makeKeyReadOnly(kCyberLifeEngine));
    Win32System system;

    // Empty directories propose no directory values, which leaves one Default Game fix per vendor.
    const auto fixes = RegistryFixer::analyze(system, "Docking Station", "", "");
    ASSERT_EQ(fixes.size(), 2u);
    std::vector<std::string> errors;
    // One refused key makes the result false, yet the other fix must still be applied. Error 5 is
    // ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RegistryFixer::applyFixes(system, fixes, errors));
    const std::vector<std::string> expected = {
        "Failed to fix Software\\CyberLife Technology\\Creatures Engine\\Default Game: "
        "Failed to open key (error 5)"};
    EXPECT_EQ(errors, expected);

    std::string value;
    EXPECT_FALSE(readRegistryValue(system, kCyberLifeEngine, "Default Game", value));
    EXPECT_TRUE(readRegistryValue(system, kGamewareEngine, "Default Game", value));
    EXPECT_EQ(value, "Docking Station");
}

struct LengthCase {
    std::size_t length;  // characters, without the terminating zero
    bool found;
};

class RegistryBufferOnWine : public testing::TestWithParam<LengthCase> {};

// The terminating zero counts towards the limit: 259 characters take 260 bytes and fit, 260 take
// 261 and do not.
TEST_P(RegistryBufferOnWine, AValueIsReadWholeOnlyWhenItFits260Bytes) {
    RegistrySandbox sandbox;
    const std::string text(GetParam().length, 'x');
    ASSERT_TRUE(setStringValue(kGamewareEngine, "Default Game", text));
    Win32System system;

    // The marker tells an empty value that was read (length 0 gives "") from a failed read, which
    // must leave the string alone.
    std::string value = "untouched";
    EXPECT_EQ(readRegistryValue(system, kGamewareEngine, "Default Game", value), GetParam().found);
    EXPECT_EQ(value, GetParam().found ? text : "untouched");
}

INSTANTIATE_TEST_SUITE_P(Lengths, RegistryBufferOnWine,
                         testing::Values(LengthCase{0, true}, LengthCase{259, true},
                                         LengthCase{260, false}, LengthCase{300, false}),
                         [](const auto& test) {
                             // GoogleTest needs unique names of letters, digits and underscores
                             // here, so each length may appear once.
                             return "Length" + std::to_string(test.param.length);
                         });

}  // namespace
