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
#include "tests/support/lc2e_scenarios.h"
#include "tests/support/native_lc2e_peer.h"

namespace {

// The Linux engine's scenarios, on this machine's real /proc and TCP.
struct NativeSide {
    using Peer = NativeLc2ePeer;
    using System = HostSystem;
    static constexpr const char* kName = "HostSystem";
};
INSTANTIATE_TYPED_TEST_SUITE_P(HostEngines, Lc2eScenario, ::testing::Types<NativeSide>,
                               Lc2eSideName);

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

}  // namespace

#endif
