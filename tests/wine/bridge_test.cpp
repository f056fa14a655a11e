// A bridge under Wine, through Win32System: the engine emulator plays CAOSProxy's
// inverter, a copy named cpxinvrt.exe that hosts the objects of the game CPXSHM, with
// "Default Game" naming CPXSHM under the CyberLife Technology key, as the inverter sets
// it. The connection test's exchange is made through those objects.
#include "diagnostics/bridge.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/engine_emulator.h"
#include "support/game_install.h"
#include "support/host_lc2e_peer.h"
#include "support/registry_sandbox.h"
#include "tests/support/host_filter_system.h"

namespace {

const std::string kCyberLifeEngine = "Software\\CyberLife Technology\\Creatures Engine";

std::vector<std::string> asInverter(std::vector<std::string> more) {
    std::vector<std::string> args = {"--game", "CPXSHM"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

TEST(BridgeUnderWine, TheInvertersObjectsAnswerTheConnectionTestsExchange) {
    using Outcome = CaosRoundTrip::Outcome;
    struct Case {
        std::vector<std::string> options;
        CaosRoundTrip trip;
    };
    const Case cases[] = {
        {{}, {Outcome::Answered, "", std::string("DiagnosticTest\0", 15), 0}},
        // What the inverter answers when its relay does not take the connection.
        {{"--reply", "CPXSHM: Unable to connect to CPX server.", "--code", "1"},
         {Outcome::Answered, "", std::string("CPXSHM: Unable to connect to CPX server.\0", 41), 1}},
        {{"--never-answer"}, {Outcome::ExecuteFailed, "Timeout waiting for response", "", 0}},
    };
    for (const Case& c : cases) {
        RegistrySandbox sandbox;
        ASSERT_TRUE(setStringValue(kCyberLifeEngine, "Default Game", "CPXSHM"));
        GameInstall install("CAOSProxy", "", "cpxinvrt.exe");
        ASSERT_TRUE(install.ready()) << install.error();
        EngineEmulator inverter(install.executable(), asInverter(c.options));
        ASSERT_TRUE(inverter.ready()) << inverter.error();

        Win32System system;
        const std::optional<BridgeFinding> bridge = findBridge(system);

        ASSERT_TRUE(bridge.has_value()) << c.trip.lastError;
        EXPECT_EQ(bridge->game, "CPXSHM");
        EXPECT_EQ(bridge->hostPid, inverter.pid());
        EXPECT_EQ(bridge->hostImagePath, install.executable());
        EXPECT_EQ(bridge->trip.outcome, c.trip.outcome) << c.trip.lastError;
        EXPECT_EQ(bridge->trip.lastError, c.trip.lastError);
        EXPECT_EQ(bridge->trip.reply.substr(0, bridge->trip.reply.find('\0')),
                  c.trip.reply.substr(0, c.trip.reply.find('\0')));
        EXPECT_EQ(bridge->trip.resultCode, c.trip.resultCode);
    }
}

TEST(BridgeUnderWine, WithoutTheInverterADefaultGameOutsideTheThreeIsNoBridge) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(setStringValue(kCyberLifeEngine, "Default Game", "CPXSHM"));
    Win32System system;
    EXPECT_FALSE(findBridge(system).has_value());
}

// The inverter running without lc2e anywhere: the bridge serves lc2e alone, so there is no
// row of its own, no second exchange, and the run is the run that does not look beyond the
// session. The host shows this test none of its processes, whatever else runs here.
TEST(BridgeUnderWine, WithoutLc2eTheInverterChangesNothingInTheRun) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(setStringValue(kCyberLifeEngine, "Default Game", "CPXSHM"));
    GameInstall install("CAOSProxy", "", "cpxinvrt.exe");
    ASSERT_TRUE(install.ready()) << install.error();
    EngineEmulator inverter(install.executable(), asInverter({}));
    ASSERT_TRUE(inverter.ready()) << inverter.error();

    Win32System windows;
    HostFilterSystem system(windows, "/nothing-of-this-test-runs-here/");
    DiagnosticRunner runner(system);
    runner.runAll();
    DiagnosticRunner plain(system, BeyondSessionSearch::Off);
    plain.runAll();

    EXPECT_FALSE(runner.bridge.has_value());
    EXPECT_EQ(runner.results.back().testName, "Connection Test");
    EXPECT_EQ(runner.results, plain.results);
}

// The whole chain as a player has it: lc2e on the host, the inverter in this prefix. The
// lc2e row no longer asks for a bridge, and the bridge's row, last, proves it.
TEST(BridgeUnderWine, Lc2eWithTheBridgeRunningIsReachedThroughIt) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(setStringValue(kCyberLifeEngine, "Default Game", "CPXSHM"));
    HostLc2ePeer peer({});
    ASSERT_TRUE(peer.ready());
    GameInstall install("CAOSProxy", "", "cpxinvrt.exe");
    ASSERT_TRUE(install.ready()) << install.error();
    EngineEmulator inverter(install.executable(), asInverter({}));
    ASSERT_TRUE(inverter.ready()) << inverter.error();

    Win32System windows;
    HostFilterSystem system(windows, peer.folder() + "/");
    DiagnosticRunner runner(system);
    runner.runAll();

    const auto lc2e = std::find_if(runner.results.begin(), runner.results.end(), [](const auto& r) {
        return r.testName == "Linux Engine (lc2e)";
    });
    ASSERT_NE(lc2e, runner.results.end());
    EXPECT_EQ(lc2e->status, DiagnosticStatus::Warn);
    EXPECT_EQ(lc2e->recommendation,
              "Windows tools in this prefix reach lc2e through the bridge CPXSHM (Connection "
              "Through Bridge passed); native tools use port " +
                  std::to_string(peer.port()));
    EXPECT_EQ(runner.results.back(),
              (DiagnosticResult{"Connection Through Bridge",
                                "CPXSHM, the block names PID " + std::to_string(inverter.pid()) +
                                    " (cpxinvrt.exe), answered: DiagnosticTest",
                                DiagnosticStatus::Pass, DiagnosticCategory::Connection, ""}));
}
