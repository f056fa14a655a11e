// Whole reports on the model, as the row builders of tests/support/check_rows.h expect
// them: the same sessions the report program meets under Wine, built from the same rows.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/check_rows.h"
#include "tests/support/healthy_session.h"

namespace {

TEST(WholeReport, NoEngineRunning) {
    EmulatedSystem system;
    DiagnosticRunner runner(system);
    runner.runAll();
    EXPECT_EQ(runner.generateReport(), expectedReport({}));
}

TEST(WholeReport, AHealthyDockingStation) {
    EmulatedSystem system;
    const std::uint32_t pid = installHealthySession(system);
    ReportSession session;
    session.engines = {{"engine.exe", pid, std::string(kHealthyFolder) + "\\engine.exe"}};
    session.detectedGame = kHealthyGame;
    session.defaultGame = kHealthyGame;
    session.gameKeys = {{kHealthyGame, healthyMainDirectory(kHealthyFolder)}};
    session.objectsGame = kHealthyGame;

    DiagnosticRunner runner(system);
    runner.runAll();
    EXPECT_EQ(runner.results, expectedRows(session));
    EXPECT_EQ(runner.generateReport(), expectedReport(session));
}

}  // namespace
