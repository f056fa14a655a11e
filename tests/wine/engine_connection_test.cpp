// The engine connection, the IPC health check and the connection test through
// Win32System against the engine emulator as a real second process: real objects, a
// real exchange across processes, a real time-out, a real engine that dies.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "connection/shared_memory_connection.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "platform/win32/win32_system.h"
#include "support/process_gone.h"
#include "support/running_engine.h"
#include "tests/support/known_game_rows.h"
#include "tests/support/printers.h"

namespace {

using CreatureConnection::ConnectionState;
using CreatureConnection::SharedMemoryConnection;

const std::string kTestScript = "execute\nouts \"DiagnosticTest\"";

ULONGLONG elapsedSince(ULONGLONG start) {
    return GetTickCount64() - start;
}

TEST(EngineConnection, ExchangesAScriptWithTheEngineProcess) {
    RunningEngine docking("Docking Station", "", {});
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    SharedMemoryConnection connection(system);

    std::string reply;
    std::int32_t code = 7;
    ASSERT_TRUE(connection.execute(kTestScript, reply, code)) << connection.getStatus().lastError;
    EXPECT_EQ(reply, std::string("DiagnosticTest\0", 15));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(connection.getStatus().state, ConnectionState::Disconnected);

    // The engine's mutex went back: a second exchange gets it at once.
    ASSERT_TRUE(connection.execute("execute\nouts \"one\" outs \"two\"", reply, code));
    EXPECT_EQ(reply, std::string("onetwo\0", 7));
}

TEST(EngineConnection, PingOnAnOpenConnectionGetsAnAnswerAndClosesIt) {
    RunningEngine docking("Docking Station", "", {});
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    SharedMemoryConnection connection(system);

    EXPECT_FALSE(connection.ping());  // ping does not connect by itself
    ASSERT_TRUE(connection.connect()) << connection.getStatus().lastError;
    EXPECT_TRUE(connection.ping());
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.getStatus().lastResponse, "");  // not an "execute" request: empty reply
}

TEST(EngineConnection, ReplySizeBeyondTheMappingIsCutAtTheView) {
    RunningEngine docking("Docking Station", "", {"--reply-data-size", "4294967295"});
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    SharedMemoryConnection connection(system);

    std::string reply;
    std::int32_t code = 7;
    ASSERT_TRUE(connection.execute(kTestScript, reply, code));
    EXPECT_EQ(reply.size(), 1024u * 1024u - 24u);
    EXPECT_EQ(reply.substr(0, 15), std::string("DiagnosticTest\0", 15));
    EXPECT_EQ(code, 0);
}

// The one real wait for the full time-out in the suite.
TEST(EngineConnection, AnEngineThatNeverAnswersTimesOutAfter5000Ms) {
    RunningEngine docking("Docking Station", "", {"--never-answer"});
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    DiagnosticRunner runner(system);
    runner.checkEngineProcesses();

    const ULONGLONG start = GetTickCount64();
    runner.checkConnection();
    const ULONGLONG waited = elapsedSince(start);

    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 6500u);
    const DiagnosticResult expected{"Connection Test",
                                    "Failed to execute: Timeout waiting for response",
                                    DiagnosticStatus::Fail, DiagnosticCategory::Connection,
                                    "Engine connection failed - check IPC setup"};
    EXPECT_EQ(runner.results.back(), expected);
}

TEST(EngineConnection, AnEngineKilledWithTheConnectionOpenHasExited) {
    RunningEngine docking("Docking Station", "", {});
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    SharedMemoryConnection connection(system);
    ASSERT_TRUE(connection.connect()) << connection.getStatus().lastError;
    docking.engine.kill();
    ASSERT_TRUE(pidStopsOpening(system, docking.engine.pid()));

    const ULONGLONG start = GetTickCount64();
    std::string reply;
    std::int32_t code = 0;
    EXPECT_FALSE(connection.execute(kTestScript, reply, code));
    EXPECT_LT(elapsedSince(start), 1000u);
    EXPECT_EQ(connection.getStatus().lastError, "Engine process has exited");
    EXPECT_EQ(connection.getStatus().state, ConnectionState::Disconnected);
}

