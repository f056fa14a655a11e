// How long a run can keep the window from answering, by what it waits for: 10 s for an
// engine in this session (the connection test's mutex and reply, 5 s each), and beyond
// the session 2 s of reading the host, then 10 s for a bridge's exchange, then 5 s for
// lc2e's exchanges: 17 s. The checks run on one thread, so the waits follow each other.
// On the model every wait here takes its whole time-out, so each run lasts the longest it
// can.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/search_deadline.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "platform/forwarding_system.h"
#include "tests/support/healthy_session.h"
#include "tests/support/model_lc2e.h"
#include "tests/unit/caosproxy_inverter.h"
#include "tests/unit/slow_host_read.h"
#include "tests/unit/tcp_table_lines.h"

namespace {

constexpr std::uint64_t kExchangeWaitMs = 5000;

// Every wait with a time-out takes all of it and only then ends as it would have: a mutex
// is taken, a reply comes, at the last moment.
class WholeTimeOuts : public ForwardingSystem {
public:
    explicit WholeTimeOuts(EmulatedSystem& system) : ForwardingSystem(system), model_(system) {}
    std::uint32_t waitForSingleObject(Handle handle, std::uint32_t timeoutMs) override {
        model_.sleep(timeoutMs);
        return ForwardingSystem::waitForSingleObject(handle, 0);
    }
    std::uint32_t waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                         std::uint32_t timeoutMs) override {
        model_.sleep(timeoutMs);
        return ForwardingSystem::waitForMultipleObjects(handles, waitAll, 0);
    }

private:
    EmulatedSystem& model_;
};

// One read of the host that takes `ms`, every wait taking its whole time-out.
using SlowRead = SlowHostRead<WholeTimeOuts>;

// Under Wine, nothing in this session but CAOSProxy's inverter, which hosts the bridge
// CPXSHM and answers; on the host an lc2e that never answers on its own port.
void lc2eAndItsBridge(EmulatedSystem& system) {
    addWineAndLc2e(system);
    system.addHostFile("/opt/creatures/machine.cfg", "\"Game Name\" \"Docking Station\"\n");
    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 555));
    system.addHostFile("/home/player/.creaturesengine/port", "20001\n");
    system.listenOnTcp(20001, {EmulatedSystem::TcpPeer::Behaviour::Silent, "", 0});

    system.setRegistryString("Software\\CyberLife Technology\\Creatures Engine", "Default Game",
                             "CPXSHM");
    installEngine(system, caosProxyInverter());
}

std::string detailsOf(const DiagnosticRunner& runner, const std::string& testName) {
    for (const DiagnosticResult& row : runner.results) {
        if (row.testName == testName) return row.details;
    }
    return "(no row)";
}

TEST(RunTimeBound, AnEngineInThisSessionHoldsARunForTenSecondsAtMost) {
    EmulatedSystem system;
    installHealthySession(system);
    WholeTimeOuts slow(system);
    DiagnosticRunner runner(slow);
    runner.runAll();
    EXPECT_EQ(detailsOf(runner, "Connection Test"), "Successfully executed test command");
    EXPECT_EQ(system.clockMs(), 2 * kExchangeWaitMs);
}

// The search reads until just before its deadline (lc2e's machine.cfg, its last read,
// takes `readMs`), then the bridge's exchange takes both its waits whole, and then lc2e's
// exchange waits its 5 s.
TEST(RunTimeBound, BeyondTheSessionARunLastsTheSearchTheBridgesTwoWaitsAndLc2esAtMost) {
    for (const std::uint32_t readMs : {0u, 1999u}) {
        SCOPED_TRACE(readMs);
        EmulatedSystem system;
        lc2eAndItsBridge(system);
        SlowRead slow(system, "/opt/creatures/machine.cfg", readMs);
        DiagnosticRunner runner(slow);
        runner.runAll();
        EXPECT_EQ(detailsOf(runner, "Linux Engine (lc2e)"),
                  "lc2e (PID 4242): no answer on port 20001 within 5000 ms; it runs Docking "
                  "Station");
        EXPECT_EQ(detailsOf(runner, "Connection Through Bridge"),
                  "CPXSHM, the block names PID " + std::to_string(runner.bridge->hostPid) +
                      " (cpxinvrt.exe), answered: DiagnosticTest");
        EXPECT_EQ(detailsOf(runner, "Search Beyond the Session"), "(no row)");
        EXPECT_EQ(system.clockMs(), readMs + 3 * kExchangeWaitMs);
        EXPECT_LE(system.clockMs(), kSearchDeadlineMs + 3 * kExchangeWaitMs);
    }
}

// A bridge whose mutex another program holds and an lc2e that never answers: the bridge's
// wait for its mutex, then lc2e's for its answer, 10 s in all.
TEST(RunTimeBound, AHeldBridgeMutexAndASilentLc2eWaitOneAfterTheOther) {
    EmulatedSystem system;
    lc2eAndItsBridge(system);
    system.createMutex("CPXSHM_mutex", system.addProcess({u"holder.exe", "C:\\holder.exe"}));
    DiagnosticRunner runner(system);
    runner.runAll();
    EXPECT_EQ(detailsOf(runner, "Linux Engine (lc2e)"),
              "lc2e (PID 4242): no answer on port 20001 within 5000 ms; it runs Docking Station");
    EXPECT_EQ(detailsOf(runner, "Connection Through Bridge").substr(0, 7), "CPXSHM,");
    EXPECT_EQ(system.clockMs(), 2 * kExchangeWaitMs);
}

}  // namespace
