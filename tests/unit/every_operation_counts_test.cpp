// Every operation that can fail matters to some run: with every call of it failed, the
// outcome of at least one of a few whole runs on the model changes. An operation that the
// fault wrapper forgot to fail, or that no run reaches, shows here by name. Releases are
// not among them: a failed release still releases and changes no outcome by design, so
// their failures are proved one by one in the fault wrapper's own tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/report_file.h"
#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "platform/fault_injecting_system.h"
#include "tests/support/healthy_session.h"
#include "tests/unit/caosproxy_inverter.h"
#include "tests/unit/tcp_table_lines.h"

namespace {

using Op = FaultInjectingSystem::Operation;

// A whole run's report.
std::string report(SystemApi& system) {
    DiagnosticRunner runner(system);
    runner.runAll();
    return runner.generateReport();
}

// A whole run, then its fixes applied: the report, then what applying said.
std::string reportAndFixes(SystemApi& system) {
    DiagnosticRunner runner(system);
    runner.runAll();
    std::vector<std::string> errors;
    std::string outcome = runner.generateReport();
    outcome += runner.applyRegistryFixes(errors) ? "written\n" : "not written\n";
    for (const std::string& error : errors) outcome += error + "\n";
    return outcome;
}

// A whole run's report written with --output: what writing said, then what FILE and the
// first new file beside it hold.
constexpr const char* kReportFile = "C:\\Reports\\report.txt";
std::string reportToFile(SystemApi& system) {
    const std::optional<std::string> failure = writeReportFile(system, kReportFile, report(system));
    std::string outcome = failure.value_or("written\n");
    outcome += system.readFile(kReportFile).value_or("(no file)") + "\n";
    outcome += system.readFile(std::string(kReportFile) + ".quenlark-1.tmp").value_or("(none)");
    return outcome;
}

// The report's folder is there, with nothing in it yet.
void reportFolder(EmulatedSystem& system) {
    installHealthySession(system);
    system.addFolder("C:\\Reports");
}

// A folder stands where the report file would go: the new file is made, cannot take the
// folder's place, and is removed again.
void folderInTheWay(EmulatedSystem& system) {
    installHealthySession(system);
    system.addNonRegularFile(kReportFile, EmulatedSystem::NonRegularFile::Directory);
}

void healthy(EmulatedSystem& system) {
    installHealthySession(system);
}

// The healthy session, except that its machine.cfg names Creatures 3: fixes are offered,
// and writing them creates keys.
void needingFixes(EmulatedSystem& system) {
    installHealthySession(system);
    system.addFile(std::string(kHealthyFolder) + "\\machine.cfg",
                   "\"Game Name\" \"Creatures 3\"\r\n\"Main Directory\" .\r\n");
}

// The healthy session with an engine that never answers and whose result event, reset by
// hand, was left signalled: only resetting it before the request tells the silence apart
// from a reply.
void staleResultEvent(EmulatedSystem& system) {
    EngineSetup engine;
    engine.imagePath = std::string(kHealthyFolder) + "\\engine.exe";
    engine.autoResetEvents = false;
    engine.handler = [](const std::string&) {
        EngineReply reply;
        reply.kind = EngineReply::Kind::Silent;
        return reply;
    };
    installEngine(system, engine);
    system.addFile(std::string(kHealthyFolder) + "\\machine.cfg", kHealthyMachineCfg);
    setHealthyRegistry(system);
    system.signalEvent(CreatureConnection::objectNamesFor(kHealthyGame).result);
}

// An engine in a folder that the code page cannot spell: its path and machine.cfg are
// reached in UTF-16 only.
void outsideTheCodePage(EmulatedSystem& system) {
    EmulatedSystem::ProcessSetup setup;
    setup.exeName = u"engine.exe";
    setup.imagePath = "C:\\????\\engine.exe";
    setup.wideImagePath = u"C:\\\u0418\u0433\u0440\u044B\\engine.exe";
    system.addProcess(setup);
    system.addFile(u"C:\\\u0418\u0433\u0440\u044B\\machine.cfg",
                   "\"Game Name\" \"Docking Station\"\r\n\"Main Directory\" Main\r\n");
}

// Nothing in this session; beyond it, under Wine, an engine in another prefix under a Wine
// build of its own, and lc2e answering on the port its port file names.
void beyondTheSession(EmulatedSystem& system) {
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
    system.addHostFile("/opt/wine-staging/bin/wine64-preloader",
                       "\x7f"
                       "ELF");
    system.addHostLink("/proc/31337/exe", "/opt/wine-staging/bin/wine64-preloader");
    system.addHostFile("/usr/lib/wine/wineserver64",
                       "\x7f"
                       "ELF");
    system.addHostLink("/proc/self/exe", "/usr/lib/wine/wineserver64");
    system.setOwnProgramHostPath("/home/player/quenlark/quenlark-report.exe");
    EmulatedSystem::HostProcessSetup lc2e;
    lc2e.pid = 4242;
    lc2e.argv0 = "/opt/creatures/lc2e";
    lc2e.environment = {{"HOME", "/home/player"}};
    lc2e.sockets = {3, 555};
    system.addHostProcess(lc2e);
    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 555));
    system.addHostFile("/home/player/.creaturesengine/port", "20001\n");
    system.listenOnTcp(20001, {EmulatedSystem::TcpPeer::Behaviour::Answer, "DiagnosticTest", 0});
}