TEST(EngineConnection, AnEngineThatDiesMidRequestEndsTheWaitAtOnce) {
    RunningEngine docking("Docking Station", "", {"--die-on-request"});
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    SharedMemoryConnection connection(system);

    const ULONGLONG start = GetTickCount64();
    std::string reply;
    std::int32_t code = 0;
    EXPECT_FALSE(connection.execute(kTestScript, reply, code));
    EXPECT_LT(elapsedSince(start), 1000u);  // the process handle ended the wait, not the time-out
    // The existence check comes right after the wait. Wine lets an ended process go
    // only about half a second later, so its pid still opens and the connection takes
    // the engine for alive; Windows would say "Engine process has exited" here.
    EXPECT_EQ(connection.getStatus().lastError, "Timeout waiting for response");
    EXPECT_EQ(connection.getStatus().state, ConnectionState::Disconnected);
    EXPECT_TRUE(docking.engine.waitForEnd(5000));
}

// What the connection test reports for each way the engine can be wrong.
struct OutcomeCase {
    const char* name;
    std::vector<std::string> engineArgs;
    DiagnosticStatus status;
    std::string details;
    std::string recommendation;
};

class ConnectionTestOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(ConnectionTestOutcome, IsTheOneResult) {
    const OutcomeCase& param = GetParam();
    RunningEngine docking("Docking Station", "", param.engineArgs);
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    DiagnosticRunner runner(system);
    runner.checkEngineProcesses();
    ASSERT_EQ(runner.processes.size(), 1u);

    const ULONGLONG start = GetTickCount64();
    runner.checkConnection();
    EXPECT_LT(elapsedSince(start), 2000u);
    ASSERT_EQ(runner.results.size(), 2u);
    const DiagnosticResult expected{"Connection Test", param.details, param.status,
                                    DiagnosticCategory::Connection, param.recommendation};
    EXPECT_EQ(runner.results.back(), expected);
}

const std::string kCheckIpc = "Check that the engine is running and IPC is set up correctly";
const std::string kCheckSetup = "Engine connection failed - check IPC setup";
const std::string kCaosFailed = "Connection works but CAOS execution failed";
const std::string kSameRights =
    "Run the tools with the same rights as the game (both as administrator, or neither)";
const std::string kRefused = "Access refused (IPC objects exist but this tool may not open them)";

INSTANTIATE_TEST_SUITE_P(
    RealEngine, ConnectionTestOutcome,
    testing::Values(
        OutcomeCase{
            "Healthy", {}, DiagnosticStatus::Pass, "Successfully executed test command", ""},
        OutcomeCase{"NonZeroCode",
                    {"--reply", "bad", "--code", "5"},
                    DiagnosticStatus::Fail,
                    std::string("CAOS error (code 5): bad\0", 25),
                    kCaosFailed},
        OutcomeCase{"ErrorMarkerAtCodeZero",
                    {"--reply", "### Error: oops"},
                    DiagnosticStatus::Fail,
                    std::string("CAOS error (code -1): ### Error: oops\0", 38),
                    kCaosFailed},
        OutcomeCase{"NoMutex",
                    {"--without", "mutex"},
                    DiagnosticStatus::Fail,
                    "Connection failed: Failed to open mutex (is the game running?)",
                    kCheckIpc},
        OutcomeCase{"NoRequestEvent",
                    {"--without", "request"},
                    DiagnosticStatus::Fail,
                    "Connection failed: Failed to open request event (is the game running?)",
                    kCheckIpc},
        OutcomeCase{"NoResultEvent",
                    {"--without", "result"},
                    DiagnosticStatus::Fail,
                    "Connection failed: Failed to open result event (is the game running?)",
                    kCheckIpc},
        OutcomeCase{"NoMapping",
                    {"--without", "mem"},
                    DiagnosticStatus::Fail,
                    "Connection failed: Failed to open memory mapped file (is the game running?)",
                    kCheckIpc},
        OutcomeCase{"WrongMagic",
                    {"--magic", "c2e!"},
                    DiagnosticStatus::Fail,
                    "Connection failed: Invalid shared memory magic cookie",
                    kCheckIpc},
        OutcomeCase{"AbandonedMutex",
                    {"--abandon-mutex"},
                    DiagnosticStatus::Fail,
                    "Failed to execute: Failed to acquire mutex",
                    kCheckSetup},
        OutcomeCase{"MappingTooSmallForTheScript",
                    {"--size", "40"},
                    DiagnosticStatus::Fail,
                    "Failed to execute: Script too large for buffer",
                    kCheckSetup},
        // Objects and a process made with an empty DACL: Wine refuses every open.
        OutcomeCase{"EveryObjectRefused",
                    {"--deny", "all"},
                    DiagnosticStatus::Fail,
                    "Connection failed: Failed to open mutex (access refused)",
                    kSameRights},
        OutcomeCase{"OnlyTheResultEventRefused",
                    {"--deny", "result"},
                    DiagnosticStatus::Fail,
                    "Connection failed: Failed to open result event (access refused)",
                    kSameRights},
        OutcomeCase{"OnlyTheMappingRefused",
                    {"--deny", "mem"},
                    DiagnosticStatus::Fail,
                    "Connection failed: Failed to open memory mapped file (access refused)",
                    kSameRights},
        // Wine refuses the process's queries but not the wait on it: the exchange works.
        OutcomeCase{"TheEngineProcessRefusesItsQueries",
                    {"--deny", "process"},
                    DiagnosticStatus::Pass,
                    "Successfully executed test command",
                    ""},
        OutcomeCase{"BufferSizeBeyondTheMapping",
                    {"--buffer-size", "4294967295"},
                    DiagnosticStatus::Pass,
                    "Successfully executed test command",
                    ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The health check against real objects: one result per game, this game's first.
struct HealthCase {
    const char* name;
    std::vector<std::string> engineArgs;
    DiagnosticStatus status;
    std::string details;  // "{pid}" stands for the emulator's process id
    std::string recommendation;
};

class SharedMemoryHealth : public testing::TestWithParam<HealthCase> {};

std::string withPid(std::string text, std::uint32_t pid) {
    const auto at = text.find("{pid}");
    if (at != std::string::npos) text.replace(at, 5, std::to_string(pid));
    return text;
}

TEST_P(SharedMemoryHealth, JudgesTheRealObjects) {
    const HealthCase& param = GetParam();
    RunningEngine docking("Docking Station", "", param.engineArgs);
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System system;
    DiagnosticRunner runner(system);
    runner.checkSharedMemory();

    std::vector<DiagnosticResult> expected;
    for (const std::string_view game : knownGameNames) {
        expected.push_back(game == "Docking Station"
                               ? DiagnosticResult{"Shared Memory: Docking Station",
                                                  withPid(param.details, docking.engine.pid()),
                                                  param.status, DiagnosticCategory::SharedMemory,
                                                  param.recommendation}
                               : sharedMemoryNotFound(game));
    }
    EXPECT_EQ(runner.results, expected);
}

INSTANTIATE_TEST_SUITE_P(
    RealEngine, SharedMemoryHealth,
    testing::Values(
        HealthCase{
            "Healthy", {}, DiagnosticStatus::Pass, "Valid | PID {pid} | engine.exe | IPC: MRS", ""},
        HealthCase{"StalePid",
                   {"--pid", "4000000000"},
                   DiagnosticStatus::Fail,
                   "Stale shared memory (PID 4000000000 not running) | IPC: MRS",
                   "Shared memory from previous session. Restart the engine."},
        HealthCase{"WrongMagic",
                   {"--magic", "C2E@"},
                   DiagnosticStatus::Fail,
                   "Invalid magic cookie (expected 'c2e@') | IPC: MRS",
                   "Shared memory exists but is corrupted. Restart the engine."},
        HealthCase{"NoMapping",
                   {"--without", "mem"},
                   DiagnosticStatus::Fail,
                   "Memory object not found | IPC: MRS",
                   ""},
        HealthCase{
            "EveryObjectRefused", {"--deny", "all"}, DiagnosticStatus::Fail, kRefused, kSameRights},
        HealthCase{"OnlyTheMutexRefused",
                   {"--deny", "mutex"},
                   DiagnosticStatus::Fail,
                   kRefused + " | IPC: RS",
                   kSameRights},
        HealthCase{"OnlyTheMappingRefused",
                   {"--deny", "mem"},
                   DiagnosticStatus::Fail,
                   kRefused + " | IPC: MRS",
                   kSameRights},
        HealthCase{"TheEngineProcessRefused",
                   {"--deny", "process"},
                   DiagnosticStatus::Fail,
                   "Access refused (PID {pid} exists but this tool may not open it) | IPC: MRS",
                   kSameRights},
        HealthCase{"OnlyTheRequestEvent",
                   {"--without", "mutex", "--without", "result"},
                   DiagnosticStatus::Pass,
                   "Valid | PID {pid} | engine.exe | IPC: R",
                   ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
