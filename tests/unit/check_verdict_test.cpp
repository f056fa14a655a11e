#include "cli/check_verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/healthy_session.h"

namespace {

DiagnosticResult connectionResult(DiagnosticStatus status, std::string details) {
    return {"Connection Test", std::move(details), status, DiagnosticCategory::Connection, ""};
}

RegistryFix fix(bool needsUpdate) {
    return {"Software\\Gameware Development\\Creatures Engine",
            "Default Game",
            "Creatures 3",
            "Docking Station",
            "",
            needsUpdate};
}

TEST(CheckVerdict, LooksOnlyAtTheConnectionTestAndTheFixList) {
    const DiagnosticResult sharedMemoryFail{
        "Shared Memory: Creatures 3",
        "Memory object not found (no IPC objects exist for this game)", DiagnosticStatus::Fail,
        DiagnosticCategory::SharedMemory, "Start Creatures 3 or ensure it sets up IPC correctly"};
    const DiagnosticResult passed =
        connectionResult(DiagnosticStatus::Pass, "Successfully executed test command");
    const DiagnosticResult skipped =
        connectionResult(DiagnosticStatus::Info, "Skipped (no engine process detected)");
    const DiagnosticResult noMutex = connectionResult(
        DiagnosticStatus::Fail, "Connection failed: Failed to open mutex (is the game running?)");
    // An engine that answered, but with an error: the test failed, so tools cannot rely on it.
    const DiagnosticResult caosError = connectionResult(
        DiagnosticStatus::Fail, std::string("CAOS error (code -1): ### Error:\nbad\0end", 40));
    // A row of another category with the same name is not the connection test.
    DiagnosticResult impostor = passed;
    impostor.category = DiagnosticCategory::Socket;

    struct Case {
        std::vector<DiagnosticResult> results;
        std::vector<RegistryFix> fixes;
        bool answered;
        std::size_t fixesNeeded;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{sharedMemoryFail, passed},
         {fix(false), fix(false)},
         true,
         0,
         "Docking Station is reachable and no registry fix is needed"},
        {{passed},
         {fix(true), fix(false)},
         true,
         1,
         "Docking Station is reachable, but 1 registry value needs fixing (Fix Registry in "
         "quenlark.exe writes them)"},
        {{passed},
         {fix(true), fix(true), fix(true)},
         true,
         3,
         "Docking Station is reachable, but 3 registry values need fixing (Fix Registry in "
         "quenlark.exe writes them)"},
        {{skipped},
         {},
         false,
         0,
         "Docking Station is not reachable: Skipped (no engine process detected)"},
        {{noMutex},
         {fix(true), fix(true)},
         false,
         2,
         "Docking Station is not reachable: Connection failed: Failed to open mutex (is the game "
         "running?); 2 registry values need fixing (Fix Registry in quenlark.exe writes them)"},
        {{caosError},
         {},
         false,
         0,
         "Docking Station is not reachable: CAOS error (code -1): ### Error:\\x0Abad\\x00end"},
        {{sharedMemoryFail, impostor},
         {},
         false,
         0,
         "Docking Station is not reachable: no connection test was run"},
        {{}, {}, false, 0, "Docking Station is not reachable: no connection test was run"},
    };
    for (const Case& c : cases) {
        RunnerState state;
        state.results = c.results;
        state.registryFixes = c.fixes;
        const CheckVerdict verdict = judgeForScripts(state);
        EXPECT_EQ(verdict.engineAnswered, c.answered) << c.message;
        EXPECT_EQ(verdict.fixesNeeded, c.fixesNeeded) << c.message;
        EXPECT_EQ(verdict.ok(), c.answered && c.fixesNeeded == 0) << c.message;
        EXPECT_EQ(verdict.message, c.message);
    }
}

// A whole run of a healthy Docking Station still has FAIL rows (the two games that do not
// run), and the verdict is yes; the same machine with one company key naming another game
// is a no.
TEST(CheckVerdict, AHealthyRunIsReadyDespiteItsFailRows) {
    EmulatedSystem system;
    installHealthySession(system);
    DiagnosticRunner runner(system);
    runner.runAll();
    bool anyFail = false;
    for (const DiagnosticResult& result : runner.results) {
        anyFail = anyFail || result.status == DiagnosticStatus::Fail;
    }
    EXPECT_TRUE(anyFail);
    EXPECT_TRUE(judgeForScripts(runner.state()).ok());

    system.setRegistryString("Software\\CyberLife Technology\\Creatures Engine", "Default Game",
                             "Creatures 3");
    runner.runAll();
    const CheckVerdict verdict = judgeForScripts(runner.state());
    EXPECT_TRUE(verdict.engineAnswered);
    EXPECT_EQ(verdict.fixesNeeded, 1u);
    EXPECT_FALSE(verdict.ok());
}

}  // namespace
