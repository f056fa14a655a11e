// The Linux engine's scenarios, laid out once for every program that can start the
// stand-in for lc2e: what each one starts (tools/lc2e-peer, as <folder>/lc2e beside a
// machine.cfg that names Docking Station, its port files under a private HOME), and the
// rows the search beyond the session must give for it. A program runs them on its own
// system by instantiating the suite with a side of its own:
//
//     struct Side {
//         using Peer = ...;    // starts the stand-in: NativeLc2ePeer, HostLc2ePeer
//         using System = ...;  // the program's real system: HostSystem, Win32System
//         static constexpr const char* kName = "...";
//     };
//     INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, Lc2eScenario, ::testing::Types<Side>, Lc2eSideName);
//
// Everything here runs as root and other engines may run on the machine, so the search
// sees only the processes that each scenario started.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "tests/support/host_filter_system.h"
#include "tests/support/linux_engine_texts.h"

namespace lc2e_scenarios {

inline const std::string kRequest = "outs \"DiagnosticTest\"\nrscr\n";

// True when the log holds one or more requests, each of them exactly ours: on this shared
// machine another tool's search may ask a peer named lc2e the same way.
inline bool onlyOurRequests(const std::string& log) {
    if (log.empty() || log.size() % kRequest.size() != 0) return false;
    for (std::size_t at = 0; at < log.size(); at += kRequest.size()) {
        if (log.compare(at, kRequest.size(), kRequest) != 0) return false;
    }
    return true;
}

// The peer's one row: its details, then the game of the machine.cfg beside it.
inline std::vector<DiagnosticResult> oneRow(DiagnosticStatus status, const std::string& details,
                                            const std::string& recommendation) {
    return {{"Linux Engine (lc2e)", details + "; it runs Docking Station", status,
             DiagnosticCategory::Process, recommendation}};
}

template <class Peer>
std::string who(const Peer& peer) {
    return "lc2e (PID " + std::to_string(peer.pid()) + ")";
}

}  // namespace lc2e_scenarios

struct Lc2eSideName {
    template <class Side>
    static std::string GetName(int) {
        return Side::kName;
    }
};

template <class Side>
class Lc2eScenario : public ::testing::Test {
protected:
    using Peer = typename Side::Peer;

    // The search beyond the session on the program's system, seeing only the processes
    // started from the peer's folder.
    std::vector<DiagnosticResult> scanFor(const Peer& peer) {
        typename Side::System real;
        HostFilterSystem system(real, peer.folder() + "/");
        DiagnosticRunner runner(system);
        runner.checkHostEngines();
        return runner.results;
    }
};

TYPED_TEST_SUITE_P(Lc2eScenario);

TYPED_TEST_P(Lc2eScenario, Lc2eThatAnswersOnItsPortWarnsThatWindowsToolsCannotReachIt) {
    using namespace lc2e_scenarios;
    typename TestFixture::Peer peer({});
    ASSERT_TRUE(peer.ready());

    EXPECT_EQ(this->scanFor(peer),
              oneRow(DiagnosticStatus::Warn,
                     who(peer) + " answered on port " + std::to_string(peer.port()),
                     lc2eAdviceFor(peer.port())));
    EXPECT_TRUE(onlyOurRequests(peer.requests())) << peer.requests();
}

TYPED_TEST_P(Lc2eScenario, ABadPortFileGivesAClearRowAndNoCaos) {
    using namespace lc2e_scenarios;
    for (const std::string& text :
         {std::string(), std::string("not a port"), std::string("20001 or so"),
          std::string("70000"), std::string(5000, '9')}) {
        typename TestFixture::Peer peer({"--port-file", text});
        ASSERT_TRUE(peer.ready());
        EXPECT_EQ(this->scanFor(peer), oneRow(DiagnosticStatus::Fail,
                                              who(peer) + ": " + peer.home() +
                                                  "/.creaturesengine/port holds no valid port",
                                              kLc2eAdviceWithoutPort))
            << text.substr(0, 20);
        EXPECT_EQ(peer.requests(), "");
    }
}

// The port file names the port of another program: that program gets no CAOS.
TYPED_TEST_P(Lc2eScenario, APortFileNamingAnotherProgramsPortSendsItNothing) {
    using namespace lc2e_scenarios;
    typename TestFixture::Peer other({"--no-port-file"}, "other-program");
    ASSERT_TRUE(other.ready());
    typename TestFixture::Peer peer({"--port-file", std::to_string(other.port())});
    ASSERT_TRUE(peer.ready());

    EXPECT_EQ(this->scanFor(peer), oneRow(DiagnosticStatus::Fail,
                                          who(peer) + ": port " + std::to_string(other.port()) +
                                              " is not one of its own sockets; no CAOS sent",
                                          kLc2eAdviceWithoutPort));
    EXPECT_EQ(other.requests(), "");
    EXPECT_EQ(peer.requests(), "");
}

// lc2e on [::] with IPV6_V6ONLY, which the kernel's table does not show, and another
// program on 127.0.0.1 at the same port: the CAOS goes to [::1], and the other program
// is not even connected to.
TYPED_TEST_P(Lc2eScenario, AProgramOnTheOtherAddressOfLc2esPortIsNotConnectedTo) {
    using namespace lc2e_scenarios;
    using Lc2ePeer = typename TestFixture::Peer;
    // Other programs on this machine hold ports of their own: the two take the first
    // port free on both addresses.
    std::unique_ptr<Lc2ePeer> other;
    std::unique_ptr<Lc2ePeer> engine;
    int firstPort = 20001;
    for (int attempt = 0; attempt < 20 && !engine; ++attempt) {
        other = std::make_unique<Lc2ePeer>(
            std::vector<std::string>{"--no-port-file", "--first-port", std::to_string(firstPort)},
            "other-program");
        ASSERT_TRUE(other->ready());
        engine = std::make_unique<Lc2ePeer>(std::vector<std::string>{
            "--address", "::", "--v6only", "--first-port", std::to_string(other->port())});
        ASSERT_TRUE(engine->ready());
        if (engine->port() != other->port()) {
            firstPort = engine->port();
            engine.reset();
        }
    }
    ASSERT_TRUE(engine);
    const Lc2ePeer& peer = *engine;

    EXPECT_EQ(this->scanFor(peer),
              oneRow(DiagnosticStatus::Warn,
                     who(peer) + " answered on port " + std::to_string(peer.port()),
                     lc2eAdviceFor(peer.port())));
    EXPECT_TRUE(onlyOurRequests(peer.requests())) << peer.requests();
    EXPECT_EQ(other->connections(), 0u);
    EXPECT_EQ(other->requests(), "");
}

TYPED_TEST_P(Lc2eScenario, Lc2eThatNeverAnswersFailsAfterFiveSeconds) {
    using namespace lc2e_scenarios;
    typename TestFixture::Peer peer({"--mode", "silent"});
    ASSERT_TRUE(peer.ready());
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ(this->scanFor(peer), oneRow(DiagnosticStatus::Fail,
                                          who(peer) + ": no answer on port " +
                                              std::to_string(peer.port()) + " within 5000 ms",
                                          lc2eAdviceFor(peer.port())));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(5000));
    EXPECT_LT(took, std::chrono::milliseconds(6000));
}

TYPED_TEST_P(Lc2eScenario, Lc2eThatNeverStopsAnsweringIsCutAtOneMebibyte) {
    using namespace lc2e_scenarios;
    typename TestFixture::Peer peer({"--mode", "endless"});
    ASSERT_TRUE(peer.ready());

    EXPECT_EQ(this->scanFor(peer), oneRow(DiagnosticStatus::Fail,
                                          who(peer) + ": the answer on port " +
                                              std::to_string(peer.port()) + " is longer than 1 MiB",
                                          lc2eAdviceFor(peer.port())));
}

// Ten lc2e that never answer: ten rows in one report, and the report within 8 s, since
// their exchanges share the one time-out of 5000 ms.
TYPED_TEST_P(Lc2eScenario, TenSilentLc2eGiveTenRowsInOneReportWithinEightSeconds) {
    using namespace lc2e_scenarios;
    using Lc2ePeer = typename TestFixture::Peer;
    std::vector<std::unique_ptr<Lc2ePeer>> engines;
    std::vector<std::string> folders;
    for (int i = 0; i < 10; ++i) {
        engines.push_back(std::make_unique<Lc2ePeer>(std::vector<std::string>{"--mode", "silent"}));
        ASSERT_TRUE(engines.back()->ready());
        folders.push_back(engines.back()->folder() + "/");
    }
    typename TypeParam::System real;
    HostFilterSystem system(real, folders);
    DiagnosticRunner runner(system);

    const auto start = std::chrono::steady_clock::now();
    runner.runAll();
    const std::string report = runner.generateReport();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();

    std::vector<std::string> rows;
    for (const DiagnosticResult& row : runner.results) {
        if (row.testName == "Linux Engine (lc2e)") rows.push_back(row.details);
    }
    std::vector<std::string> expected;
    for (const auto& engine : engines) {
        expected.push_back(who(*engine) + ": no answer on port " + std::to_string(engine->port()) +
                           " within 5000 ms; it runs Docking Station");
    }
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    EXPECT_GE(took, 5000);
    EXPECT_LT(took, 8000);
    ::testing::Test::RecordProperty("ten_silent_lc2e_report_ms", static_cast<int>(took));
    for (const std::string& details : expected) {
        EXPECT_NE(report.find(details), std::string::npos) << details;
    }
}

REGISTER_TYPED_TEST_SUITE_P(Lc2eScenario,
                            Lc2eThatAnswersOnItsPortWarnsThatWindowsToolsCannotReachIt,
                            ABadPortFileGivesAClearRowAndNoCaos,
                            APortFileNamingAnotherProgramsPortSendsItNothing,
                            AProgramOnTheOtherAddressOfLc2esPortIsNotConnectedTo,
                            Lc2eThatNeverAnswersFailsAfterFiveSeconds,
                            Lc2eThatNeverStopsAnsweringIsCutAtOneMebibyte,
                            TenSilentLc2eGiveTenRowsInOneReportWithinEightSeconds);
