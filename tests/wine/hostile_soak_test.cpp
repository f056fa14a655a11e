// The hostile-peer soak: runs of every check in one process, through the real Windows
// calls, each against a new peer that shows one fault, the peers taking the faults of
// the engine emulator and of the hostile peer in turn, and of a hostile lc2e beyond the
// session. No run may crash or wait past its time-outs, and the handles this process
// holds after the last run must be those it held after the first: a handle left open by
// any failure path shows there.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/build_paths.h"
#include "support/engine_emulator.h"
#include "support/game_install.h"
#include "support/handle_count.h"
#include "support/host_lc2e_peer.h"
#include "support/own_paths.h"
#include "support/registry_sandbox.h"
#include "tests/support/host_filter_system.h"

namespace {

struct Fault {
    const char* name;
    bool hostile;  // played by the hostile peer, else by the engine emulator
    std::vector<std::string> args;
    bool waits;  // the run waits out a time-out of the connection
};

// A file for the hostile peer's block in the prefix's temporary folder; the peer removes
// it when it ends.
std::string blockFile() {
    return temporaryFolder() + "quenlark-soak-block-" + std::to_string(GetCurrentProcessId()) +
           ".bin";
}

std::vector<Fault> everyFault() {
    const std::string file = blockFile();
    const std::string self = std::to_string(GetCurrentProcessId());
    return {
        {"healthy", false, {}, false},
        {"no mutex", false, {"--without", "mutex"}, false},
        {"no request event", false, {"--without", "request"}, false},
        {"no result event", false, {"--without", "result"}, false},
        {"no block", false, {"--without", "mem"}, false},
        {"mutex refused", false, {"--deny", "mutex"}, false},
        {"block refused", false, {"--deny", "mem"}, false},
        {"process refused", false, {"--deny", "process"}, false},
        {"wrong magic", false, {"--magic", "c2e#"}, false},
        {"header only", false, {"--size", "24"}, false},
        {"pid of no process", false, {"--pid", "4000000000"}, false},
        {"bufferSize past the mapping",
         false,
         {"--size", "4096", "--buffer-size", "1000000"},
         false},
        {"reply dataSize past the mapping",
         false,
         {"--size", "4096", "--reply-data-size", "4000000000"},
         false},
        {"error reply", false, {"--reply", "### Error: no such command", "--code", "0"}, false},
        {"non-zero code", false, {"--code", "-7"}, false},
        {"abandoned mutex", false, {"--abandon-mutex"}, false},
        {"dies on the request", false, {"--die-on-request"}, false},
        {"never answers", false, {"--never-answer"}, true},
        {"names a live process that is not the engine", false, {"--pid", self}, true},
        {"file-backed, healthy", true, {"--file", file}, false},
        {"file cut at start", true, {"--file", file, "--cut", "start"}, false},
        {"file cut on the request", true, {"--file", file, "--cut", "request"}, false},
        {"only reserved pages", true, {"--reserve-only"}, false},
        {"first page committed", true, {"--reserve-only", "--commit", "4096"}, false},
    };
}

struct SoakFigures {
    DWORD handlesAfterFirst = 0;
    DWORD handlesAfterLast = 0;
    ULONGLONG slowestRunMs = 0;
    ULONGLONG totalMs = 0;
};

// `runs` runs in turn through `faults`, each with a new peer started from a Docking
// Station folder (the emulator and the hostile peer installed there as engine.exe).
void soak(int runs, const std::vector<Fault>& faults, ULONGLONG runLimitMs) {
    RegistrySandbox sandbox;
    GameInstall emulatorInstall("Docking Station", "\"Game Name\" \"Docking Station\"\r\n");
    GameInstall hostileInstall("Hostile Docking Station", "\"Game Name\" \"Docking Station\"\r\n",
                               "engine.exe", hostilePeerPath());
    ASSERT_TRUE(emulatorInstall.ready()) << emulatorInstall.error();
    ASSERT_TRUE(hostileInstall.ready()) << hostileInstall.error();
    for (const std::string company : {"CyberLife Technology", "Gameware Development"}) {
        ASSERT_TRUE(setStringValue("Software\\" + company + "\\Creatures Engine", "Default Game",
                                   "Docking Station"));
    }

    Win32System system;
    DiagnosticRunner runner(system);
    SoakFigures figures;
    const ULONGLONG start = GetTickCount64();
    for (int run = 1; run <= runs; ++run) {
        const Fault& fault = faults[static_cast<std::size_t>(run - 1) % faults.size()];
        SCOPED_TRACE("run " + std::to_string(run) + ": " + fault.name);
        {
            EngineEmulator peer((fault.hostile ? hostileInstall : emulatorInstall).executable(),
                                fault.args);
            ASSERT_TRUE(peer.ready()) << peer.error();
            const ULONGLONG runStart = GetTickCount64();
            runner.runAll();
            const ULONGLONG took = GetTickCount64() - runStart;
            figures.slowestRunMs = std::max(figures.slowestRunMs, took);
            EXPECT_LT(took, runLimitMs);
            ASSERT_FALSE(runner.results.empty());
            EXPECT_EQ(runner.results.back().testName, "Connection Test");
        }
        if (run == 1) figures.handlesAfterFirst = handleCount();
    }
    figures.totalMs = GetTickCount64() - start;
    figures.handlesAfterLast = handleCount();
    ::testing::Test::RecordProperty("handles_after_run_1",
                                    std::to_string(figures.handlesAfterFirst));
    ::testing::Test::RecordProperty("handles_after_run_" + std::to_string(runs),
                                    std::to_string(figures.handlesAfterLast));
    ::testing::Test::RecordProperty("slowest_run_ms", std::to_string(figures.slowestRunMs));
    ::testing::Test::RecordProperty("milliseconds", std::to_string(figures.totalMs));

    ASSERT_GT(figures.handlesAfterFirst, 0u);
    EXPECT_EQ(figures.handlesAfterLast, figures.handlesAfterFirst);
}

// ---- Beyond the session ----

// One hostile lc2e a run: a port file that is no port, a peer that closes or sends
// without end, one on [::] with IPV6_V6ONLY (reached at [::1] alone) and one on every
// IPv4 address.
struct HostFault {
    const char* name;
    std::vector<std::string> args;
    std::string details;  // how the row's details go on after "lc2e (PID N)"
};

std::vector<HostFault> everyHostFault() {
    return {
        {"answers", {}, " answered on port "},
        {"an empty port file", {"--port-file", ""}, ": "},
        {"a port past 65535", {"--port-file", "70000"}, ": "},
        {"a long port file", {"--port-file", std::string(5000, '9')}, ": "},
        {"a port and words", {"--port-file", "20001 or so"}, ": "},
        {"closes without a reply", {"--mode", "close"}, ": port "},
        {"sends without end", {"--mode", "endless"}, ": the answer on port "},
        {"on [::] only", {"--address", "::", "--v6only"}, " answered on port "},
        {"on every IPv4 address", {"--address", "0.0.0.0"}, " answered on port "},
    };
}

// `runs` runs of the search, each against a hostile lc2e of its own, through the real
// Windows calls: every run gives the one row its fault calls for, and the handles this
// process holds after the last run are those it held after the first. The peers are all
// started first, since starting a host program through Wine leaves handles of its own.
void soakBeyondTheSession(int runs) {
    const std::vector<HostFault> faults = everyHostFault();
    std::vector<std::unique_ptr<HostLc2ePeer>> peers;
    for (int run = 1; run <= runs; ++run) {
        const HostFault& fault = faults[static_cast<std::size_t>(run - 1) % faults.size()];
        peers.push_back(std::make_unique<HostLc2ePeer>(fault.args));
        ASSERT_TRUE(peers.back()->ready()) << fault.name;
    }
    Win32System windows;
    DWORD handlesAfterFirst = 0;
    for (int run = 1; run <= runs; ++run) {
        const HostFault& fault = faults[static_cast<std::size_t>(run - 1) % faults.size()];
        const HostLc2ePeer& peer = *peers[static_cast<std::size_t>(run - 1)];
        SCOPED_TRACE("run " + std::to_string(run) + ": " + fault.name);
        {
            HostFilterSystem system(windows, peer.folder() + "/");
            DiagnosticRunner runner(system);
            const ULONGLONG start = GetTickCount64();
            runner.checkHostEngines();
            EXPECT_LT(GetTickCount64() - start, 3000u);
            ASSERT_EQ(runner.results.size(), 1u);
            EXPECT_EQ(runner.results[0].testName, "Linux Engine (lc2e)");
            EXPECT_TRUE(runner.results[0].details.starts_with(
                "lc2e (PID " + std::to_string(peer.pid()) + ")" + fault.details))
                << runner.results[0].details;
        }
        if (run == 1) handlesAfterFirst = handleCount();
    }
    ::testing::Test::RecordProperty("handles_after_run_1", std::to_string(handlesAfterFirst));
    ASSERT_GT(handlesAfterFirst, 0u);
    EXPECT_EQ(handleCount(), handlesAfterFirst);
}

}  // namespace

// The search beyond the session against every hostile lc2e, twice over.
TEST(WineHostileSoak, EighteenRunsOfTheSearchThroughEveryHostileLc2e) {
    soakBeyondTheSession(18);
}

// The short soak of every test run: the faults that wait out no time-out.
TEST(WineHostileSoak, FiftyRunsThroughTheFaultsThatDoNotWait) {
    std::vector<Fault> faults = everyFault();
    std::erase_if(faults, [](const Fault& fault) { return fault.waits; });
    // No run waits for a time-out: each ends well before the first one would.
    soak(50, faults, 5000);
}

// The long soak of script/evidence, through every fault: at most the mutex wait and the
// reply wait of 5000 ms each, and some room for the machine.
TEST(WineHostileSoak, DISABLED_FiveHundredRunsThroughEveryFault) {
    soak(500, everyFault(), 11000);
}
