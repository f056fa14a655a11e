// Beyond this session under Wine, through Win32System: the host's processes, files and
// sockets through Z: (its TCP exchanges are cases of the host contract), an engine in another
// prefix with a wineserver of its own, and the stand-in for the Linux engine. Every process of the
// host is seen here, other engines included, so the checks see only the processes each test
// started.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/host_proc.h"
#include "diagnostics/loopback_listeners.h"
#include "diagnostics/shell_word.h"
#include "platform/win32/win32_system.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/host_lc2e_peer.h"
#include "support/host_shell.h"
#include "support/prefix_engine.h"
#include "support/registry_sandbox.h"
#include "tests/support/check_rows.h"
#include "tests/support/host_filter_system.h"
#include "tests/support/lc2e_scenarios.h"

namespace {

// The peer under a name that no search for lc2e takes for the engine: on this shared
// machine another tool's search would otherwise send it CAOS too.
const std::string kPeerName = "caos-peer";

std::vector<DiagnosticResult> scanFor(const std::string& folder) {
    Win32System windows;
    HostFilterSystem system(windows, folder + "/");
    DiagnosticRunner runner(system);
    runner.checkHostEngines();
    return runner.results;
}

// The one host process whose argv[0] begins with `folder`, or none.
std::optional<HostProcess> hostProcessIn(const std::string& folder) {
    Win32System windows;
    HostFilterSystem system(windows, folder + "/");
    const std::optional<std::vector<HostProcess>> processes = hostProcesses(system);
    if (!processes || processes->size() != 1) return std::nullopt;
    return processes->front();
}

// What the other-prefix row advises a program at `ownProgram` (a host path): the
// quenlark.exe beside it, in the other prefix, under the system's Wine, which the engine
// emulator runs under too.
std::string otherPrefixAdvice(const std::string& ownProgram) {
    return "Open Quenlark in the game's prefix, and run each CAOS tool there the same way, with "
           "its own .exe in place of quenlark.exe: WINEPREFIX=" +
           shellWord(otherPrefixPath()) + " wine " +
           shellWord(ownProgram.substr(0, ownProgram.rfind('/') + 1) + "quenlark.exe");
}

std::string thisProgram() {
    Win32System windows;
    return windows.ownProgramHostPath().value_or("");
}

// ---- The seam ----

TEST(Win32SystemHost, ItsOwnPrefixIsTheDirectoryOfWineprefix) {
    Win32System system;
    const std::optional<std::string> own = system.ownWinePrefix();
    ASSERT_TRUE(own.has_value());
    const std::optional<HostFileId> id = system.hostFileId(*own);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(system.hostFileId(ownPrefixPath()), id);
    EXPECT_EQ(system.hostFileId(ownPrefixPath() + "/"), id);
    EXPECT_NE(system.hostFileId(ownPrefixPath() + "/drive_c"), id);
    EXPECT_EQ(system.hostFileId(ownPrefixPath() + "/absent"), std::nullopt);
}

TEST(Win32SystemHost, SeesAHostProcessItsEnvironmentAndItsListeningSocket) {
    HostLc2ePeer peer({}, kPeerName);
    ASSERT_TRUE(peer.ready());
    Win32System system;

    const std::optional<HostProcess> listed = hostProcessIn(peer.folder());
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->pid, peer.pid());
    EXPECT_EQ(listed->argv0, peer.folder() + "/" + kPeerName);
    const std::optional<HostFileRead> environment = hostProcessEnvironment(system, peer.pid());
    ASSERT_TRUE(environment.has_value());
    EXPECT_EQ(environmentValue(*environment, "HOME"),
              (EnvironmentValue{EnvironmentValue::State::Set, peer.home()}));
    EXPECT_EQ(environmentValue(*environment, "NO_SUCH_VARIABLE").state,
              EnvironmentValue::State::NotSet);

    const std::vector<TcpListener> listeners = hostLoopbackListeners(system);
    std::vector<std::uint64_t> inodes;
    for (const TcpListener& listener : listeners) inodes.push_back(listener.inode);
    const std::optional<std::vector<std::uint64_t>> sockets =
        hostProcessSockets(system, peer.pid(), inodes);
    ASSERT_TRUE(sockets.has_value());
    EXPECT_EQ(ownListener(listeners, *sockets, peer.port()).reach, OwnListener::Reach::Reached);

    const std::string port = std::to_string(peer.port());
    EXPECT_EQ(system.hostReadFile(peer.home() + "/.creaturesengine/port", 64),
              (HostFileRead{port + "\n", false}));
    EXPECT_EQ(system.hostReadFile(peer.home() + "/.creaturesengine/port", 2),
              (HostFileRead{port.substr(0, 2), true}));
    const std::optional<std::vector<std::string>> names = system.hostListFolder(peer.home());
    ASSERT_TRUE(names.has_value());
    EXPECT_NE(std::find(names->begin(), names->end(), ".creaturesengine"), names->end());
}

TEST(Win32SystemHost, FileReadsSkipWhatIsNotAFile) {
    HostFolder folder;
    ASSERT_TRUE(folder.ready());
    ASSERT_EQ(runOnHost("mkfifo " + shellQuoted(folder.path() + "/fifo")), 0);
    Win32System system;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(system.hostReadFile(folder.path() + "/fifo", 64), std::nullopt);
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_EQ(system.hostReadFile(folder.path(), 64), std::nullopt);
    EXPECT_EQ(system.hostReadFile("relative/path", 64), std::nullopt);
}

TEST(Win32SystemHost, ALinkLeadsWhereTheHostResolvesIt) {
    HostFolder folder;
    ASSERT_TRUE(folder.ready());
    const std::string f = folder.path();
    ASSERT_EQ(runOnHost("cd " + shellQuoted(f) +
                        " && mkdir bin && echo x >bin/wine-real && ln -s wine-real bin/wine && ln "
                        "-s bin links && ln -s " +
                        shellQuoted(f + "/links/wine") + " loader"),
              0);
    Win32System system;
    const std::optional<std::string> real = system.hostLinkTarget(f + "/bin/wine-real");
    ASSERT_TRUE(real.has_value());
    EXPECT_EQ(system.hostLinkTarget(f + "/loader"), real);
    EXPECT_EQ(system.hostLinkTarget(f + "/links/wine"), real);
    EXPECT_EQ(system.hostLinkTarget(f + "/absent"), std::nullopt);
    // The server resolves the path, so /proc/self is the wineserver of this prefix.
    const std::optional<std::string> server = system.hostLinkTarget("/proc/self/exe");
    ASSERT_TRUE(server.has_value());
    EXPECT_NE(server->find("/wineserver"), std::string::npos) << *server;
    // This program's own file, as a host path.
    EXPECT_EQ(system.ownProgramHostPath(),
              std::optional<std::string>(QUENLARK_WINE_TEST_DIR "/quenlark_wine_tests.exe"));
}

// ---- The Linux engine ----

// The Linux engine's scenarios, on the host's /proc and TCP through Z:.
struct WineSide {
    using Peer = HostLc2ePeer;
    using System = Win32System;
    static constexpr const char* kName = "Win32System";
};
INSTANTIATE_TYPED_TEST_SUITE_P(HostEnginesUnderWine, Lc2eScenario, ::testing::Types<WineSide>,
                               Lc2eSideName);

