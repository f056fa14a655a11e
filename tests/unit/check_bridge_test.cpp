// A bridge on the model: the game that a Default Game names outside the three, its
// objects hosted by a program of this session (CAOSProxy's inverter for lc2e), and the
// connection test's exchange made through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/check_verdict.h"
#include "diagnostics/caos_round_trip.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/refused_access_texts.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/model_lc2e.h"
#include "tests/unit/caosproxy_inverter.h"

namespace {

constexpr const char* kCyberLifeEngine = "Software\\CyberLife Technology\\Creatures Engine";
constexpr const char* kGamewareEngine = "Software\\Gameware Development\\Creatures Engine";
constexpr std::uint32_t kInverterPid = 5200;

// The inverter as CAOSProxy makes it.
EngineSetup inverter(EngineReply reply = {
                         EngineReply::Kind::Answer, std::string("DiagnosticTest\0", 15), 0, {}}) {
    return caosProxyInverter(std::move(reply));
}

// An answer of the engine. (Built in a function: MinGW GCC 12 at -O2 misreads the
// braced form inside a table as used uninitialised.)
EngineReply answerOf(std::string data, std::int32_t resultCode) {
    EngineReply reply;
    reply.data = std::move(data);
    reply.resultCode = resultCode;
    return reply;
}

// The inverter's game named as CyberLife's Default Game, and lc2e running, whose bridge
// it is.
std::uint32_t installInverter(EmulatedSystem& system, const EngineSetup& setup = inverter()) {
    addWineAndLc2e(system);
    system.setRegistryString(kCyberLifeEngine, "Default Game", setup.gameName);
    return installEngine(system, setup);
}

DiagnosticResult bridgeRow(DiagnosticStatus status, const std::string& details,
                           const std::string& recommendation = "") {
    return {"Connection Through Bridge", details, status, DiagnosticCategory::Connection,
            recommendation};
}

std::vector<DiagnosticResult> bridgeRows(EmulatedSystem& system) {
    DiagnosticRunner runner(system);
    runner.checkBridge();
    return runner.results;
}

}  // namespace

TEST(CheckBridge, TheInvertersGameAnswersThroughItsObjects) {
    EmulatedSystem system;
    std::vector<std::string> requests;
    EngineSetup setup = inverter();
    setup.handler = [&requests](const std::string& request) {
        requests.push_back(request);
        return EngineReply{EngineReply::Kind::Answer, std::string("DiagnosticTest\0", 15), 0, {}};
    };
    const std::uint32_t pid = installInverter(system, setup);

    DiagnosticRunner runner(system);
    runner.checkBridge();

    EXPECT_EQ(runner.results,
              std::vector<DiagnosticResult>{bridgeRow(
                  DiagnosticStatus::Pass, "CPXSHM, the block names PID " + std::to_string(pid) +
                                              " (cpxinvrt.exe), answered: DiagnosticTest")});
    EXPECT_EQ(requests, std::vector<std::string>{kCaosTestScript});
    ASSERT_TRUE(runner.bridge.has_value());
    EXPECT_EQ(runner.bridge->game, "CPXSHM");
    EXPECT_EQ(runner.bridge->hostPid, pid);
    EXPECT_TRUE(runner.bridge->reached());
    EXPECT_TRUE(system.nothingOpen());
}