// The same, with CAOSProxy's inverter hosting the bridge CPXSHM in this session: the
// bridge's exchange follows lc2e's.
void beyondTheSessionWithABridge(EmulatedSystem& system) {
    beyondTheSession(system);
    system.setRegistryString("Software\\CyberLife Technology\\Creatures Engine", "Default Game",
                             "CPXSHM");
    installEngine(system, caosProxyInverter());
}

// The native build, and an lc2e whose port file is another user's, mode 0600: the row
// names the file's owner from /etc/passwd.
void anotherUsersPortFile(EmulatedSystem& system) {
    system.setHostViewReadable(true);
    EmulatedSystem::HostProcessSetup lc2e;
    lc2e.pid = 4242;
    lc2e.argv0 = "/opt/creatures/lc2e";
    lc2e.environment = {{"HOME", "/home/player"}};
    system.addHostProcess(lc2e);
    system.addHostDirectory("/home/player/.creaturesengine/port", HostFileId{2049, 900});
    system.setHostFileOwner("/home/player/.creaturesengine/port", {1001, 0600});
    system.addHostFile("/etc/passwd",
                       "root:x:0:0::/root:/bin/sh\nplayer2:x:1001:1001::/home/p2:\n");
}

struct WholeRun {
    const char* name;
    void (*install)(EmulatedSystem&);
    std::string (*outcome)(SystemApi&);
};

const WholeRun kRuns[] = {
    {"a healthy run", healthy, report},
    {"applying fixes", needingFixes, reportAndFixes},
    {"a result event left signalled", staleResultEvent, report},
    {"a game outside the code page", outsideTheCodePage, report},
    {"engines beyond the session", beyondTheSession, report},
    {"lc2e and its bridge", beyondTheSessionWithABridge, report},
    {"another user's port file", anotherUsersPortFile, report},
    {"a report written to a file", reportFolder, reportToFile},
    {"a report file where a folder stands", folderInTheWay, reportToFile},
};

// The run's outcome with every call of `failed` failed (none when `failed` is empty), and
// how many calls of it were made.
struct Outcome {
    std::string text;
    int calls = 0;
};
Outcome outcomeOf(const WholeRun& run, std::optional<Op> failed) {
    EmulatedSystem system;
    run.install(system);
    FaultInjectingSystem faults(system);
    if (failed) faults.failEveryCall(*failed);
    Outcome outcome;
    outcome.text = run.outcome(faults);
    if (failed) outcome.calls = faults.callCount(*failed);
    EXPECT_TRUE(system.nothingOpen()) << run.name;
    return outcome;
}

}  // namespace

TEST(EveryOperationCounts, EachRunAloneIsTheSameEveryTime) {
    for (const WholeRun& run : kRuns) {
        EXPECT_EQ(outcomeOf(run, std::nullopt).text, outcomeOf(run, std::nullopt).text) << run.name;
    }
}

TEST(EveryOperationCounts, FailingEveryCallOfAnOperationChangesSomeRun) {
    std::vector<std::string> healthy;
    for (const WholeRun& run : kRuns) healthy.push_back(outcomeOf(run, std::nullopt).text);
    for (const Op op : FaultInjectingSystem::allOperations()) {
        if (FaultInjectingSystem::releases(op)) continue;
        bool called = false;
        bool changed = false;
        for (std::size_t i = 0; i < std::size(kRuns); ++i) {
            const Outcome failed = outcomeOf(kRuns[i], op);
            called = called || failed.calls > 0;
            changed = changed || (failed.calls > 0 && failed.text != healthy[i]);
        }
        EXPECT_TRUE(called) << FaultInjectingSystem::nameOf(op) << " is called by no run";
        EXPECT_TRUE(changed) << FaultInjectingSystem::nameOf(op)
                             << " failed on every call changes no run";
    }
}
