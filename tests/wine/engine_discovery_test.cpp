// Engine discovery through Win32System with real processes: the process snapshot finds
// the emulator under its engine name with its pid and image path, and the engine
// directory and game come from the machine.cfg beside the real executable.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/running_engine.h"
#include "tests/support/printers.h"

namespace {

TEST(EngineProcesses, TheSnapshotFindsTheEngineWithItsPidAndImagePath) {
    RunningEngine docking("Docking Station", "", {}, "DockingStation.exe");
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    DiagnosticRunner runner(system);
    runner.checkEngineProcesses();

    const std::vector<EngineProcessInfo> expected = {
        {"DockingStation.exe", docking.engine.pid(), docking.install.executable()}};
    EXPECT_EQ(runner.processes, expected);
    ASSERT_EQ(runner.results.size(), 1u);
    const DiagnosticResult found{"Engine Process Detection",
                                 "Found 1 process(es): DockingStation.exe (PID " +
                                     std::to_string(docking.engine.pid()) + ")",
                                 DiagnosticStatus::Pass, DiagnosticCategory::Process, ""};
    EXPECT_EQ(runner.results[0], found);
}

TEST(EngineProcesses, NoEngineRunning) {
    Win32System system;
    DiagnosticRunner runner(system);
    runner.checkEngineProcesses();

    EXPECT_TRUE(runner.processes.empty());
    const std::vector<DiagnosticResult> expected = {
        {"Engine Process Detection", "No engine processes found", DiagnosticStatus::Fail,
         DiagnosticCategory::Process,
         "Start the Creatures engine (Docking Station, Creatures 3, etc.)"}};
    EXPECT_EQ(runner.results, expected);
}

struct EngineSetup {
    std::string folder;
    std::string machineCfg;
    std::vector<std::string> args;
    std::string exeName = "engine.exe";
};

struct DetectCase {
    const char* name;
    std::vector<EngineSetup> engines;  // started in this order
    DiagnosticStatus status;
    std::string details;
    std::string recommendation;
    // "{dir}" stands for the first engine's directory.
    std::string mainDirectory;
    std::string catalogueDirectory;
};

std::string inDirectory(std::string text, const std::string& directory) {
    const auto at = text.find("{dir}");
    if (at != std::string::npos) text.replace(at, 5, directory);
    return text;
}

class RunningGameDetection : public testing::TestWithParam<DetectCase> {};

TEST_P(RunningGameDetection, FindsTheDirectoryAndReadsItsMachineCfg) {
    const DetectCase& param = GetParam();
    std::vector<std::unique_ptr<RunningEngine>> engines;
    for (const EngineSetup& setup : param.engines) {
        engines.push_back(std::make_unique<RunningEngine>(setup.folder, setup.machineCfg,
                                                          setup.args, setup.exeName));
        ASSERT_TRUE(engines.back()->ready()) << engines.back()->error();
    }
    const std::string directory = engines.front()->install.directory();

    Win32System system;
    DiagnosticRunner runner(system);
    runner.detectRunningGame();

    const std::vector<DiagnosticResult> expected = {{"Actual Running Game Detection", param.details,
                                                     param.status, DiagnosticCategory::Platform,
                                                     param.recommendation}};
    EXPECT_EQ(runner.results, expected);
    const bool identified = param.status == DiagnosticStatus::Pass;
    EXPECT_EQ(runner.detectedGame,
              identified ? param.details.substr(std::string("Detected: ").size()) : "");
    EXPECT_EQ(runner.mainDirectory, inDirectory(param.mainDirectory, directory));
    EXPECT_EQ(runner.catalogueDirectory, inDirectory(param.catalogueDirectory, directory));
}

const std::string kCfgDockingStation =
    "\"Game Name\" \"Docking Station\"\n\"Main Directory\" \"Main\"\n"
    "\"Catalogue Directory\" \"Catalogue\\\"\n";

INSTANTIATE_TEST_SUITE_P(
    RealEngine, RunningGameDetection,
    testing::Values(
        DetectCase{"ByTheEnginesHeader",
                   {{"Docking Station", kCfgDockingStation, {}}},
                   DiagnosticStatus::Pass,
                   "Detected: Docking Station",
                   "",
                   "{dir}\\Main",
                   "{dir}\\Catalogue\\"},
        DetectCase{"ByTheProcessListWhenThereIsNoMapping",
                   {{"Creatures 3", "\"Game Name\" \"Creatures 3\"\r\n", {"--without", "mem"}}},
                   DiagnosticStatus::Pass,
                   "Detected: Creatures 3",
                   "",
                   "",
                   ""},
        DetectCase{"ByTheProcessListWhenTheHeaderNamesAnEndedProcess",
                   {{"Village",
                     "\"Game Name\" \"Creatures Village\"\n",
                     {"--game", "Creatures Village", "--pid", "4000000000"}}},
                   DiagnosticStatus::Pass,
                   "Detected: Creatures Village",
                   "",
                   "",
                   ""},
        // The game runs with other rights: its header refuses, its process still tells
        // its path (as on Windows for a game run as administrator).
        DetectCase{"ByTheProcessListWhenTheHeaderRefusesAccess",
                   {{"Docking Station", kCfgDockingStation, {"--deny", "mem"}}},
                   DiagnosticStatus::Pass,
                   "Detected: Docking Station",
                   "",
                   "{dir}\\Main",
                   "{dir}\\Catalogue\\"},
        DetectCase{
            "NowhereWhenTheHeaderAndTheProcessRefuseAccess",
            {{"Docking Station", kCfgDockingStation, {"--deny", "mem", "--deny", "process"}}},
            DiagnosticStatus::Info,
            "Could not determine engine working directory",
            "",
            "",
            ""},
        DetectCase{"DockingStationsHeaderBeforeCreatures3s",
                   {{"Docking Station", kCfgDockingStation, {}},
                    {"Creatures 3", "\"Game Name\" \"Creatures 3\"\n", {"--game", "Creatures 3"}}},
                   DiagnosticStatus::Pass,
                   "Detected: Docking Station",
                   "",
                   "{dir}\\Main",
                   "{dir}\\Catalogue\\"},
        DetectCase{"GameFromAnAbsoluteMainDirectory",
                   {{"DS", "\"Main Directory\" \"D:\\Games\\Docking Station\\Main\\\"\n", {}}},
                   DiagnosticStatus::Pass,
                   "Detected: Docking Station",
                   "",
                   "D:\\Games\\Docking Station\\Main\\",
                   ""},
        DetectCase{"NoMachineCfg",
                   {{"Docking Station", "", {}}},
                   DiagnosticStatus::Warn,
                   "Could not determine specific game name from machine.cfg",
                   "Check that machine.cfg exists and contains 'Game Name' key",
                   "",
                   ""},
        DetectCase{"NoEngineDirectory",
                   {{"Docking Station", kCfgDockingStation, {"--pid", "4000000000"}, "game.exe"}},
                   DiagnosticStatus::Info,
                   "Could not determine engine working directory",
                   "",
                   "",
                   ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
