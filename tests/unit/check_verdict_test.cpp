/*
 * Checks how a runner's state is boiled down to one yes-or-no verdict with a one-line message for
 * scripts. Most tests fill a RunnerState by hand and pass it to judgeForScripts, first with the
 * connection row and the registry fixes, then with engines found outside the session, where the
 * order of causes decides what is named. The last test runs the whole runner on an emulated
 * healthy machine, so the verdict is also tried on rows that the runner really produces.
 */
#include "cli/check_verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/healthy_session.h"

namespace {

// Supplies the name and category by which the verdict recognises the connection test; only status
// and details vary between cases.
DiagnosticResult connectionResult(DiagnosticStatus status, std::string details) {
    return {"Connection Test", std::move(details), status, DiagnosticCategory::Connection, ""};
}

// The registry texts are the same in all entries, as only the flag counts. An entry with false is
// on the list but needs no change: a list of true and false gives fixesNeeded 1, not 2.
RegistryFix fix(bool needsUpdate) {
    return {"Software\\Gameware Development\\Creatures Engine",
            "Default Game",
            "Creatures 3",
            "Docking Station",
            "",
            needsUpdate};
}

TEST(CheckVerdict, LooksOnlyAtTheConnectionTestAndTheFixList) {
    // Stands before the passing connection row in the first case, which still expects a clean yes,
    // so a Fail row about another subject must not turn the verdict.
    const DiagnosticResult sharedMemoryFail{
        "Shared Memory: Creatures 3",
        "Memory object not found (no IPC objects exist for this game)", DiagnosticStatus::Fail,
        DiagnosticCategory::SharedMemory, "Start Creatures 3 or ensure it sets up IPC correctly"};
    const DiagnosticResult passed =
        connectionResult(DiagnosticStatus::Pass, "Successfully executed test command");
    // Info is not an answer: a skipped test leaves the engine unreachable, and its details become
    // the reason given in the message.
    const DiagnosticResult skipped =
        connectionResult(DiagnosticStatus::Info, "Skipped (no engine process detected)");
    const DiagnosticResult noMutex = connectionResult(
        DiagnosticStatus::Fail, "Connection failed: Failed to open mutex (is the game running?)");
    // An engine that answered, but with an error: the test failed, so tools cannot rely on it.
    const DiagnosticResult caosError = connectionResult(
        DiagnosticStatus::Fail, std::string("CAOS error (code -1): ### Error:\nbad\0end", 40));
    // A row of another category with the same name is not the connection test.
    DiagnosticResult impostor = passed;
    // With no other connection row in its case, the expected message is that no connection test
    // was run, although this row says Pass.
    impostor.category = DiagnosticCategory::Socket;

    struct Case {
        std::vector<DiagnosticResult> results;
        std::vector<RegistryFix> fixes;
        bool answered;
        std::size_t fixesNeeded;
        std::string message;
    };
    // Messages are compared exactly, including "1 registry value needs" against "3 registry values
    // need". Needed fixes are counted and named even when the engine is unreachable. Control
    // characters must come out as visible escapes so that the message stays on one line; the
    // explicit length 40 in caosError keeps its zero byte and the text after it, which a plain C
    // string would lose.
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
        // Both conditions are needed: an answering engine with one pending fix is not ok, and
        // neither is a silent one with nothing to fix.
        EXPECT_EQ(verdict.ok(), c.answered && c.fixesNeeded == 0) << c.message;
        EXPECT_EQ(verdict.message, c.message);
    }
}

// Beyond the session the verdict names the cause that stands first, with its one action:
// the engine in another prefix, then the bridge, then lc2e.
TEST(CheckVerdict, NamesTheCauseBeyondTheSessionWithItsAction) {
    const DiagnosticResult skipped =
        connectionResult(DiagnosticStatus::Info, "Skipped (no engine process detected)");
    // Its last filled text is the ready-made command line, which the expected message repeats
    // after "in that prefix:".
    const OtherPrefixEngine inPrefixA{"engine.exe",
                                      31337,
                                      "/games/a/pfx",
                                      "wine",
                                      "WINEPREFIX=/games/a/pfx wine /q/quenlark.exe",
                                      ""};
    // Changes the prefix but keeps the command of the first entry. The case listing this one twice
    // expects "and 1 other prefix", so distinct prefixes are counted and not engines.
    OtherPrefixEngine inPrefixB = inPrefixA;
    inPrefixB.prefix = "/games/b/pfx";
    // A bridge that works: the trip was answered, with code 0. The message names the host by the
    // file name alone, cut from hostImagePath.
    BridgeFinding reached;
    reached.game = "CPXSHM";
    reached.hostPid = 52;
    reached.hostImagePath = "Z:\\opt\\cpxinvrt.exe";
    reached.trip = {CaosRoundTrip::Outcome::Answered, "", "DiagnosticTest", 0};
    // Also Answered, but with code 1. The bridge replied without reaching the engine, so an
    // answered trip alone must not count as success.
    BridgeFinding down = reached;
    down.trip = {CaosRoundTrip::Outcome::Answered, "", "CPXSHM: Unable to connect", 1};
    // The message for the failing bridge is expected to carry these details, followed by a
    // semicolon and the recommendation.
    const DiagnosticResult downRow{"Connection Through Bridge",
                                   "CPXSHM, the block names PID 52 (cpxinvrt.exe): CAOS error "
                                   "(code 1): CPXSHM: Unable to connect",
                                   DiagnosticStatus::Fail, DiagnosticCategory::Connection,
                                   "Start the relay"};
    const LinuxEngineFinding answered{4242, 20001, LinuxEngineOutcome::Answered};
    // Listed ahead of the answering engine in one case, which still expects the answering one to
    // be named, so the first entry is not simply taken.
    const LinuxEngineFinding silent{4242, 20001, LinuxEngineOutcome::TimedOut};
    const DiagnosticResult silentRow{"Linux Engine (lc2e)",
                                     "lc2e (PID 4242): no answer on port 20001 within 5000 ms",
                                     DiagnosticStatus::Fail, DiagnosticCategory::Process, ""};

    // The last member has a default so that most rows can leave it out. An empty bridge means that
    // no bridge was found, which differs from one that was found but failed.
    struct Case {
        std::vector<DiagnosticResult> results;
        std::vector<OtherPrefixEngine> otherPrefix;
        std::optional<BridgeFinding> bridge;
        std::vector<LinuxEngineFinding> lc2e;
        VerdictCause cause;
        bool ok;
        std::string message;
        std::vector<UnknownPrefixEngine> unknownPrefix = {};
    };
    // Several rows hold more than one finding to fix the precedence: with all three present, the
    // other prefix wins. The working bridge is the one case that is ok; a native Linux engine that
    // answers is not, because Windows tools still need a bridge to reach it.
    const std::vector<Case> cases = {
        {{skipped},
         {inPrefixA},
         {},
         {},
         VerdictCause::OtherPrefix,
         false,
         "The engine runs in another Wine prefix, /games/a/pfx: run this tool and the CAOS tools "
         "in that prefix: WINEPREFIX=/games/a/pfx wine /q/quenlark.exe"},
        {{skipped},
         {inPrefixA, inPrefixB, inPrefixB},
         {},
         {answered},
         VerdictCause::OtherPrefix,
         false,
         "The engine runs in another Wine prefix, /games/a/pfx (and 1 other prefix): run this "
         "tool and the CAOS tools in that prefix: WINEPREFIX=/games/a/pfx wine /q/quenlark.exe"},
        {{skipped, downRow},
         {inPrefixA},
         down,
         {answered},
         VerdictCause::OtherPrefix,
         false,
         "The engine runs in another Wine prefix, /games/a/pfx: run this tool and the CAOS tools "
         "in that prefix: WINEPREFIX=/games/a/pfx wine /q/quenlark.exe"},
        {{skipped, downRow},
         {},
         down,
         {answered},
         VerdictCause::Bridge,
         false,
         "The engine is not reachable through the bridge: CPXSHM, the block names PID 52 "
         "(cpxinvrt.exe): CAOS error (code 1): CPXSHM: Unable to connect; Start the relay"},
        {{skipped},
         {},
         reached,
         {answered},
         VerdictCause::Bridge,
         true,
         "The engine is reachable through the bridge CPXSHM, the block names PID 52 "
         "(cpxinvrt.exe); no "
         "registry fix is needed"},
        {{skipped},
         {},
         {},
         {silent, answered},
         VerdictCause::LinuxEngine,
         false,
         "lc2e (PID 4242) answers on port 20001, but Windows tools reach it only through a "
         "bridge: run CAOSProxy's cpxciesv.py on port 20001 and cpxinvrt.exe in this prefix "
         "(README.txt gives the steps)"},
        {{silentRow, skipped},
         {},
         {},
         {silent},
         VerdictCause::LinuxEngine,
         false,
         "The Linux engine is not reachable: lc2e (PID 4242): no answer on port 20001 within "
         "5000 ms"},
        // An engine whose prefix cannot be told stands where one in another prefix stands.
        {{skipped},
         {},
         {},
         {answered},
         VerdictCause::OtherPrefix,
         false,
         "The engine runs in another Wine prefix, which cannot be told (engine.exe, PID 31337): "
         "run this tool and the CAOS tools in the engine's prefix",
         {{"engine.exe", 31337}}},
    };
    for (const Case& c : cases) {
        RunnerState state;
        state.results = c.results;
        state.otherPrefixEngines = c.otherPrefix;
        state.bridge = c.bridge;
        state.linuxEngines = c.lc2e;
        state.unknownPrefixEngines = c.unknownPrefix;
        const CheckVerdict verdict = judgeForScripts(state);
        EXPECT_EQ(verdict.cause, c.cause) << c.message;
        EXPECT_EQ(verdict.ok(), c.ok) << c.message;
        // Holds even for the working bridge, so engineAnswered speaks for the direct connection
        // alone and ok() must also take the bridge into account.
        EXPECT_FALSE(verdict.engineAnswered) << c.message;
        EXPECT_EQ(verdict.message, c.message);
    }
}

// A whole run of a healthy Docking Station still has FAIL rows (the two games that do not
// run), and the verdict is yes; the same machine with one company key naming another game
// is a no.
// With nothing found and the search cut at its deadline, the line says what it did not
// look at: the engine may be among them.
TEST(CheckVerdict, ASearchCutAtItsDeadlineIsNamedWhenNothingWasFound) {
    RunnerState state;
    // The expected message joins the details of both rows with a semicolon; the recommendation of
    // the second row is left out.
    state.results = {
        connectionResult(DiagnosticStatus::Info, "Skipped (no engine process detected)"),
        {"Search Beyond the Session",
         "stopped at its deadline of 2000 ms before it had looked at lc2e (PID 4243)",
         DiagnosticStatus::Warn, DiagnosticCategory::Process, "Run it again"}};
    const CheckVerdict verdict = judgeForScripts(state);
    EXPECT_FALSE(verdict.ok());
    // An engine that was not looked at is not a finding, so no cause may be named.
    EXPECT_EQ(verdict.cause, VerdictCause::None);
    EXPECT_EQ(verdict.messageKind, TextKind::Host);
    EXPECT_EQ(verdict.message,
              "Docking Station is not reachable: Skipped (no engine process detected); the "
              "search beyond the session stopped at its deadline of 2000 ms before it had looked "
              "at lc2e (PID 4243)");
}

TEST(CheckVerdict, AHealthyRunIsReadyDespiteItsFailRows) {
    EmulatedSystem system;
    installHealthySession(system);
    DiagnosticRunner runner(system);
    runner.runAll();
    bool anyFail = false;
    for (const DiagnosticResult& result : runner.results) {
        anyFail = anyFail || result.status == DiagnosticStatus::Fail;
    }
    // Guards the point of the test: if the run had no Fail row, the ok verdict on the next line
    // would prove nothing about ignoring them.
    EXPECT_TRUE(anyFail);
    EXPECT_TRUE(judgeForScripts(runner.state()).ok());

    // One registry value now names another game while the engine keeps running, so the next run
    // differs from the first in that value alone.
    system.setRegistryString("Software\\CyberLife Technology\\Creatures Engine", "Default Game",
                             "Creatures 3");
    // Reuses the same runner, so the second verdict must reflect the changed registry and not what
    // the first run found.
    runner.runAll();
    const CheckVerdict verdict = judgeForScripts(runner.state());
    // The engine still answers, which leaves the single needed fix as the reason for the no.
    EXPECT_TRUE(verdict.engineAnswered);
    EXPECT_EQ(verdict.fixesNeeded, 1u);
    EXPECT_FALSE(verdict.ok());
}

}  // namespace
