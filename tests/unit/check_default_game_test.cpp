#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "recording_system.h"

namespace {

const std::string kEngineKey = "Software\\Gameware Development\\Creatures Engine";
const std::string kDockingStationKey = "Software\\Gameware Development\\Docking Station";
const std::string kCreatures3Key = "Software\\Gameware Development\\Creatures 3";
const std::string kCreaturesVillageKey = "Software\\Gameware Development\\Creatures Village";

constexpr auto Pass = DiagnosticStatus::Pass;
constexpr auto Fail = DiagnosticStatus::Fail;
constexpr auto Info = DiagnosticStatus::Info;
constexpr auto Registry = DiagnosticCategory::Registry;

const DiagnosticResult kDefaultGameMissing{
    "Registry: Default Game",
    "Not found: HKCU\\Software\\Gameware Development\\Creatures Engine\\Default Game", Fail,
    Registry, "This registry key is set when a game is running. Start the engine."};

DiagnosticResult defaultGameFound(const std::string& details) {
    return {"Registry: Default Game", details, Pass, Registry, ""};
}
DiagnosticResult gameRecord(const std::string& game, DiagnosticStatus status,
                            const std::string& details) {
    return {"Registry: " + game, details, status, Registry, ""};
}
const DiagnosticResult kNoDockingStation =
    gameRecord("Docking Station", Info, "Registry key not found");
const DiagnosticResult kNoCreatures3 = gameRecord("Creatures 3", Info, "Registry key not found");
const DiagnosticResult kNoCreaturesVillage =
    gameRecord("Creatures Village", Info, "Registry key not found");

struct Case {
    const char* name;
    std::function<void(EmulatedSystem&)> setup;
    std::vector<DiagnosticResult> records;
};

TEST(CheckDefaultGame, AppendsTheDefaultGameRecordAndOneRecordPerKnownGame) {
    const std::vector<Case> cases = {
        {"nothing installed",
         [](EmulatedSystem&) {},
         {kDefaultGameMissing, kNoDockingStation, kNoCreatures3, kNoCreaturesVillage}},
        {"company key without Default Game",
         [](EmulatedSystem& s) { s.createRegistryKey(kEngineKey); },
         {kDefaultGameMissing, kNoDockingStation, kNoCreatures3, kNoCreaturesVillage}},
        {"Default Game names Docking Station",
         [](EmulatedSystem& s) {
             s.setRegistryString(kEngineKey, "Default Game", "Docking Station");
         },
         {defaultGameFound("Found: Docking Station"), kNoDockingStation, kNoCreatures3,
          kNoCreaturesVillage}},
        {"Default Game names a game that is not installed",
         [](EmulatedSystem& s) { s.setRegistryString(kEngineKey, "Default Game", "Creatures 3"); },
         {defaultGameFound("Found: Creatures 3"), kNoDockingStation, kNoCreatures3,
          kNoCreaturesVillage}},
        {"Default Game empty",
         [](EmulatedSystem& s) { s.setRegistryString(kEngineKey, "Default Game", ""); },
         {defaultGameFound("Found: "), kNoDockingStation, kNoCreatures3, kNoCreaturesVillage}},
        {"Default Game of 300 characters",
         [](EmulatedSystem& s) {
             s.setRegistryString(kEngineKey, "Default Game", std::string(300, 'D'));
         },
         {kDefaultGameMissing, kNoDockingStation, kNoCreatures3, kNoCreaturesVillage}},
        {"Default Game stored as a 32-bit number",
         [](EmulatedSystem& s) {
             s.setRegistryValue(kEngineKey, "Default Game", win::kRegDword, {0x43, 0x33, 0, 0});
         },
         {defaultGameFound("Found: C3"), kNoDockingStation, kNoCreatures3, kNoCreaturesVillage}},
        {"per-game keys with, without and with an empty Main Directory",
         [](EmulatedSystem& s) {
             s.setRegistryString(kDockingStationKey, "Main Directory",
                                 "C:\\Games\\Docking Station\\");
             s.setRegistryString(kCreatures3Key, "Catalogue Directory", "C:\\C3\\Catalogue");
             s.setRegistryString(kCreaturesVillageKey, "Main Directory", "");
         },
         {kDefaultGameMissing,
          gameRecord("Docking Station", Pass,
                     "Registry key exists | Main Directory: C:\\Games\\Docking Station\\"),
          gameRecord("Creatures 3", Pass, "Registry key exists"),
          gameRecord("Creatures Village", Pass, "Registry key exists | Main Directory: ")}},
        {"Main Directory too long for the buffer is left out",
         [](EmulatedSystem& s) {
             s.setRegistryString(kCreatures3Key, "Main Directory", std::string(300, 'M'));
         },
         {kDefaultGameMissing, kNoDockingStation,
          gameRecord("Creatures 3", Pass, "Registry key exists"), kNoCreaturesVillage}},
        {"per-game key that refuses read access",
         [](EmulatedSystem& s) {
             s.setRegistryString(kCreaturesVillageKey, "Main Directory", "C:\\CV");
             s.refuseRegistryAccess(kCreaturesVillageKey, win::kKeyRead);
         },
         {kDefaultGameMissing, kNoDockingStation, kNoCreatures3, kNoCreaturesVillage}},
        {"only the CyberLife Technology keys are set",
         [](EmulatedSystem& s) {
             s.setRegistryString("Software\\CyberLife Technology\\Creatures Engine", "Default Game",
                                 "Docking Station");
             s.setRegistryString("Software\\CyberLife Technology\\Docking Station",
                                 "Main Directory", "C:\\DS");
             s.setRegistryString("Software\\CyberLife Technology\\Creatures 3", "Main Directory",
                                 "C:\\C3");
         },
         {kDefaultGameMissing, kNoDockingStation, kNoCreatures3, kNoCreaturesVillage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedSystem system;
        c.setup(system);
        const auto registryBefore = system.registryTree();
        DiagnosticRunner runner(system);

        runner.checkDefaultGame();

        EXPECT_EQ(runner.results, c.records);
        EXPECT_TRUE(runner.registryFixes.empty());
        EXPECT_EQ(system.registryTree(), registryBefore);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(CheckDefaultGame, ReadsEachKeyWithReadAccessAndClosesIt) {
    EmulatedSystem system;
    system.setRegistryString(kEngineKey, "Default Game", "Creatures 3");
    system.setRegistryString(kCreatures3Key, "Main Directory", "C:\\C3");
    RecordingSystem recorder(system);
    DiagnosticRunner runner(recorder);

    runner.checkDefaultGame();

    const std::vector<std::string> calls = {
        "open Software\\Gameware Development\\Creatures Engine options 0 access 0x20019",
        "query Default Game no type size 260",
        "close",
        "open Software\\Gameware Development\\Docking Station options 0 access 0x20019",
        "open Software\\Gameware Development\\Creatures 3 options 0 access 0x20019",
        "query Main Directory no type size 260",
        "close",
        "open Software\\Gameware Development\\Creatures Village options 0 access 0x20019",
    };
    EXPECT_EQ(recorder.calls, calls);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(CheckDefaultGame, FailedMainDirectoryQueryKeepsThePassAndClosesTheKey) {
    EmulatedSystem system;
    system.setRegistryString(kDockingStationKey, "Main Directory", "C:\\DS");
    DiagnosticRunner runner(system);
    // With no company key, Default Game is never queried: the first query is Docking
    // Station's Main Directory.
    system.failCall(EmulatedSystem::Operation::RegQueryValue, 1);

    runner.checkDefaultGame();

    ASSERT_EQ(runner.results.size(), 4u);
    EXPECT_EQ(runner.results[1], gameRecord("Docking Station", Pass, "Registry key exists"));
    EXPECT_TRUE(system.nothingOpen());
}

TEST(CheckDefaultGame, TwoRunsOverTheSameRegistryGiveTheSameRecords) {
    EmulatedSystem system;
    system.setRegistryString(kEngineKey, "Default Game", "Docking Station");
    system.setRegistryString(kDockingStationKey, "Main Directory", "C:\\DS");
    DiagnosticRunner runner(system);

    runner.checkDefaultGame();
    runner.checkDefaultGame();

    ASSERT_EQ(runner.results.size(), 8u);
    EXPECT_EQ(std::vector(runner.results.begin(), runner.results.begin() + 4),
              std::vector(runner.results.begin() + 4, runner.results.end()));
    EXPECT_EQ(runner.results[1],
              gameRecord("Docking Station", Pass, "Registry key exists | Main Directory: C:\\DS"));
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace
