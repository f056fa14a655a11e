// A whole run against a game that runs with other rights than the tool: its objects
// exist but refuse to be opened. Only the rows that the refusal touches change; every
// other row is the healthy run's, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/healthy_session.h"

namespace {

const std::string kSameRights =
    "Run the tools with the same rights as the game (both as administrator, or neither)";

std::vector<DiagnosticResult> healthyRun() {
    EmulatedSystem system;
    installHealthySession(system);
    DiagnosticRunner runner(system);
    runner.runAll();
    return runner.results;
}

// The healthy run's rows with the named ones replaced.
std::vector<DiagnosticResult> healthyRunWith(const std::vector<DiagnosticResult>& changed) {
    std::vector<DiagnosticResult> rows = healthyRun();
    for (const DiagnosticResult& row : changed) {
        for (DiagnosticResult& healthy : rows) {
            if (healthy.testName == row.testName) healthy = row;
        }
    }
    return rows;
}

// Row by row, so that a difference names the row and the field.
void expectRows(const std::vector<DiagnosticResult>& actual,
                const std::vector<DiagnosticResult>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected[i].testName);
        EXPECT_EQ(actual[i].testName, expected[i].testName);
        EXPECT_EQ(actual[i].details, expected[i].details);
        EXPECT_EQ(statusWord(actual[i].status), std::string(statusWord(expected[i].status)));
        EXPECT_EQ(categoryWord(actual[i].category),
                  std::string(categoryWord(expected[i].category)));
        EXPECT_EQ(actual[i].recommendation, expected[i].recommendation);
    }
}

TEST(RefusedAccessRun, ObjectsThatRefuseChangeOnlyTheSharedMemoryAndConnectionRows) {
    EmulatedSystem system;
    installHealthySession(system);
    for (const char* suffix : {"_mutex", "_request", "_result", "_mem"}) {
        system.restrictObjectAccess(std::string(kHealthyGame) + suffix, 0);
    }
    DiagnosticRunner runner(system);
    runner.runAll();

    const std::vector<DiagnosticResult> expected = healthyRunWith({
        {"Shared Memory: Docking Station",
         "Access refused (IPC objects exist but this tool may not open them)",
         DiagnosticStatus::Fail, DiagnosticCategory::SharedMemory, kSameRights},
        {"Connection Test", "Connection failed: Failed to open mutex (access refused)",
         DiagnosticStatus::Fail, DiagnosticCategory::Connection, kSameRights},
    });
    expectRows(runner.results, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(RefusedAccessRun, ARefusedEngineProcessChangesItsRowsAndWhatFollowsFromThem) {
    EmulatedSystem system;
    const std::uint32_t pid = installHealthySession(system);
    // The same engine, listed and named by its block, but refusing every open.
    system.endProcess(pid);
    EmulatedSystem::ProcessSetup refused;
    refused.exeName = u"engine.exe";
    refused.imagePath = std::string(kHealthyFolder) + "\\engine.exe";
    refused.pid = pid;
    refused.openable = false;
    system.addProcess(refused);
    DiagnosticRunner runner(system);
    runner.runAll();

    const std::string id = std::to_string(pid);
    expectRows(
        runner.results,
        healthyRunWith({
            // The process is still found and counted, without its path, so the engine
            // directory stays unknown.
            {"Actual Running Game Detection", "Could not determine engine working directory",
             DiagnosticStatus::Info, DiagnosticCategory::Platform, ""},
            // Without the engine directory the game stays unknown: the analysis says so.
            {"Registry Mismatch Analysis", "Cannot analyze mismatches - actual game name unknown",
             DiagnosticStatus::Info, DiagnosticCategory::Registry, ""},
            {"Shared Memory: Docking Station",
             "Access refused (PID " + id + " exists but this tool may not open it) | IPC: MRS",
             DiagnosticStatus::Fail, DiagnosticCategory::SharedMemory, kSameRights},
            {"Connection Test", "Failed to execute: Failed to open engine process (access refused)",
             DiagnosticStatus::Fail, DiagnosticCategory::Connection, kSameRights},
        }));
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace
