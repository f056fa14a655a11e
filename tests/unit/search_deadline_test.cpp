// The search beyond the session under its one deadline: the host is read for 2000 ms at
// most, the exchanges' own waits apart, and what the deadline left unexamined is named
// in a row of its own. The model's clock makes each edge exact.
#include "diagnostics/search_deadline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "platform/forwarding_system.h"
#include "tests/support/linux_engine_texts.h"
#include "tests/unit/slow_host_read.h"
#include "tests/unit/tcp_table_lines.h"

namespace {

using Behaviour = EmulatedSystem::TcpPeer::Behaviour;

constexpr const char* kRequest = "outs \"DiagnosticTest\"\nrscr\n";

// One read of the host that takes as long as a test says.
using SlowRead = SlowHostRead<ForwardingSystem>;

void setUpWine(EmulatedSystem& system) {
    system.setWineVersion("8.0");
    system.setOwnWinePrefix("/home/player/.wine");
    system.setHostViewReadable(true);
    system.addHostDirectory("/home/player/.wine", {2049, 100});
    system.addHostDirectory("/usr/lib/wine/wineserver64", {2049, 300});
    system.addHostLink("/proc/self/exe", "/usr/lib/wine/wineserver64");
    system.setOwnProgramHostPath("/home/player/quenlark/quenlark-report.exe");
}

// An lc2e of its own HOME and install folder, listening on `port` through socket `inode`,
// which answers after `delayMs`; `table` gathers the listening sockets.
void addLc2e(EmulatedSystem& system, std::string& table, std::uint32_t pid, std::uint16_t port,
             std::uint64_t inode, std::uint32_t delayMs) {
    const std::string home = "/home/p" + std::to_string(pid);
    const std::string folder = "/opt/lc2e-" + std::to_string(pid);
    EmulatedSystem::HostProcessSetup setup;
    setup.pid = pid;
    setup.argv0 = folder + "/lc2e";
    setup.environment = {{"HOME", home}};
    setup.sockets = {inode};
    system.addHostProcess(setup);
    system.addHostFile(home + "/.creaturesengine/port", std::to_string(port) + "\n");
    system.addHostFile(folder + "/machine.cfg", "\"Game Name\" \"Docking Station\"\n");
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", port);
    table += tcpLine("0100007F", hex, inode);
    system.listenOnTcp(port, {Behaviour::Answer, "DiagnosticTest", delayMs});
}

DiagnosticResult answered(std::uint32_t pid, std::uint16_t port) {
    return {"Linux Engine (lc2e)",
            "lc2e (PID " + std::to_string(pid) + ") answered on port " + std::to_string(port) +
                "; it runs Docking Station",
            DiagnosticStatus::Warn, DiagnosticCategory::Process, lc2eAdviceFor(port)};
}

DiagnosticResult cutRow(const std::string& what) {
    return {"Search Beyond the Session",
            "stopped at its deadline of 2000 ms before it had looked at " + what,
            DiagnosticStatus::Warn, DiagnosticCategory::Process,
            "The host's files were slow to read (a busy system, or processes with very many "
            "open files): run the check again once the host is less busy"};
}

TEST(SearchDeadline, ReadsStopOnceTheDeadlineHasPassedAndWaitsAreNotCounted) {
    EmulatedSystem system;
    system.setHostViewReadable(true);
    system.addHostFile("/f", "bytes");
    system.addHostDirectory("/d", {1, 2});
    system.listenOnTcp(20001, {Behaviour::Silent, "", 0});
    system.sleep(700);  // the clock before the search means nothing to it
    SearchTime time;
    SearchDeadlineSystem deadline(system, time);

    EXPECT_FALSE(deadline.passed());
    EXPECT_EQ(deadline.hostReadFile("/f", 64), (HostFileRead{"bytes", false}));
    EXPECT_EQ(time.startMs, 700u);
    system.sleep(1999);
    EXPECT_FALSE(deadline.passed());
    EXPECT_EQ(deadline.hostFileId("/d"), (HostFileId{1, 2}));
    // An exchange's wait is its own: 5000 ms of it leave the search where it was.
    const TcpTarget target{LoopbackAddress::Ipv4, 20001};
    EXPECT_EQ(deadline.tcpExchanges(std::span(&target, 1), "outs 1\n", 64, 5000),
              (std::vector<TcpExchange>{{TcpOutcome::TimedOut, ""}}));
    EXPECT_EQ(deadline.waitForSingleObject(Handle::Null, 3000), win::kWaitFailed);
    EXPECT_FALSE(deadline.passed());
    EXPECT_EQ(deadline.hostListFolder("/d"), std::make_optional(std::vector<std::string>{}));
    EXPECT_EQ(deadline.refusedReads(), 0u);

    // At 2000 ms exactly the deadline has passed, for every kind of read.
    system.sleep(1);
    EXPECT_TRUE(deadline.passed());
    EXPECT_EQ(deadline.hostReadFile("/f", 64), std::nullopt);
    EXPECT_EQ(deadline.hostFileId("/d"), std::nullopt);
    EXPECT_EQ(deadline.hostListFolder("/d"), std::nullopt);
    EXPECT_EQ(deadline.hostLinkTarget("/f"), std::nullopt);
    EXPECT_EQ(deadline.refusedReads(), 4u);
    EXPECT_EQ(time.refusedReads, 4u);
}

// Two lc2e; the last read of the first (its machine.cfg) takes `slowMs`. The second is
// read from then on: before the deadline it gets its row and its exchange, at the deadline
// neither, and the row of the search names it. The first keeps its row either way.
TEST(SearchDeadline, AnEngineReachedAtTheDeadlineIsCutAndNamedOneJustBeforeItIsNot) {
    struct Case {
        std::uint32_t slowMs;
        bool secondCut;
    };
    for (const Case c : {Case{1999, false}, Case{2000, true}}) {
        SCOPED_TRACE(c.slowMs);
        EmulatedSystem system;
        setUpWine(system);
        std::string table = kTcpHeading;
        // The exchanges come after every read; the first waits 3000 ms of its own.
        addLc2e(system, table, 4242, 20001, 555, 3000);
        addLc2e(system, table, 4243, 20002, 556, 0);
        system.addHostFile("/proc/net/tcp", table);
        SlowRead slow(system, "/opt/lc2e-4242/machine.cfg", c.slowMs);

        DiagnosticRunner runner(slow);
        runner.checkHostEngines();
        std::vector<DiagnosticResult> expected = {answered(4242, 20001)};
        if (c.secondCut) {
            expected.push_back(cutRow("lc2e (PID 4243)"));
        } else {
            expected.push_back(answered(4243, 20002));
        }
        EXPECT_EQ(runner.results, expected);
        EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{kRequest});
        EXPECT_EQ(system.tcpRequests(20002),
                  c.secondCut ? std::vector<std::string>{} : std::vector<std::string>{kRequest});
        ASSERT_EQ(runner.linuxEngines.size(), c.secondCut ? 1u : 2u);
        EXPECT_EQ(system.clockMs(), c.slowMs + 3000u);
        EXPECT_TRUE(system.nothingOpen());
    }
}

