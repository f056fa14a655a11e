// The search beyond the session in the native build, on this machine's real /proc and
// TCP: the stand-in for lc2e, started with its port files under a private HOME. Other
// engines may run here, so the host's process list is cut to the processes started by
// each test.
#if defined(__linux__)

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "host_support.h"
#include "platform/host/host_system.h"
#include "tests/support/host_filter_system.h"
#include "tests/support/linux_engine_texts.h"
#include "tests/support/native_lc2e_peer.h"

namespace {

const std::string kRequest = "outs \"DiagnosticTest\"\nrscr\n";

// True when the log holds one or more requests, each of them exactly ours: on this shared
// machine another tool's search may ask a peer named lc2e the same way.
bool onlyOurRequests(const std::string& log) {
    if (log.empty() || log.size() % kRequest.size() != 0) return false;
    for (std::size_t at = 0; at < log.size(); at += kRequest.size()) {
        if (log.compare(at, kRequest.size(), kRequest) != 0) return false;
    }
    return true;
}

std::vector<DiagnosticResult> scanFor(const NativeLc2ePeer& peer) {
    HostSystem host;
    HostFilterSystem system(host, peer.folder() + "/");
    DiagnosticRunner runner(system);
    runner.checkHostEngines();
    return runner.results;
}

// The peer's one row: its details, then the game of the machine.cfg beside it.
std::vector<DiagnosticResult> oneRow(DiagnosticStatus status, const std::string& details,
                                     const std::string& recommendation) {
    return {{"Linux Engine (lc2e)", details + "; it runs Docking Station", status,
             DiagnosticCategory::Process, recommendation}};
}

std::string who(const NativeLc2ePeer& peer) {
    return "lc2e (PID " + std::to_string(peer.pid()) + ")";
}

TEST(HostEngines, Lc2eThatAnswersOnItsPortWarnsThatWindowsToolsCannotReachIt) {
    NativeLc2ePeer peer({});
    ASSERT_TRUE(peer.ready());

    EXPECT_EQ(scanFor(peer), oneRow(DiagnosticStatus::Warn,
                                    who(peer) + " answered on port " + std::to_string(peer.port()),
                                    lc2eAdviceFor(peer.port())));
    EXPECT_TRUE(onlyOurRequests(peer.requests())) << peer.requests();
}

TEST(HostEngines, ABadPortFileGivesAClearRow) {
    for (const std::string& text :
         {std::string(), std::string("not a port"), std::string("70000"), std::string(5000, '9')}) {
        NativeLc2ePeer peer({"--port-file", text});
        ASSERT_TRUE(peer.ready());
        EXPECT_EQ(scanFor(peer), oneRow(DiagnosticStatus::Fail,
                                        who(peer) + ": " + peer.home() +
                                            "/.creaturesengine/port holds no valid port",
                                        kLc2eAdviceWithoutPort))
            << text.substr(0, 20);
        EXPECT_EQ(peer.requests(), "");
    }
}

// The port file names the port of another program: that program gets no CAOS.
TEST(HostEngines, APortFileNamingAnotherProgramsPortSendsItNothing) {
    NativeLc2ePeer other({"--no-port-file"}, "other-program");
    ASSERT_TRUE(other.ready());
    NativeLc2ePeer peer({"--port-file", std::to_string(other.port())});
    ASSERT_TRUE(peer.ready());

    EXPECT_EQ(scanFor(peer), oneRow(DiagnosticStatus::Fail,
                                    who(peer) + ": port " + std::to_string(other.port()) +
                                        " is not one of its own sockets; no CAOS sent",
                                    kLc2eAdviceWithoutPort));
    EXPECT_EQ(other.requests(), "");
    EXPECT_EQ(peer.requests(), "");
}

// lc2e on [::] with IPV6_V6ONLY, which the kernel's table does not show, and another
// program on 127.0.0.1 at the same port: the CAOS goes to [::1], and the other program
// is not even connected to.
TEST(HostEngines, AProgramOnTheOtherAddressOfLc2esPortIsNotConnectedTo) {
    // Other programs on this machine hold ports of their own: the two take the first
    // port free on both addresses.
    std::unique_ptr<NativeLc2ePeer> other;
    std::unique_ptr<NativeLc2ePeer> engine;
    int firstPort = 20001;
    for (int attempt = 0; attempt < 20 && !engine; ++attempt) {
        other = std::make_unique<NativeLc2ePeer>(
            std::vector<std::string>{"--no-port-file", "--first-port", std::to_string(firstPort)},
            "other-program");
        ASSERT_TRUE(other->ready());
        engine = std::make_unique<NativeLc2ePeer>(std::vector<std::string>{
            "--address", "::", "--v6only", "--first-port", std::to_string(other->port())});
        ASSERT_TRUE(engine->ready());
        if (engine->port() != other->port()) {
            firstPort = engine->port();
            engine.reset();
        }
    }
    ASSERT_TRUE(engine);
    const NativeLc2ePeer& peer = *engine;

    EXPECT_EQ(scanFor(peer), oneRow(DiagnosticStatus::Warn,
                                    who(peer) + " answered on port " + std::to_string(peer.port()),
                                    lc2eAdviceFor(peer.port())));
    EXPECT_TRUE(onlyOurRequests(peer.requests())) << peer.requests();
    EXPECT_EQ(other->connections(), 0u);
    EXPECT_EQ(other->requests(), "");
}

// A real process under an engine's name whose environment holds HOME, then over a
// mebibyte of other variables, then WINEPREFIX: the prefix named is its WINEPREFIX, read
// whole, never $HOME/.wine.
TEST(HostEngines, AnEngineWhoseWineprefixComesAfterAMebibyteIsInThatPrefix) {
    const TempFolder folder("quenlark-env-");
    ASSERT_FALSE(folder.path().empty());
    std::vector<std::string> environment = {"HOME=/home/player"};
    // No one string may pass 128 KiB: the padding comes in pieces.
    for (int i = 0; i < 11; ++i) {
        environment.push_back("PADDING" + std::to_string(i) + "=" + std::string(100 * 1024, 'x'));
    }
    environment.push_back("WINEPREFIX=/home/player/Games/ds");
    const Child engine(spawnWithEnvironment(
        "/bin/sleep", {(folder.path() / "engine.exe").string(), "30"}, environment));
    ASSERT_GT(engine.pid(), 0);

    HostSystem host;
    HostFilterSystem system(host, folder.path().string() + "/");
    DiagnosticRunner runner(system);
    runner.checkHostEngines();

    ASSERT_EQ(runner.results.size(), 1u);
    EXPECT_EQ(runner.results[0].testName, "Engine in Another Wine Prefix");
    // Started by its host path: its machine.cfg would lie beside it, and there is none.
    EXPECT_EQ(runner.results[0].details,
              "engine.exe (PID " + std::to_string(engine.pid()) +
                  ") in prefix /home/player/Games/ds runs a game that cannot be told (" +
                  (folder.path() / "machine.cfg").string() +
                  " cannot be read); this tool runs outside Wine");
    // The command the advice ends with names that prefix.
    EXPECT_NE(runner.results[0].recommendation.find("WINEPREFIX=/home/player/Games/ds "),
              std::string::npos)
        << runner.results[0].recommendation;
}

TEST(HostEngines, Lc2eThatNeverAnswersFailsAfterFiveSeconds) {
    NativeLc2ePeer peer({"--mode", "silent"});
    ASSERT_TRUE(peer.ready());
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ(scanFor(peer), oneRow(DiagnosticStatus::Fail,
                                    who(peer) + ": no answer on port " +
                                        std::to_string(peer.port()) + " within 5000 ms",
                                    lc2eAdviceFor(peer.port())));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(5000));
    EXPECT_LT(took, std::chrono::milliseconds(6000));
}

TEST(HostEngines, Lc2eThatNeverStopsAnsweringIsCutAtOneMebibyte) {
    NativeLc2ePeer peer({"--mode", "endless"});
    ASSERT_TRUE(peer.ready());

    EXPECT_EQ(scanFor(peer), oneRow(DiagnosticStatus::Fail,
                                    who(peer) + ": the answer on port " +
                                        std::to_string(peer.port()) + " is longer than 1 MiB",
                                    lc2eAdviceFor(peer.port())));
}

}  // namespace

#endif