// Six lc2e, each holding 19,000 descriptors below its listening socket: through Z: each
// descriptor costs a read (about 190 µs), so looking at all of them would take some 20 s.
// The search stops at its deadline of 2000 ms; the engines it had looked at get their
// rows, and the row of the search names the others, in the host's order. Which engine
// the deadline reaches depends on the machine's speed; that it reaches one does not.
TEST(HostEnginesUnderWine, TheSearchStopsAtItsDeadlineAndNamesTheEnginesItCut) {
    std::vector<std::unique_ptr<HostLc2ePeer>> engines;
    std::vector<std::string> folders;
    for (int i = 0; i < 6; ++i) {
        engines.push_back(
            std::make_unique<HostLc2ePeer>(std::vector<std::string>{"--descriptors", "19000"}));
        ASSERT_TRUE(engines.back()->ready());
        folders.push_back(engines.back()->folder() + "/");
    }
    // The host's order is the pids' order.
    std::sort(engines.begin(), engines.end(),
              [](const auto& a, const auto& b) { return a->pid() < b->pid(); });
    Win32System windows;
    HostFilterSystem system(windows, folders);
    DiagnosticRunner runner(system);

    const ULONGLONG start = GetTickCount64();
    runner.checkHostEngines();
    const ULONGLONG took = GetTickCount64() - start;

    ASSERT_FALSE(runner.results.empty());
    std::size_t looked = 0;
    while (looked < engines.size() && looked < runner.results.size() &&
           runner.results[looked].testName == "Linux Engine (lc2e)") {
        const HostLc2ePeer& engine = *engines[looked];
        EXPECT_EQ(runner.results[looked].details,
                  "lc2e (PID " + std::to_string(engine.pid()) + ") answered on port " +
                      std::to_string(engine.port()) + "; it runs Docking Station");
        ++looked;
    }
    ASSERT_LT(looked, engines.size());
    std::string cut;
    for (std::size_t i = looked; i < engines.size(); ++i) {
        if (i > looked) cut += i + 1 == engines.size() ? " and " : ", ";
        cut += "lc2e (PID " + std::to_string(engines[i]->pid()) + ")";
    }
    ASSERT_EQ(runner.results.size(), looked + 1);
    EXPECT_EQ(runner.results.back(),
              (DiagnosticResult{
                  "Search Beyond the Session",
                  "stopped at its deadline of 2000 ms before it had looked at " + cut,
                  DiagnosticStatus::Warn, DiagnosticCategory::Process,
                  "The host's files were slow to read (a busy system, or processes with very "
                  "many open files): run the check again once the host is less busy"}));
    for (std::size_t i = looked; i < engines.size(); ++i) {
        EXPECT_EQ(engines[i]->requests(), "") << i;
    }
    // The search, one read that was under way, and the answers' exchange (a tick of 50 ms).
    EXPECT_GE(took, 2000u);
    EXPECT_LT(took, 4000u);
    RecordProperty("deadline_cut_search_ms", static_cast<int>(took));
    RecordProperty("engines_looked_at", static_cast<int>(looked));
}

// ---- Another prefix ----

TEST(HostEnginesUnderWine, AnEngineInAnotherPrefixGetsTheRow) {
    PrefixEngine engine(otherPrefixPath(), {});
    ASSERT_TRUE(engine.ready()) << engine.error();
    const std::optional<HostProcess> process = hostProcessIn(engine.folder());
    ASSERT_TRUE(process.has_value());
    EXPECT_EQ(process->argv0, engine.executable());
    // It runs under this program's Wine: its loader beside this prefix's wineserver.
    Win32System host;
    const std::optional<std::string> runs =
        host.hostLinkTarget("/proc/" + std::to_string(process->pid) + "/exe");
    ASSERT_TRUE(runs.has_value());
    EXPECT_NE(runs->find("/wine"), std::string::npos) << *runs;
    const std::string server = host.hostLinkTarget("/proc/self/exe").value_or("");
    EXPECT_EQ(runs->substr(0, runs->rfind('/')), server.substr(0, server.rfind('/'))) << *runs;

    Win32System windows;
    const std::string own = windows.ownWinePrefix().value_or("");
    const std::vector<DiagnosticResult> expected = {
        {"Engine in Another Wine Prefix",
         "engine.exe (PID " + std::to_string(process->pid) + ") in prefix " + otherPrefixPath() +
             " runs Docking Station; this tool runs in prefix " + own,
         DiagnosticStatus::Warn, DiagnosticCategory::Process, otherPrefixAdvice(thisProgram())}};
    EXPECT_EQ(scanFor(engine.folder()), expected);
    // This session sees neither its process nor its objects.
    HostFilterSystem system(windows, engine.folder() + "/");
    DiagnosticRunner runner(system);
    runner.runAll();
    EXPECT_TRUE(runner.processes.empty());
}