// Reading the host's process list itself can take the whole 2000 ms (under Wine each
// read through Z: is a round trip to the server): the processes left unread are counted,
// and an engine found before that is named, since its prefix was not read.
TEST(SearchDeadline, AProcessListThatTakesTheWholeDeadlineSaysHowMuchWasLeftUnread) {
    EmulatedSystem system;
    setUpWine(system);
    EmulatedSystem::HostProcessSetup engine;
    engine.pid = 1;  // /proc lists "1" first
    engine.argv0 = "C:\\Games\\Docking Station\\engine.exe";
    engine.environment = {{"WINEPREFIX", "/home/player/Games/ds"}};
    system.addHostProcess(engine);
    for (std::uint32_t pid = 2; pid <= 250; ++pid) {
        EmulatedSystem::HostProcessSetup shell;
        shell.pid = pid;
        shell.argv0 = "/usr/bin/bash";
        system.addHostProcess(shell);
    }
    // The list and then 199 command lines fit in the 2000 ms; 51 do not.
    system.setHostReadCostMs(10);

    DiagnosticRunner runner(system);
    runner.checkHostEngines();
    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{
                                  cutRow("engine.exe (PID 1) and 51 of the host's processes")});
    EXPECT_EQ(runner.otherPrefixEngines.size(), 0u);
    // Nothing is read past the deadline: every read after it is refused at once.
    EXPECT_EQ(system.clockMs(), 2000u);
}

// With the host fast enough, nothing is cut and no row says so: the rows are those of a
// run without the deadline.
TEST(SearchDeadline, ASearchWithinTheDeadlineAddsNoRow) {
    EmulatedSystem system;
    setUpWine(system);
    std::string table = kTcpHeading;
    addLc2e(system, table, 4242, 20001, 555, 0);
    system.addHostFile("/proc/net/tcp", table);
    system.setHostReadCostMs(100);

    DiagnosticRunner runner(system);
    runner.checkHostEngines();
    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{answered(4242, 20001)});
    EXPECT_LT(system.clockMs(), 2000u);
}

}  // namespace