// Neither Windows nor Wine tells which process made a mapping: a program that is not the
// inverter can host CPXSHM's objects with a block that names the inverter's pid. The row
// says only which pid the block names, and the verdict rests on the exchange alone.
TEST(CheckBridge, APidInTheBlockIsNamedAsTheBlocksWordAndDecidesNothing) {
    for (const bool answers : {true, false}) {
        EmulatedSystem system;
        EmulatedSystem::ProcessSetup real;
        real.exeName = u"cpxinvrt.exe";
        real.imagePath = "Z:\\home\\player\\caosproxy\\cpxinvrt.exe";
        const std::uint32_t inverterPid = system.addProcess(real);
        EngineSetup impostor =
            inverter(answers ? answerOf(std::string("DiagnosticTest\0", 15), 0) : answerOf("", 1));
        impostor.exeName = u"impostor.exe";
        impostor.imagePath = "C:\\impostor.exe";
        impostor.blockPid = inverterPid;
        installInverter(system, impostor);

        DiagnosticRunner runner(system);
        runner.runAll();
        const DiagnosticResult& row = runner.results.back();
        ASSERT_EQ(row.testName, "Connection Through Bridge");
        const std::string named =
            "CPXSHM, the block names PID " + std::to_string(inverterPid) + " (cpxinvrt.exe)";
        EXPECT_EQ(row.details,
                  named + (answers ? ", answered: DiagnosticTest" : ": CAOS error (code 1): "));
        const CheckVerdict verdict = judgeForScripts(runner.state());
        EXPECT_EQ(verdict.bridgeAnswered, answers);
        EXPECT_EQ(verdict.cause, VerdictCause::Bridge);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(CheckBridge, EitherCompanyKeyNamesTheBridgeCyberLifeFirst) {
    struct Case {
        const char* cyberLife;
        const char* gameware;
        const char* bridge;  // the game found, or none
    };
    const Case cases[] = {
        {"CPXSHM", nullptr, "CPXSHM"},
        {nullptr, "CPXSHM", "CPXSHM"},
        {"Docking Station", "CPXSHM", "CPXSHM"},
        {"OTHERSHM", "CPXSHM", "OTHERSHM"},
        {"CPXSHM", "OTHERSHM", "CPXSHM"},
        {"Elsewhere", "CPXSHM", "CPXSHM"},  // a game with no objects is passed over
        {"Docking Station", "Creatures 3", nullptr},
        {"docking station", nullptr, nullptr},  // Docking Station's, in another case
        {"", nullptr, nullptr},
        {"Elsewhere", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        addWineAndLc2e(system);
        installEngine(system, inverter());
        EngineSetup other = inverter();
        other.gameName = "OTHERSHM";
        installEngine(system, other);
        installEngine(system, EngineSetup{});  // Docking Station's objects
        // Windows finds these under any case of the name; the model holds them apart.
        EngineSetup lowered;
        lowered.gameName = "docking station";
        installEngine(system, lowered);
        if (c.cyberLife) system.setRegistryString(kCyberLifeEngine, "Default Game", c.cyberLife);
        if (c.gameware) system.setRegistryString(kGamewareEngine, "Default Game", c.gameware);

        DiagnosticRunner runner(system);
        runner.checkBridge();
        const std::string label = std::string(c.cyberLife ? c.cyberLife : "(unset)") + " / " +
                                  (c.gameware ? c.gameware : "(unset)");
        ASSERT_EQ(runner.results.size(), c.bridge ? 1u : 0u) << label;
        ASSERT_EQ(runner.bridge.has_value(), c.bridge != nullptr) << label;
        if (c.bridge) {
            EXPECT_EQ(runner.bridge->game, c.bridge) << label;
            EXPECT_EQ(runner.results[0].status, DiagnosticStatus::Pass) << label;
        }
        EXPECT_TRUE(system.nothingOpen()) << label;
    }
}

TEST(CheckBridge, EachWayTheExchangeFailsHasItsOwnRow) {
    const std::string restart =
        "Restart the program that hosts CPXSHM's shared memory (for lc2e, cpxinvrt.exe)";
    struct Case {
        const char* name;
        EngineSetup setup;
        std::string details;  // after "CPXSHM, the block names ..." or "CPXSHM"
        std::string recommendation;
        bool hostKnown;
    };
    std::vector<Case> cases;
    {
        EngineSetup setup = inverter();
        setup.createMapping = false;
        cases.push_back({"no mapping", setup,
                         ": Connection failed: Failed to open memory mapped file (is the game "
                         "running?)",
                         restart, false});
    }
    {
        EngineSetup setup = inverter({EngineReply::Kind::Silent, "", 0, {}});
        cases.push_back({"silent", setup, ": Failed to execute: Timeout waiting for response",
                         "The program that hosts CPXSHM took the request but did not answer: "
                         "restart it (for lc2e, cpxinvrt.exe)",
                         true});
    }
    {
        // The inverter's own answer when the relay does not take its connection.
        EngineSetup setup = inverter({EngineReply::Kind::Answer,
                                      std::string("CPXSHM: Unable to connect to CPX server.\0", 41),
                                      1,
                                      {}});
        cases.push_back({"relay down", setup,
                         ": CAOS error (code 1): CPXSHM: Unable to connect to CPX server.",
                         "The bridge answers, but the engine behind it does not: check that its "
                         "relay runs and reaches the engine (for lc2e, cpxciesv.py on lc2e's port)",
                         true});
    }
    {
        EngineSetup setup = inverter();
        setup.processOpenable = false;
        cases.push_back({"host refuses", setup,
                         ": Failed to execute: Failed to open engine process (access refused)",
                         kSameRightsAdvice, false});
    }
    for (const Case& c : cases) {
        EmulatedSystem system;
        const std::uint32_t pid = installInverter(system, c.setup);
        std::string name = "CPXSHM";
        if (c.hostKnown) name += ", the block names PID " + std::to_string(pid) + " (cpxinvrt.exe)";
        if (!c.hostKnown && c.setup.createMapping)
            name += ", the block names PID " + std::to_string(pid);

        EXPECT_EQ(bridgeRows(system),
                  std::vector<DiagnosticResult>{
                      bridgeRow(DiagnosticStatus::Fail, name + c.details, c.recommendation)})
            << c.name;
        EXPECT_TRUE(system.nothingOpen()) << c.name;
    }
}

TEST(CheckBridge, TheReplyIsShownUpToItsNulAndCutAfter64Bytes) {
    struct Case {
        std::string reply;
        std::string shown;
    };
    const Case cases[] = {
        {std::string("DiagnosticTest\0", 15), "DiagnosticTest"},
        {"DiagnosticTest", "DiagnosticTest"},
        {std::string("a\0b", 3), "a"},
        {"", ""},
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(65, 'x'), std::string(64, 'x') + "..."},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        const std::uint32_t pid =
            installInverter(system, inverter({EngineReply::Kind::Answer, c.reply, 0, {}}));
        EXPECT_EQ(bridgeRows(system),
                  std::vector<DiagnosticResult>{bridgeRow(
                      DiagnosticStatus::Pass, "CPXSHM, the block names PID " + std::to_string(pid) +
                                                  " (cpxinvrt.exe), answered: " + c.shown)})
            << c.shown;
    }
}

// Without lc2e there is no bridge to look for: a Default Game outside the three whose
// objects exist (CAOSProxy's inverter, or a fan game's engine that never answers) leaves
// the run as the run that does not search beyond the session, with no second exchange.
TEST(CheckBridge, WithoutLc2eNoBridgeIsLookedForAndTheRunIsAsSpecified) {
    struct Case {
        const char* name;
        EngineSetup setup;
        bool underWine;
    };
    std::vector<Case> cases;
    cases.push_back({"the inverter, natively", inverter(), false});
    cases.push_back({"the inverter, under Wine", inverter(), true});
    {
        EngineSetup fanGame;
        fanGame.gameName = "Sea-Monkeys";
        fanGame.handler = [](const std::string&) {
            return EngineReply{EngineReply::Kind::Silent, "", 0, {}};
        };
        cases.push_back({"a fan game that never answers", fanGame, true});
    }
    for (const Case& c : cases) {
        const auto run = [&](BeyondSessionSearch search, int& requests, std::uint64_t& took) {
            EmulatedSystem system;
            if (c.underWine) {
                system.setWineVersion("8.0");
                system.setOwnWinePrefix("/home/player/.wine");
                system.setHostViewReadable(true);
            }
            system.setRegistryString(kCyberLifeEngine, "Default Game", c.setup.gameName);
            EngineSetup setup = c.setup;
            setup.handler = [&requests, handler = c.setup.handler](const std::string& request) {
                ++requests;
                return handler(request);
            };
            installEngine(system, setup);
            DiagnosticRunner runner(system, search);
            runner.runAll();
            took = system.clockMs();
            EXPECT_TRUE(system.nothingOpen()) << c.name;
            return runner.state();
        };
        int requests = 0, requestsOff = 0;
        std::uint64_t took = 0, tookOff = 0;
        const RunnerState searched = run(BeyondSessionSearch::On, requests, took);
        const RunnerState plain = run(BeyondSessionSearch::Off, requestsOff, tookOff);
        EXPECT_EQ(searched.results, plain.results) << c.name;
        EXPECT_FALSE(searched.bridge.has_value()) << c.name;
        EXPECT_EQ(searched.results.back().testName, "Connection Test") << c.name;
        EXPECT_EQ(requests, requestsOff) << c.name;
        EXPECT_EQ(took, tookOff) << c.name;
    }
}

// With lc2e, the bridge's row comes last, after the rows of the run.
TEST(CheckBridge, WithLc2eTheBridgeRowComesLast) {
    EmulatedSystem system;
    installInverter(system);
    DiagnosticRunner runner(system);
    runner.runAll();

    EXPECT_EQ(runner.results.back().testName, "Connection Through Bridge");
    EXPECT_EQ(runner.results.back().status, DiagnosticStatus::Pass);
    EXPECT_TRUE(system.nothingOpen());
}

// With lc2e running and the bridge reaching it, lc2e's row no longer asks for a bridge;
// both rows speak of the one exchange.
// The lc2e row is host text (UTF-8) and the bridge's game name is of the code page
// (Windows-1252 in the model): the row quotes the name as UTF-8, the bridge's own row
// keeps it in the code page.
TEST(CheckBridge, TheLinuxEnginesRowNamesTheBridgeThatReachesIt) {
    struct Case {
        std::string game;
        EngineReply reply;
        std::string advice;
        DiagnosticStatus status;
    };
    const Case cases[] = {
        {"CPXSHM", answerOf(std::string("DiagnosticTest\0", 15), 0),
         "Windows tools in this prefix reach lc2e through the bridge CPXSHM (Connection Through "
         "Bridge passed); native tools use port 20001",
         DiagnosticStatus::Pass},
        {"CPXSHM", answerOf(std::string("CPXSHM: Unable to connect to CPX server.\0", 41), 1),
         "Windows tools reach lc2e through the bridge CPXSHM, which does not answer yet (see "
         "Connection Through Bridge); native tools use port 20001",
         DiagnosticStatus::Fail},
        {"Cr\xE9"
         "atures",
         answerOf(std::string("DiagnosticTest\0", 15), 0),
         "Windows tools in this prefix reach lc2e through the bridge Cr\xC3\xA9"
         "atures "
         "(Connection Through Bridge passed); native tools use port 20001",
         DiagnosticStatus::Pass},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        system.addHostFile("/proc/net/tcp",
                           "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                           "retrnsmt   uid  timeout inode\n"
                           "   0: 0100007F:4E21 00000000:0000 0A 00000000:00000000 00:00000000 "
                           "00000000  1000        0 555 1 0000000000000000 100 0 0 10 0\n");
        system.addHostFile("/home/player/.creaturesengine/port", "20001\n");
        system.listenOnTcp(20001,
                           {EmulatedSystem::TcpPeer::Behaviour::Answer, "DiagnosticTest", 0});
        int requests = 0;
        EngineSetup setup = inverter();
        setup.gameName = c.game;
        setup.handler = [&requests, reply = c.reply](const std::string&) {
            ++requests;
            return reply;
        };
        installInverter(system, setup);

        DiagnosticRunner runner(system);
        runner.runAll();

        const auto lc2eRow = std::find_if(
            runner.results.begin(), runner.results.end(),
            [](const DiagnosticResult& r) { return r.testName == "Linux Engine (lc2e)"; });
        ASSERT_NE(lc2eRow, runner.results.end());
        EXPECT_EQ(lc2eRow->status, DiagnosticStatus::Warn);
        EXPECT_EQ(lc2eRow->recommendation, c.advice);
        EXPECT_EQ(runner.results.back().testName, "Connection Through Bridge");
        EXPECT_EQ(runner.results.back().status, c.status);
        EXPECT_TRUE(runner.results.back().details.starts_with(c.game + ", the block names PID "))
            << runner.results.back().details;
        EXPECT_EQ(requests, 1);
        EXPECT_TRUE(system.nothingOpen());
    }
}
