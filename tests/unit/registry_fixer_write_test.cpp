#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/registry_fixer.h"
#include "platform/emulated/emulated_system.h"
#include "recording_system.h"

namespace {

const std::string kClEngine = "Software\\CyberLife Technology\\Creatures Engine";
const std::string kGdEngine = "Software\\Gameware Development\\Creatures Engine";
const std::string kClDs = "Software\\CyberLife Technology\\Docking Station";
const std::string kGdDs = "Software\\Gameware Development\\Docking Station";
const std::string kMain = "C:\\Games\\Docking Station";
const std::string kCatalogue = "C:\\Games\\Docking Station\\Catalogue";

// What the analysis proposes when neither company key exists.
std::vector<RegistryFix> sixFixes() {
    return {
        {kClEngine, "Default Game", "", "Docking Station", "r", true},
        {kClDs, "Main Directory", "", kMain, "r", true},
        {kClDs, "Catalogue Directory", "", kCatalogue, "r", true},
        {kGdEngine, "Default Game", "", "Docking Station", "r", true},
        {kGdDs, "Main Directory", "", kMain, "r", true},
        {kGdDs, "Catalogue Directory", "", kCatalogue, "r", true},
    };
}

// The six values of sixFixes stored, except the ones named in `skip` (key, value name).
void storeSixValues(EmulatedSystem& system,
                    const std::vector<std::pair<std::string, std::string>>& skip = {}) {
    for (const RegistryFix& fix : sixFixes()) {
        if (std::find(skip.begin(), skip.end(), std::pair(fix.keyPath, fix.valueName)) !=
            skip.end()) {
            continue;
        }
        system.setRegistryString(fix.keyPath, fix.valueName, fix.proposedValue);
    }
}

TEST(RegistryFixerApplyFixes, WritesNothingWhenNothingIsFlagged) {
    std::vector<RegistryFix> noneFlagged = sixFixes();
    for (RegistryFix& fix : noneFlagged) fix.needsUpdate = false;
    const std::vector<std::pair<const char*, std::vector<RegistryFix>>> cases = {
        {"empty list", {}},
        {"nothing flagged", noneFlagged},
    };
    for (const auto& [name, fixes] : cases) {
        SCOPED_TRACE(name);
        EmulatedSystem system;
        system.setRegistryString(kClEngine, "Default Game", "Creatures 3");
        const auto registryBefore = system.registryTree();
        RecordingSystem recorder(system);
        std::vector<std::string> errors = {"left from before"};

        EXPECT_TRUE(RegistryFixer::applyFixes(recorder, fixes, errors));

        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(recorder.calls.empty());
        EXPECT_EQ(system.registryTree(), registryBefore);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(RegistryFixerApplyFixes, CreatesMissingCompanyAndGameKeysAlongThePath) {
    EmulatedSystem system;
    std::vector<std::string> errors = {"left from before"};

    EXPECT_TRUE(RegistryFixer::applyFixes(system, sixFixes(), errors));

    EXPECT_TRUE(errors.empty());
    EmulatedSystem expected;
    storeSixValues(expected);
    EXPECT_EQ(system.registryTree(), expected.registryTree());
    EXPECT_TRUE(system.registryKeyExists("Software\\CyberLife Technology"));
    EXPECT_TRUE(system.registryKeyExists("Software\\Gameware Development"));
    EXPECT_TRUE(system.nothingOpen());
}

TEST(RegistryFixerApplyFixes, WritesOnlyFlaggedEntriesAsStringsWithOneTerminatingZero) {
    EmulatedSystem system;
    system.setRegistryString(kClEngine, "Default Game", "Creatures 3");
    system.setRegistryValue(kGdEngine, "Default Game", win::kRegDword, {0x43, 0x33, 0, 0});
    system.setRegistryString(kClDs, "Main Directory", "C:\\Old\\");
    system.setRegistryString(kGdDs, "Main Directory", "D:\\Elsewhere");
    const std::vector<RegistryFix> fixes = {
        {kClEngine, "Default Game", "Creatures 3", "Docking Station", "r", true},
        {kClDs, "Main Directory", "C:\\Old\\", "C:\\Old", "r", false},
        {kGdEngine, "Default Game", "C3", "Docking Station", "r", true},
        {kGdDs, "Main Directory", "D:\\Elsewhere", kMain, "r", true},
        {kGdDs, "Catalogue Directory", "", kCatalogue, "r", false},
    };
    std::vector<std::string> errors;

    EXPECT_TRUE(RegistryFixer::applyFixes(system, fixes, errors));

    EXPECT_TRUE(errors.empty());
    const std::string game = "Docking Station";
    std::vector<std::uint8_t> stored(game.begin(), game.end());
    stored.push_back(0);
    EXPECT_EQ(system.registryValue(kGdEngine, "Default Game"),
              (EmulatedSystem::RegistryValue{win::kRegSz, stored}));
    EmulatedSystem expected;
    expected.setRegistryString(kClEngine, "Default Game", "Docking Station");
    expected.setRegistryString(kGdEngine, "Default Game", "Docking Station");
    expected.setRegistryString(kClDs, "Main Directory", "C:\\Old\\");
    expected.setRegistryString(kGdDs, "Main Directory", kMain);
    EXPECT_EQ(system.registryTree(), expected.registryTree());
    EXPECT_TRUE(system.nothingOpen());
}

struct FailureCase {
    const char* name;
    std::function<void(EmulatedSystem&)> setup;
    std::vector<std::string> errors;
    // The registry afterwards, built from the same setup.
    std::function<void(EmulatedSystem&)> expectedWrites;
};

TEST(RegistryFixerApplyFixes, ReportsEachFailedEntryAndWritesTheOthers) {
    const std::vector<FailureCase> cases = {
        {"key that refuses write access",
         [](EmulatedSystem& s) {
             s.setRegistryString(kClEngine, "Default Game", "Creatures 3");
             s.refuseRegistryAccess(kClEngine, win::kKeySetValue);
         },
         {"Failed to fix Software\\CyberLife Technology\\Creatures Engine\\Default Game: Failed "
          "to open key (error 5)"},
         [](EmulatedSystem& s) {
             s.setRegistryString(kClEngine, "Default Game", "Creatures 3");
             storeSixValues(s, {{kClEngine, "Default Game"}});
         }},
        {"key that cannot be created",
         [](EmulatedSystem& s) { s.failRegistryCreate(kGdDs, 1021); },
         {"Failed to fix Software\\Gameware Development\\Docking Station\\Main Directory: Failed "
          "to create key (error 1021)",
          "Failed to fix Software\\Gameware Development\\Docking Station\\Catalogue Directory: "
          "Failed to create key (error 1021)"},
         [](EmulatedSystem& s) {
             storeSixValues(s, {{kGdDs, "Main Directory"}, {kGdDs, "Catalogue Directory"}});
         }},
        {"value that cannot be set, with a negative status; the created key stays",
         [](EmulatedSystem& s) { s.failRegistrySet(kClDs, -2147024891); },
         {"Failed to fix Software\\CyberLife Technology\\Docking Station\\Main Directory: Failed "
          "to set value (error -2147024891)",
          "Failed to fix Software\\CyberLife Technology\\Docking Station\\Catalogue Directory: "
          "Failed to set value (error -2147024891)"},
         [](EmulatedSystem& s) {
             s.createRegistryKey(kClDs);
             storeSixValues(s, {{kClDs, "Main Directory"}, {kClDs, "Catalogue Directory"}});
         }},
        {"one failure in each company",
         [](EmulatedSystem& s) {
             s.setRegistryString(kClEngine, "Default Game", "Creatures 3");
             s.refuseRegistryAccess(kClEngine, win::kKeySetValue);
             s.failRegistrySet(kGdEngine, 1018);
         },
         {"Failed to fix Software\\CyberLife Technology\\Creatures Engine\\Default Game: Failed "
          "to open key (error 5)",
          "Failed to fix Software\\Gameware Development\\Creatures Engine\\Default Game: Failed "
          "to set value (error 1018)"},
         [](EmulatedSystem& s) {
             s.setRegistryString(kClEngine, "Default Game", "Creatures 3");
             s.createRegistryKey(kGdEngine);
             storeSixValues(s, {{kClEngine, "Default Game"}, {kGdEngine, "Default Game"}});
         }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedSystem system;
        c.setup(system);
        std::vector<std::string> errors = {"left from before"};

        EXPECT_FALSE(RegistryFixer::applyFixes(system, sixFixes(), errors));

        EXPECT_EQ(errors, c.errors);
        EmulatedSystem expected;
        c.expectedWrites(expected);
        EXPECT_EQ(system.registryTree(), expected.registryTree());
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(RegistryFixerWriteValue, OpensOrCreatesWithSetValueAccessAndStoresTheTextWithItsZero) {
    EmulatedSystem system;
    system.createRegistryKey(kClEngine);
    system.setRegistryString("Software\\Refusing", "Value", "old");
    system.refuseRegistryAccess("Software\\Refusing", win::kKeySetValue);
    system.failRegistryCreate("Software\\Uncreatable", 1021);
    RecordingSystem recorder(system);
    std::string error = "untouched";

    EXPECT_TRUE(RegistryFixer::writeValue(recorder, kClEngine, "Default Game",
                                          std::string(259, 'x'), error));
    EXPECT_TRUE(RegistryFixer::writeValue(recorder, kGdDs, "Main Directory", "", error));
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(RegistryFixer::writeValue(recorder, "Software\\Refusing", "Value", "new", error));
    EXPECT_EQ(error, "Failed to open key (error 5)");
    EXPECT_FALSE(
        RegistryFixer::writeValue(recorder, "Software\\Uncreatable", "Value", "new", error));
    EXPECT_EQ(error, "Failed to create key (error 1021)");

    const std::vector<std::string> calls = {
        "open " + kClEngine + " options 0 access 0x2",
        "set Default Game type 1 size 260",
        "close",
        "open " + kGdDs + " options 0 access 0x2",
        "create " + kGdDs + " options 0 access 0x2",
        "set Main Directory type 1 size 1",
        "close",
        "open Software\\Refusing options 0 access 0x2",
        "open Software\\Uncreatable options 0 access 0x2",
        "create Software\\Uncreatable options 0 access 0x2",
    };
    EXPECT_EQ(recorder.calls, calls);
    std::vector<std::uint8_t> stored(259, 'x');
    stored.push_back(0);
    EXPECT_EQ(system.registryValue(kClEngine, "Default Game"),
              (EmulatedSystem::RegistryValue{win::kRegSz, stored}));
    EXPECT_EQ(system.registryValue(kGdDs, "Main Directory"),
              (EmulatedSystem::RegistryValue{win::kRegSz, {0}}));
    EXPECT_EQ(system.registryValue("Software\\Refusing", "Value"),
              (EmulatedSystem::RegistryValue{win::kRegSz, {'o', 'l', 'd', 0}}));
    EXPECT_FALSE(system.registryKeyExists("Software\\Uncreatable"));
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DiagnosticRunnerApplyRegistryFixes, EmptyFixListSucceedsWithNoErrors) {
    EmulatedSystem system;
    const auto registryBefore = system.registryTree();
    DiagnosticRunner runner(system);
    std::vector<std::string> errors = {"left from before"};

    EXPECT_TRUE(runner.applyRegistryFixes(errors));

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(system.registryTree(), registryBefore);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DiagnosticRunnerApplyRegistryFixes, WritesTheAnalysisSoTheNextAnalysisFindsNothingToFix) {
    EmulatedSystem system;
    system.setRegistryString(kClEngine, "Default Game", "Creatures 3");
    system.setRegistryString(kGdDs, "Main Directory", kMain + "\\");
    DiagnosticRunner runner(system);
    runner.detectedGame = "Docking Station";
    runner.mainDirectory = kMain;
    runner.catalogueDirectory = kCatalogue;
    runner.analyzeRegistryMismatches();
    const auto resultsBefore = runner.results;
    const auto fixesBefore = runner.registryFixes;
    std::vector<std::string> errors;

    EXPECT_TRUE(runner.applyRegistryFixes(errors));

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(runner.results, resultsBefore);
    EXPECT_EQ(runner.registryFixes, fixesBefore);
    EmulatedSystem expected;
    storeSixValues(expected, {{kGdDs, "Main Directory"}});
    expected.setRegistryString(kGdDs, "Main Directory", kMain + "\\");
    EXPECT_EQ(system.registryTree(), expected.registryTree());

    runner.results.clear();
    runner.analyzeRegistryMismatches();
    ASSERT_EQ(runner.results.size(), 1u);
    EXPECT_EQ(runner.results[0].status, DiagnosticStatus::Pass);
    for (const RegistryFix& fix : runner.registryFixes) EXPECT_FALSE(fix.needsUpdate);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DiagnosticRunnerApplyRegistryFixes, ReturnsFalseWithTheFixerErrors) {
    EmulatedSystem system;
    system.failRegistryCreate(kGdEngine, 5);
    DiagnosticRunner runner(system);
    runner.registryFixes = {{kGdEngine, "Default Game", "", "Creatures 3", "r", true}};
    std::vector<std::string> errors;

    EXPECT_FALSE(runner.applyRegistryFixes(errors));

    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Failed to fix Software\\Gameware Development\\Creatures Engine\\Default "
                          "Game: Failed to create key (error 5)"}));
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace
