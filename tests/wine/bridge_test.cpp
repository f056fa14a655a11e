// A bridge under Wine, through Win32System: the engine emulator plays CAOSProxy's
// inverter, a copy named cpxinvrt.exe that hosts the objects of the game CPXSHM, with
// "Default Game" naming CPXSHM under the CyberLife Technology key, as the inverter sets
// it. The connection test's exchange is made through those objects.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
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
    struct Case {
        std::vector<std::string> options;
        DiagnosticStatus status;
        std::string details;  // after "CPXSHM, the block names PID n (cpxinvrt.exe)"
    };
    const Case cases[] = {
        {{}, DiagnosticStatus::Pass, ", answered: DiagnosticTest"},
        // What the inverter answers when its relay does not take the connection.
        {{"--reply", "CPXSHM: Unable to connect to CPX server.", "--code", "1"},
         DiagnosticStatus::Fail,
         ": CAOS error (code 1): CPXSHM: Unable to connect to CPX server."},
        {{"--never-answer"},
         DiagnosticStatus::Fail,
         ": Failed to execute: Timeout waiting for response"},
    };
    for (const Case& c : cases) {
        RegistrySandbox sandbox;
        ASSERT_TRUE(setStringValue(kCyberLifeEngine, "Default Game", "CPXSHM"));
        GameInstall install("CAOSProxy", "", "cpxinvrt.exe");
        ASSERT_TRUE(install.ready()) << install.error();
        EngineEmulator inverter(install.executable(), asInverter(c.options));
        ASSERT_TRUE(inverter.ready()) << inverter.error();

        Win32System system;
        DiagnosticRunner runner(system);
        runner.checkBridge();

        ASSERT_EQ(runner.results.size(), 1u) << c.details;
        const DiagnosticResult& row = runner.results[0];
        EXPECT_EQ(row.testName, "Connection Through Bridge");
        EXPECT_EQ(row.category, DiagnosticCategory::Connection);
        EXPECT_EQ(row.status, c.status) << c.details;
        EXPECT_EQ(row.details, "CPXSHM, the block names PID " + std::to_string(inverter.pid()) +
                                   " (cpxinvrt.exe)" + c.details);
        ASSERT_TRUE(runner.bridge.has_value());
        EXPECT_EQ(runner.bridge->hostImagePath, install.executable());
    }
}

TEST(BridgeUnderWine, WithoutTheInverterADefaultGameOutsideTheThreeIsNoBridge) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(setStringValue(kCyberLifeEngine, "Default Game", "CPXSHM"));
    Win32System system;
    DiagnosticRunner runner(system);
    runner.checkBridge();
    EXPECT_TRUE(runner.results.empty());
    EXPECT_FALSE(runner.bridge.has_value());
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