// The launcher is told from the real process's environment, read through Z:: Steam's
// app id, and umu with the Proton it names.
TEST(HostEnginesUnderWine, TheGamesLauncherIsToldFromItsProcess) {
    const std::string quenlark =
        shellWord(thisProgram().substr(0, thisProgram().rfind('/') + 1) + "quenlark.exe");
    struct Case {
        std::vector<std::string> variables;
        std::string before;
        std::string command;
    };
    const Case cases[] = {
        {{"SteamAppId=1818750"},
         "Use the native protontricks: its Flatpak runs in a sandbox of its own and cannot "
         "reach a running game. ",
         "protontricks-launch --no-bwrap --appid 1818750 " + quenlark},
        {{"UMU_ID=umu-default", "PROTONPATH=/opt/GE Proton"},
         "",
         "WINEPREFIX=" + shellWord(otherPrefixPath()) +
             " PROTONPATH='/opt/GE Proton' PROTON_VERB=runinprefix umu-run " + quenlark},
    };
    for (const Case& c : cases) {
        PrefixEngine engine(otherPrefixPath(), {}, c.variables);
        ASSERT_TRUE(engine.ready()) << engine.error();
        const std::vector<DiagnosticResult> rows = scanFor(engine.folder());
        ASSERT_EQ(rows.size(), 1u) << c.command;
        EXPECT_EQ(rows[0].recommendation,
                  c.before +
                      "Open Quenlark in the game's prefix, and run each CAOS tool there the same "
                      "way, with its own .exe in place of quenlark.exe: " +
                      c.command);
    }
}

TEST(HostEnginesUnderWine, AnEngineInThisPrefixGetsNoRowHoweverThePrefixIsSpelled) {
    HostFolder links;
    ASSERT_TRUE(links.ready());
    const std::string link = links.path() + "/same-prefix";
    ASSERT_EQ(runOnHost("ln -s " + shellQuoted(ownPrefixPath()) + " " + shellQuoted(link)), 0);
    for (const std::string& prefix : {ownPrefixPath(), link}) {
        PrefixEngine engine(prefix, {});
        ASSERT_TRUE(engine.ready()) << engine.error();
        ASSERT_TRUE(hostProcessIn(engine.folder()).has_value()) << prefix;
        EXPECT_EQ(scanFor(engine.folder()), std::vector<DiagnosticResult>{}) << prefix;
    }
}

// quenlark-report.exe on its own, in this prefix, with the engine in the other: the
// report is the one of a machine without an engine, the new row explains why, and the
// rows that would say to start the engine point at it.
TEST(HostEnginesUnderWine, TheReportProgramNamesTheEngineInTheOtherPrefix) {
    RegistrySandbox sandbox;
    PrefixEngine engine(otherPrefixPath(), {});
    ASSERT_TRUE(engine.ready()) << engine.error();
    const std::optional<HostProcess> process = hostProcessIn(engine.folder());
    ASSERT_TRUE(process.has_value());
    Win32System windows;
    const std::string own = windows.ownWinePrefix().value_or("");

    std::string output;
    DWORD exitCode = 1;
    ASSERT_TRUE(runProgram(reportProgramPath(), {}, output, exitCode, 30000));
    EXPECT_EQ(exitCode, 0u);
    const std::string rows =
        "Engine Process Detection                 : FAIL - No engine processes found\n"
        "    Recommendation: The engine runs in another Wine prefix, which this session cannot "
        "see: follow Engine in Another Wine Prefix\n"
        "Engine in Another Wine Prefix            : WARN - engine.exe (PID " +
        std::to_string(process->pid) + ") in prefix " + otherPrefixPath() +
        " runs Docking Station; this tool runs in prefix " + own +
        "\n"
        "    Recommendation: " +
        otherPrefixAdvice(QUENLARK_REPORT_EXE) +
        "\n"
        "Actual Running Game Detection            : INFO - Could not determine engine working "
        "directory\n";
    EXPECT_NE(output.find(rows), std::string::npos) << output;
    EXPECT_NE(output.find("Connection Test                          : INFO - Skipped (no engine "
                          "process detected)\n"
                          "    Recommendation: Run this test in the engine's prefix: follow "
                          "Engine in Another Wine Prefix\n"),
              std::string::npos);
    // The counts of a run with no engine, and the row of the engine in the other prefix.
    std::vector<DiagnosticResult> counted = expectedRows({});
    counted.push_back({"Engine in Another Wine Prefix", "", DiagnosticStatus::Warn,
                       DiagnosticCategory::Process, ""});
    EXPECT_NE(output.find(countsLine(counted)), std::string::npos) << output;
}

}  // namespace
