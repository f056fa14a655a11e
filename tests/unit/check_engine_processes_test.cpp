/*
 * Runs checkEngineProcesses on an emulated process list and compares its whole outcome. A test
 * adds processes to the emulated system, builds a runner on it, directly or through a wrapper that
 * injects faults, and runs the check once. It then compares three things: the single result row,
 * the runner's list of engines, and the system's open handles, of which none may be left. An
 * engine whose path cannot be had still counts, so the row and the list agree even when opening or
 * querying a process fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "platform/fault_injecting_system.h"
#include "tests/unit/discovery_fixtures.h"

namespace {

// Compared as a whole row, so a changed word in the advice breaks both tests that end without an
// engine.
const DiagnosticResult kNoEngine{"Engine Process Detection", "No engine processes found",
                                 DiagnosticStatus::Fail, DiagnosticCategory::Process,
                                 "Start the Creatures engine (Docking Station, Creatures 3, etc.)"};

// A passing row carries an empty recommendation; only its details differ between the tests.
DiagnosticResult found(const std::string& details) {
    return {"Engine Process Detection", details, DiagnosticStatus::Pass,
            DiagnosticCategory::Process, ""};
}

TEST(CheckEngineProcesses, NoEngineRunningFailsWithTheAdvice) {
    EmulatedSystem system;
    // None of the three names is an engine: the second has a suffix after engine.exe and the third
    // has letters before it, so a search for the text inside the name would wrongly match both.
    addEngineProcess(system, 10, "C:\\Windows\\explorer.exe", u"explorer.exe");
    addEngineProcess(system, 11, "C:\\Tools\\engine.exe.bak", u"engine.exe.bak");
    addEngineProcess(system, 12, "C:\\Tools\\myengine.exe", u"myengine.exe");
    DiagnosticRunner runner(system);
    // An entry left from an earlier run must be gone afterwards, even when the check finds nothing
    // to put in its place.
    runner.processes.push_back({"stale.exe", 99, "C:\\old"});

    runner.checkEngineProcesses();

    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{kNoEngine});
    EXPECT_TRUE(runner.processes.empty());
    EXPECT_TRUE(system.nothingOpen());
}

TEST(CheckEngineProcesses, SnapshotThatCannotBeTakenCountsAsNoEngine) {
    EmulatedSystem system;
    addEngineProcess(system, 4120, "C:\\DS\\engine.exe");
    FaultInjectingSystem faults(system);
    // The engine is there, but no snapshot shows it. The row is the same as for an empty system,
    // not an error of its own.
    faults.failEveryCall(FaultInjectingSystem::Operation::Snapshot);
    DiagnosticRunner runner(faults);

    runner.checkEngineProcesses();

    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{kNoEngine});
    EXPECT_TRUE(runner.processes.empty());
    EXPECT_TRUE(system.nothingOpen());
}

TEST(CheckEngineProcesses, OneEngineIsRecordedWithItsImagePath) {
    EmulatedSystem system;
    addEngineProcess(system, 4120, "C:\\Program Files\\Docking Station\\engine.exe");
    DiagnosticRunner runner(system);

    runner.checkEngineProcesses();

    EXPECT_EQ(runner.results,
              std::vector<DiagnosticResult>{found("Found 1 process(es): engine.exe (PID 4120)")});
    const std::vector<EngineProcessInfo> expected{
        {"engine.exe", 4120, "C:\\Program Files\\Docking Station\\engine.exe"}};
    EXPECT_EQ(runner.processes, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(CheckEngineProcesses, ThreeEnginesInSnapshotOrderInTheirOwnCase) {
    EmulatedSystem system;
    addEngineProcess(system, 7312, "C:\\C3\\engine.exe");
    addEngineProcess(system, 50, "C:\\Windows\\notepad.exe", u"notepad.exe");
    // The PIDs 7312, 20 and 4120 are in no numeric order, so the expected text proves that the
    // snapshot's order is kept. ENGINE.EXE matches without regard to case and is reported as it is
    // spelled.
    addEngineProcess(system, 20, "D:\\DS\\DockingStation.exe", u"DockingStation.exe");
    addEngineProcess(system, 4120, "E:\\CV\\ENGINE.EXE", u"ENGINE.EXE");
    DiagnosticRunner runner(system);

    runner.checkEngineProcesses();

    EXPECT_EQ(runner.results,
              std::vector<DiagnosticResult>{
                  found("Found 3 process(es): engine.exe (PID 7312), DockingStation.exe (PID 20), "
                        "ENGINE.EXE (PID 4120)")});
    const std::vector<EngineProcessInfo> expected{
        {"engine.exe", 7312, "C:\\C3\\engine.exe"},
        {"DockingStation.exe", 20, "D:\\DS\\DockingStation.exe"},
        {"ENGINE.EXE", 4120, "E:\\CV\\ENGINE.EXE"}};
    EXPECT_EQ(runner.processes, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(CheckEngineProcesses, EngineWhosePathCannotBeObtainedIsStillListed) {
    EmulatedSystem system;
    // The first open fails as for a process that ended after the snapshot.
    addEngineProcess(system, 30, "C:\\A\\c2e.exe", u"c2e.exe");
    FaultInjectingSystem faults(system);
    // Only the first open fails. PID 30 comes first in the snapshot, so the failure falls on it
    // and the later opens go through.
    faults.failCall(FaultInjectingSystem::Operation::OpenProcess, 1);
    EmulatedSystem::ProcessSetup silent;
    silent.exeName = u"lc2e.exe";
    silent.imagePath = "C:\\B\\lc2e.exe";
    silent.pid = 31;
    // This process opens but its path query fails, so the handle is already held when the failure
    // comes and must still be closed.
    silent.queryable = false;
    system.addProcess(silent);
    // A path that does not fit the 260-byte buffer fails the query.
    const std::string longPath = "C:\\" + std::string(300, 'x') + "\\creatures3.exe";
    // The path has 3 + 300 + 15 = 318 characters, well over the buffer. The name still comes
    // whole, since the snapshot gives it.
    addEngineProcess(system, 32, longPath, u"creatures3.exe");
    addEngineProcess(system, 33, "C:\\D\\engine.exe");
    DiagnosticRunner runner(faults);

    runner.checkEngineProcesses();

    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{
                                  found("Found 4 process(es): c2e.exe (PID 30), lc2e.exe (PID 31), "
                                        "creatures3.exe (PID 32), engine.exe (PID 33)")});
    const std::vector<EngineProcessInfo> expected{{"c2e.exe", 30, ""},
                                                  {"lc2e.exe", 31, ""},
                                                  {"creatures3.exe", 32, ""},
                                                  {"engine.exe", 33, "C:\\D\\engine.exe"}};
    EXPECT_EQ(runner.processes, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(CheckEngineProcesses, AnEngineThatRefusesToBeOpenedIsCountedWithoutItsPath) {
    EmulatedSystem system;
    addEngineProcess(system, 4120, "C:\\DS\\engine.exe");
    EmulatedSystem::ProcessSetup refused;
    refused.exeName = u"creatures3.exe";
    refused.imagePath = "C:\\Program Files\\Creatures 3\\creatures3.exe";
    refused.pid = 7312;
    // Here the refusal belongs to the process itself and not to a numbered call, so it does not
    // depend on the order of the opens.
    refused.openable = false;
    system.addProcess(refused);
    DiagnosticRunner runner(system);

    runner.checkEngineProcesses();

    EXPECT_EQ(runner.results,
              std::vector<DiagnosticResult>{
                  found("Found 2 process(es): engine.exe (PID 4120), creatures3.exe (PID 7312)")});
    const std::vector<EngineProcessInfo> expected{{"engine.exe", 4120, "C:\\DS\\engine.exe"},
                                                  {"creatures3.exe", 7312, ""}};
    EXPECT_EQ(runner.processes, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(CheckEngineProcesses, NonAsciiNameIsNarrowedByLowByteForMatchAndRecord) {
    EmulatedSystem system;
    // U+0145 narrows to 'E', so the name reads Engine.exe; U+00C9 narrows to 0xC9, which
    // no ASCII lowering turns into 'e'.
    addEngineProcess(system, 8, "C:\\X\\\xC5\x85ngine.exe", u"\u0145ngine.exe");
    addEngineProcess(system, 9, "C:\\Y\\\xC3\x89ngine.exe", u"\u00c9ngine.exe");
    DiagnosticRunner runner(system);

    runner.checkEngineProcesses();

    EXPECT_EQ(runner.results,
              std::vector<DiagnosticResult>{found("Found 1 process(es): Engine.exe (PID 8)")});
    // The name is recorded narrowed, while the path keeps both UTF-8 bytes of U+0145, C5 85.
    const std::vector<EngineProcessInfo> expected{{"Engine.exe", 8, "C:\\X\\\xC5\x85ngine.exe"}};
    EXPECT_EQ(runner.processes, expected);
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace
