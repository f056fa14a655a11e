#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "platform/forwarding_system.h"
#include "tests/support/call_counter.h"
#include "wire/shared_memory_block.h"

namespace {

const std::string kMutex = "Docking Station_mutex";
const std::string kTestScript = "execute\nouts \"DiagnosticTest\"";
constexpr const char* kConnectAdvice =
    "Check that the engine is running and IPC is set up correctly";
constexpr const char* kExecuteAdvice = "Engine connection failed - check IPC setup";
constexpr const char* kCaosAdvice = "Connection works but CAOS execution failed";
constexpr const char* kSameRightsAdvice =
    "Run the tools with the same rights as the game (both as administrator, or neither)";

const DiagnosticResult kEarlier{"Earlier", "kept", DiagnosticStatus::Warn,
                                DiagnosticCategory::Registry, "as it was"};

DiagnosticResult connectionResult(DiagnosticStatus status, std::string details,
                                  std::string recommendation = "") {
    return {"Connection Test", std::move(details), status, DiagnosticCategory::Connection,
            std::move(recommendation)};
}

// How many named objects were opened through `counted`.
int namedObjectOpens(const CallCounter& counted) {
    return counted.calls(SystemOperation::OpenMutex) + counted.calls(SystemOperation::OpenEvent) +
           counted.calls(SystemOperation::OpenFileMapping);
}

}  // namespace

TEST(ConnectionTest, IsSkippedWithoutAnEngineProcessAndOpensNothing) {
    EmulatedSystem system;
    installEngine(system, EngineSetup{});
    CallCounter counted(system);
    DiagnosticRunner runner(counted);
    runner.results = {kEarlier};
    runner.checkConnection();

    EXPECT_EQ(runner.results,
              (std::vector<DiagnosticResult>{
                  kEarlier, connectionResult(DiagnosticStatus::Info,
                                             "Skipped (no engine process detected)")}));
    EXPECT_EQ(namedObjectOpens(counted), 0);
    EXPECT_TRUE(system.nothingOpen());
}

namespace {

struct Outcome {
    const char* name;
    friend void PrintTo(const Outcome& row, std::ostream* os) { *os << row.name; }
    std::function<void(EmulatedSystem&, EngineSetup&, EngineReply&)> arrange;
    DiagnosticResult expected;
    std::uint64_t clockMs;
};

class ConnectionOutcomeTest : public ::testing::TestWithParam<Outcome> {};

}  // namespace

TEST_P(ConnectionOutcomeTest, RecordsOneResult) {
    const Outcome& outcome = GetParam();
    EmulatedSystem system;
    EngineSetup engine;
    EngineReply reply;
    std::vector<std::string> requests;
    std::vector<std::uint32_t> requestSizes;
    outcome.arrange(system, engine, reply);
    engine.handler = [&](const std::string& request) {
        requests.push_back(request);
        std::uint32_t size = 0;
        std::memcpy(&size,
                    system.fileMappingMemory(engine.gameName + "_mem").data() +
                        CreatureConnection::kDataSizeOffset,
                    sizeof size);
        requestSizes.push_back(size);
        return reply;
    };
    const std::uint32_t pid = installEngine(system, engine);

    DiagnosticRunner runner(system);
    runner.processes = {{"engine.exe", pid, engine.imagePath}};
    runner.detectedGame = engine.gameName;
    runner.results = {kEarlier};
    runner.checkConnection();

    EXPECT_EQ(runner.results, (std::vector<DiagnosticResult>{kEarlier, outcome.expected}));
    if (!requests.empty()) {
        // The check's script, every time: 29 bytes and the NUL.
        EXPECT_EQ(requests, std::vector<std::string>{kTestScript});
        EXPECT_EQ(requestSizes, std::vector<std::uint32_t>{30});
    }
    EXPECT_EQ(system.clockMs(), outcome.clockMs);
    EXPECT_EQ(runner.processes.size(), 1u);
    EXPECT_EQ(runner.detectedGame, engine.gameName);
    EXPECT_TRUE(system.nothingOpen());
}

const auto answers = [](std::string data, std::int32_t code,
                        std::optional<std::uint32_t> dataSize = std::nullopt) {
    return [=](EmulatedSystem&, EngineSetup&, EngineReply& reply) {
        reply.data = data;
        reply.resultCode = code;
        reply.dataSize = dataSize;
    };
};

INSTANTIATE_TEST_SUITE_P(
    , ConnectionOutcomeTest,
    ::testing::Values(
        Outcome{"Pass", answers("DiagnosticTest", 0),
                connectionResult(DiagnosticStatus::Pass, "Successfully executed test command"), 0},
        Outcome{"PassWhateverTheReplySays", answers("something else entirely", 0),
                connectionResult(DiagnosticStatus::Pass, "Successfully executed test command"), 0},
        Outcome{"OnlyAnotherGameRuns",
                [](EmulatedSystem&, EngineSetup& engine, EngineReply&) {
                    engine.gameName = "Creatures 3";
                },
                connectionResult(DiagnosticStatus::Fail,
                                 "Connection failed: Failed to open mutex (is the game running?)",
                                 kConnectAdvice),
                0},
        // The objects or the process are there but refuse this tool's rights.
        Outcome{"MutexRefused",
                [](EmulatedSystem& system, EngineSetup& engine, EngineReply&) {
                    engine.createMutex = false;
                    system.createMutex(kMutex);
                    system.restrictObjectAccess(kMutex, win::kSynchronize);
                },
                connectionResult(DiagnosticStatus::Fail,
                                 "Connection failed: Failed to open mutex (access refused)",
                                 kSameRightsAdvice),
                0},
        Outcome{"MappingRefused",
                [](EmulatedSystem& system, EngineSetup& engine, EngineReply&) {
                    engine.createMapping = false;
                    system.createFileMapping("Docking Station_mem", 4096);
                    system.restrictObjectAccess("Docking Station_mem", 0);
                },
                connectionResult(
                    DiagnosticStatus::Fail,
                    "Connection failed: Failed to open memory mapped file (access refused)",
                    kSameRightsAdvice),
                0},
        Outcome{
            "EngineProcessRefused",
            [](EmulatedSystem&, EngineSetup& engine, EngineReply&) {
                engine.processOpenable = false;
            },
            connectionResult(DiagnosticStatus::Fail,
                             "Failed to execute: Failed to open engine process (access refused)",
                             kSameRightsAdvice),
            0},
        Outcome{"WrongMagic",
                [](EmulatedSystem&, EngineSetup& engine, EngineReply&) { engine.magic = 1; },
                connectionResult(DiagnosticStatus::Fail,
                                 "Connection failed: Invalid shared memory magic cookie",
                                 kConnectAdvice),
                0},
        Outcome{"EngineSilent",
                [](EmulatedSystem&, EngineSetup&, EngineReply& reply) {
                    reply.kind = EngineReply::Kind::Silent;
                },
                connectionResult(DiagnosticStatus::Fail,
                                 "Failed to execute: Timeout waiting for response", kExecuteAdvice),
                5000},
        Outcome{"EngineExits",
                [](EmulatedSystem&, EngineSetup&, EngineReply& reply) {
                    reply.kind = EngineReply::Kind::ExitProcess;
                },
                connectionResult(DiagnosticStatus::Fail,
                                 "Failed to execute: Engine process has exited", kExecuteAdvice),
                0},
        Outcome{"MutexHeldElsewhere",
                [](EmulatedSystem& system, EngineSetup& engine, EngineReply&) {
                    engine.createMutex = false;
                    system.createMutex(kMutex, system.addProcess({u"tool.exe", "C:\\tool.exe"}));
                },
                connectionResult(DiagnosticStatus::Fail,
                                 "Failed to execute: Failed to acquire mutex", kExecuteAdvice),
                5000},
        Outcome{"ScriptDoesNotFit",
                [](EmulatedSystem&, EngineSetup& engine, EngineReply&) { engine.bufferSize = 29; },
                connectionResult(DiagnosticStatus::Fail,
                                 "Failed to execute: Script too large for buffer", kExecuteAdvice),
                0},
        Outcome{"CaosErrorWithCountedNul", answers(std::string("bad\0", 4), 3),
                connectionResult(DiagnosticStatus::Fail,
                                 std::string("CAOS error (code 3): bad\0", 25), kCaosAdvice),
                0},
        Outcome{"NegativeCode", answers("", -12),
                connectionResult(DiagnosticStatus::Fail, "CAOS error (code -12): ", kCaosAdvice),
                0},
        Outcome{"ErrorMarkerAtCodeZero", answers("Line 1\n### Error: unknown command", 0),
                connectionResult(DiagnosticStatus::Fail,
                                 "CAOS error (code -1): Line 1\n### Error: unknown command",
                                 kCaosAdvice),
                0}),
    [](const auto& test) { return std::string(test.param.name); });

namespace {

// Throws from one chosen operation, a standard exception or a plain int.
class ThrowingSystem : public ForwardingSystem {
public:
    enum class Step { OpenFileMapping, SetEvent, WaitForMultiple };
    ThrowingSystem(EmulatedSystem& target, Step step, bool standard)
        : ForwardingSystem(target), step_(step), standard_(standard) {}

    Handle openFileMapping(std::uint32_t access, bool inheritHandle,
                           const std::string& name) override {
        maybeThrow(Step::OpenFileMapping);
        return ForwardingSystem::openFileMapping(access, inheritHandle, name);
    }
    bool setEvent(Handle event) override {
        maybeThrow(Step::SetEvent);
        return ForwardingSystem::setEvent(event);
    }
    std::uint32_t waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                         std::uint32_t timeoutMs) override {
        maybeThrow(Step::WaitForMultiple);
        return ForwardingSystem::waitForMultipleObjects(handles, waitAll, timeoutMs);
    }

private:
    void maybeThrow(Step step) const {
        if (step != step_) return;
        if (standard_) throw std::runtime_error("injected fault");
        throw 7;
    }

    Step step_;
    bool standard_;
};

struct Thrown {
    const char* name;
    friend void PrintTo(const Thrown& row, std::ostream* os) { *os << row.name; }
    ThrowingSystem::Step step;
    bool standard;
    const char* details;
};

class ConnectionExceptionTest : public ::testing::TestWithParam<Thrown> {};

}  // namespace

TEST_P(ConnectionExceptionTest, BecomesTheResultWithEverythingReleased) {
    const Thrown& thrown = GetParam();
    EmulatedSystem system;
    const std::uint32_t pid = installEngine(system, EngineSetup{});
    ThrowingSystem throwing(system, thrown.step, thrown.standard);

    DiagnosticRunner runner(throwing);
    runner.processes = {{"engine.exe", pid, ""}};
    runner.results = {kEarlier};
    ASSERT_NO_THROW(runner.checkConnection());

    EXPECT_EQ(runner.results,
              (std::vector<DiagnosticResult>{
                  kEarlier, connectionResult(DiagnosticStatus::Fail, thrown.details)}));
    EXPECT_TRUE(system.nothingOpen());
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , ConnectionExceptionTest,
    ::testing::Values(Thrown{"StandardWhileConnecting", ThrowingSystem::Step::OpenFileMapping, true,
                             "Exception during connection test: injected fault"},
                      Thrown{"StandardWhileHoldingTheMutex", ThrowingSystem::Step::SetEvent, true,
                             "Exception during connection test: injected fault"},
                      Thrown{"OtherWhileHoldingTheMutex", ThrowingSystem::Step::SetEvent, false,
                             "Unknown exception during connection test"},
                      Thrown{"OtherWhileWaitingForTheReply", ThrowingSystem::Step::WaitForMultiple,
                             false, "Unknown exception during connection test"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ConnectionTest, RunAllEndsWithTheHealthCheckAndThenTheConnectionTest) {
    EmulatedSystem system;
    DiagnosticRunner runner(system);
    runner.runAll();

    const std::size_t games = knownGameNames.size();
    ASSERT_GE(runner.results.size(), games + 1);
    const std::vector<DiagnosticResult> tail(runner.results.end() - (games + 1),
                                             runner.results.end());
    for (std::size_t i = 0; i < games; ++i) {
        EXPECT_EQ(tail[i].testName, "Shared Memory: " + std::string(knownGameNames[i]));
    }
    EXPECT_EQ(tail[games],
              connectionResult(DiagnosticStatus::Info, "Skipped (no engine process detected)"));
    EXPECT_TRUE(system.nothingOpen());
}
