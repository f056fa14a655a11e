// Every call that a whole run makes, failed in turn: each acquiring or querying call
// fails as Windows fails it, and each releasing call reports a failure after releasing.
// Whatever fails, the run ends normally with its report, leaves nothing open, keeps no
// mutex, and never retries a release that reported failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "platform/emulated/emulated_system.h"
#include "platform/fault_injecting_system.h"
#include "tests/support/healthy_session.h"
#include "tests/unit/tcp_table_lines.h"
#include "wire/shared_memory_block.h"

namespace {

using Op = FaultInjectingSystem::Operation;

// The mutex of every game a run looks for.
std::vector<std::string> mutexNames() {
    std::vector<std::string> names;
    for (const std::string_view game : knownGameNames) {
        names.push_back(CreatureConnection::objectNamesFor(std::string(game)).mutex);
    }
    return names;
}

void installHealthy(EmulatedSystem& system) {
    installHealthySession(system);
}

// The healthy session, except that its machine.cfg names Creatures 3: both company keys
// then disagree with the running game, and the Creatures 3 keys have to be created.
void installSessionNeedingFixes(EmulatedSystem& system) {
    installHealthySession(system);
    system.addFile(std::string(kHealthyFolder) + "\\machine.cfg",
                   "\"Game Name\" \"Creatures 3\"\r\n\"Main Directory\" .\r\n");
}

// Nothing in this session; beyond it, under Wine, an engine in another prefix and two
// lc2e, one answering on its own socket and one that never answers.
void installBeyondTheSession(EmulatedSystem& system) {
    system.setWineVersion("8.0");
    system.setOwnWinePrefix("/home/player/.wine");
    system.setHostViewReadable(true);
    system.addHostDirectory("/home/player/.wine", HostFileId{2049, 100});
    system.addHostDirectory("/home/player/Games/ds", HostFileId{2049, 200});
    EmulatedSystem::HostProcessSetup wine;
    wine.pid = 31337;
    wine.argv0 = "C:\\Games\\Docking Station\\engine.exe";
    wine.environment = {{"WINEPREFIX", "/home/player/Games/ds"}, {"HOME", "/home/player"}};
    system.addHostProcess(wine);
    for (const auto& [pid, home, inode] :
         {std::tuple<std::uint32_t, std::string, std::uint64_t>{4242, "/home/player", 555},
          {4243, "/home/other", 556}}) {
        EmulatedSystem::HostProcessSetup lc2e;
        lc2e.pid = pid;
        lc2e.argv0 = "/opt/creatures/lc2e";
        lc2e.environment = {{"HOME", home}};
        lc2e.sockets = {inode};
        system.addHostProcess(lc2e);
    }
    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 555) +
                                            tcpLine("0100007F", "4E22", 556));
    system.addHostFile("/home/player/.creaturesengine/port", "20001\n");
    system.addHostFile("/home/other/.creaturesengine/port", "20002\n");
    system.listenOnTcp(20001, {EmulatedSystem::TcpPeer::Behaviour::Answer, "DiagnosticTest", 0});
    system.listenOnTcp(20002, {EmulatedSystem::TcpPeer::Behaviour::Silent, "", 0});
}

// What a sweep fails calls of: a session, what runs before the swept part without
// faults, and the swept part, which gives back its outcome as text.
struct Scenario {
    void (*install)(EmulatedSystem&);
    void (*before)(DiagnosticRunner&);
    std::string (*swept)(DiagnosticRunner&);
};

// The calls of each operation that the swept part makes in a run without faults.
struct Baseline {
    std::string outcome;
    std::map<Op, int> calls;
};

Baseline baselineOf(const Scenario& scenario) {
    EmulatedSystem system;
    scenario.install(system);
    FaultInjectingSystem faults(system);
    DiagnosticRunner runner(faults);
    scenario.before(runner);
    std::map<Op, int> before;
    for (const Op op : FaultInjectingSystem::allOperations()) before[op] = faults.callCount(op);
    Baseline baseline;
    baseline.outcome = scenario.swept(runner);
    for (const Op op : FaultInjectingSystem::allOperations()) {
        baseline.calls[op] = faults.callCount(op) - before[op];
    }
    return baseline;
}

// One fresh session for each call of each operation of the kind asked for, that call
// failed.
void sweep(const Scenario& scenario, bool releasing) {
    const Baseline healthy = baselineOf(scenario);
    for (const Op op : FaultInjectingSystem::allOperations()) {
        if (FaultInjectingSystem::releases(op) != releasing) continue;
        const int calls = healthy.calls.at(op);
        for (int position = 1; position <= calls; ++position) {
            SCOPED_TRACE(std::string(FaultInjectingSystem::nameOf(op)) + " call " +
                         std::to_string(position) + " of " + std::to_string(calls));
            EmulatedSystem system;
            scenario.install(system);
            FaultInjectingSystem faults(system);
            DiagnosticRunner runner(faults);
            scenario.before(runner);
            const int callsBefore = faults.callCount(op);
            faults.failCall(op, position);
            std::string outcome;
            EXPECT_NO_THROW(outcome = scenario.swept(runner));
            EXPECT_EQ(faults.failuresInjected(), 1);
            EXPECT_FALSE(outcome.empty());
            EXPECT_TRUE(system.nothingOpen());
            for (const std::string& mutex : mutexNames()) EXPECT_EQ(system.mutexOwner(mutex), 0u);
            if (releasing) {
                // What a failed release gave back is gone: it is not tried again, and
                // the run goes on as if the release had been reported.
                EXPECT_EQ(faults.callCount(op) - callsBefore, calls);
                EXPECT_EQ(outcome, healthy.outcome);
            }
        }
    }
}

void nothingBefore(DiagnosticRunner&) {}
void runAllBefore(DiagnosticRunner& runner) {
    runner.runAll();
}

// A whole run: its report, which must end with the connection test's row.
std::string runAllAndReport(DiagnosticRunner& runner) {
    runner.runAll();
    if (runner.results.empty() || runner.results.back().testName != "Connection Test") return "";
    return runner.generateReport();
}

// Applying the proposed fixes: the errors, one a line, or "written" when there are none.
// A failure is never reported as success, nor a success as a failure.
std::string applyFixes(DiagnosticRunner& runner) {
    std::vector<std::string> errors;
    const bool written = runner.applyRegistryFixes(errors);
    EXPECT_EQ(written, errors.empty());
    std::string outcome = written ? "written\n" : "";
    for (const std::string& error : errors) outcome += error + "\n";
    return outcome;
}

const Scenario kHealthyRun = {installHealthy, nothingBefore, runAllAndReport};
const Scenario kApplyingFixes = {installSessionNeedingFixes, runAllBefore, applyFixes};
const Scenario kBeyondTheSession = {installBeyondTheSession, nothingBefore, runAllAndReport};

TEST(FaultSweep, TheSweptRunsMakeEveryKindOfCallThatIsSwept) {
    const Baseline healthy = baselineOf(kHealthyRun);
    EXPECT_FALSE(healthy.outcome.empty());
    for (const Op op :
         {Op::RegOpenKey,   Op::RegQueryValue,   Op::RegCloseKey,   Op::Snapshot,
          Op::OpenProcess,  Op::QueryImageName,  Op::CloseHandle,   Op::OpenMutex,
          Op::OpenEvent,    Op::OpenFileMapping, Op::MapView,       Op::UnmapView,
          Op::CopyFromView, Op::CopyToView,      Op::WaitForSingle, Op::WaitForMultiple,
          Op::ReleaseMutex, Op::SetEvent,        Op::ResetEvent,    Op::ReadFile}) {
        EXPECT_GT(healthy.calls.at(op), 0) << FaultInjectingSystem::nameOf(op);
    }
    const Baseline fixing = baselineOf(kApplyingFixes);

    EXPECT_EQ(fixing.outcome, "written\n");
    for (const Op op : {Op::RegOpenKey, Op::RegCreateKey, Op::RegSetValue, Op::RegCloseKey}) {
        EXPECT_GT(fixing.calls.at(op), 0) << FaultInjectingSystem::nameOf(op);
    }
}

TEST(FaultSweep, TheSearchBeyondTheSessionMakesEveryHostCall) {
    const Baseline beyond = baselineOf(kBeyondTheSession);
    EXPECT_NE(beyond.outcome.find("Engine in Another Wine Prefix"), std::string::npos);
    EXPECT_NE(beyond.outcome.find("lc2e (PID 4242) answered on port 20001"), std::string::npos);
    EXPECT_NE(beyond.outcome.find("lc2e (PID 4243): no answer on port 20002 within 5000 ms"),
              std::string::npos);
    for (const Op op : {Op::WineVersion, Op::OwnWinePrefix, Op::HostFileId, Op::HostReadFile,
                        Op::HostListFolder, Op::TcpExchanges}) {
        EXPECT_GT(beyond.calls.at(op), 0) << FaultInjectingSystem::nameOf(op);
    }
}

TEST(FaultSweep, EveryAcquireOrQueryOfTheSearchBeyondTheSessionFailedInTurn) {
    sweep(kBeyondTheSession, false);
}

TEST(FaultSweep, EveryAcquireOrQueryOfAHealthyRunFailedInTurn) {
    sweep(kHealthyRun, false);
}

TEST(FaultSweep, EveryReleaseOfAHealthyRunFailedInTurn) {
    sweep(kHealthyRun, true);
}

TEST(FaultSweep, EveryAcquireOrQueryOfApplyingFixesFailedInTurn) {
    sweep(kApplyingFixes, false);
}

TEST(FaultSweep, EveryReleaseOfApplyingFixesFailedInTurn) {
    sweep(kApplyingFixes, true);
}

}  // namespace
