// Five hundred runs of every check in one process, through the real Windows calls,
// against the engine emulator with a healthy Docking Station: a handle left open by any
// path of any run shows in the process's handle count.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/handle_count.h"
#include "support/healthy_docking_station.h"

namespace {

TEST(WineSoak, FiveHundredHealthyRunsKeepTheHandleCount) {
    HealthyDockingStation docking;
    ASSERT_TRUE(docking.ready()) << docking.error();

    Win32System system;
    DiagnosticRunner runner(system);
    runner.runAll();
    ASSERT_FALSE(runner.results.empty());
    ASSERT_EQ(runner.results.back().testName, "Connection Test");
    ASSERT_EQ(runner.results.back().status, DiagnosticStatus::Pass)
        << runner.results.back().details;
    const std::string firstReport = runner.generateReport();
    const DWORD afterFirst = handleCount();
    ASSERT_GT(afterFirst, 0u);

    for (int run = 2; run <= 500; ++run) runner.runAll();
    const DWORD afterLast = handleCount();
    RecordProperty("handles_after_run_1", std::to_string(afterFirst));
    RecordProperty("handles_after_run_500", std::to_string(afterLast));

    EXPECT_EQ(afterLast, afterFirst);
    EXPECT_EQ(runner.generateReport(), firstReport);
}

}  // namespace
