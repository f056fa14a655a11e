#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/check_rows.h"
#include "tests/support/healthy_session.h"

namespace {

// A session with one engine process that has a path and nothing else: no registry,
// no engine objects, no files. The same answers on every call, so two runs must agree.
void installOneEngine(EmulatedSystem& session) {
    session.addProcess({u"explorer.exe", "C:\\Windows\\explorer.exe", 100});
    session.addProcess({u"engine.exe", "C:\\Games\\Docking Station\\engine.exe", 4120});
}

const DiagnosticResult kPlatformDetection{"Platform Detection", "Windows", DiagnosticStatus::Pass,
                                          DiagnosticCategory::Platform, ""};

}  // namespace

TEST(DiagnosticRunner, StartsEmpty) {
    EmulatedSystem session;
    installOneEngine(session);
    DiagnosticRunner runner(session);
    EXPECT_TRUE(runner.results.empty());
    EXPECT_TRUE(runner.processes.empty());
    EXPECT_TRUE(runner.registryFixes.empty());
    EXPECT_EQ(runner.detectedGame, "");
    EXPECT_EQ(runner.mainDirectory, "");
    EXPECT_EQ(runner.catalogueDirectory, "");
}

TEST(DiagnosticRunner, EachRunReplacesTheWholeState) {
    EmulatedSystem session;
    installOneEngine(session);
    DiagnosticRunner runner(session);
    // What an earlier run might have left behind.
    runner.results = {{"Stale Result", "from before", DiagnosticStatus::Fail,
                       DiagnosticCategory::Registry, "ignore me"}};
    runner.processes = {{"stale.exe", 1, "C:\\stale.exe"}};
    runner.registryFixes = {{"Software\\Stale", "Stale", "", "x", "stale", true}};
    runner.detectedGame = "Stale Game";
    runner.mainDirectory = "C:\\Stale\\Main";
    runner.catalogueDirectory = "C:\\Stale\\Catalogue";

    runner.runAll();
    const RunnerState first = runner.state();
    runner.runAll();
    const RunnerState second = runner.state();

    EXPECT_EQ(second, first);
    ASSERT_FALSE(first.results.empty());
    EXPECT_EQ(first.results.front(), kPlatformDetection);
    const auto stale = [](const DiagnosticResult& r) { return r.testName == "Stale Result"; };
    EXPECT_EQ(std::count_if(first.results.begin(), first.results.end(), stale), 0);
    EXPECT_EQ(std::count(first.results.begin(), first.results.end(), kPlatformDetection), 1);
    for (const EngineProcessInfo& process : first.processes)
        EXPECT_NE(process.exeName, "stale.exe");
    for (const RegistryFix& fix : first.registryFixes) EXPECT_NE(fix.keyPath, "Software\\Stale");
    EXPECT_NE(first.detectedGame, "Stale Game");
    EXPECT_NE(first.mainDirectory, "C:\\Stale\\Main");
    EXPECT_NE(first.catalogueDirectory, "C:\\Stale\\Catalogue");
    EXPECT_TRUE(session.nothingOpen());
}

// runAll is the table of checks and nothing else: making each row's check in turn on an
// empty runner leaves exactly the state a run leaves. The rows are named after the checks
// they run, in the binding order, since the benchmarks report each check by that name.
TEST(DiagnosticRunner, RunAllMakesTheChecksOfItsTableInOrder) {
    EmulatedSystem system;
    installHealthySession(system);
    DiagnosticRunner byRunAll(system);
    byRunAll.runAll();
    DiagnosticRunner byTable(system);
    std::vector<std::string_view> names;
    for (const DiagnosticRunner::NamedCheck& check : DiagnosticRunner::checks()) {
        (byTable.*check.run)();
        names.push_back(check.name);
    }

    EXPECT_EQ(byTable.state(), byRunAll.state());
    EXPECT_EQ(byRunAll.results.back().testName, "Connection Test");
    EXPECT_EQ(byRunAll.results.back().status, DiagnosticStatus::Pass);
    // The builders of the checks' rows follow the same table, in the same order.
    std::vector<std::string_view> inOrder;
    for (const check_rows::CheckRows& builder : check_rows::kByCheck) {
        inOrder.push_back(builder.check);
    }
    EXPECT_EQ(names, inOrder);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DiagnosticRunner, PlatformDetectionAppendsOneRecordAfterTheOthers) {
    EmulatedSystem session;
    installOneEngine(session);
    DiagnosticRunner runner(session);
    const DiagnosticResult earlier{"Earlier", "", DiagnosticStatus::Info,
                                   DiagnosticCategory::Socket, ""};
    runner.results = {earlier};
    runner.checkPlatform();
    EXPECT_EQ(runner.results, (std::vector<DiagnosticResult>{earlier, kPlatformDetection}));
}

TEST(DiagnosticWords, StatusAndCategoryWords) {
    const std::vector<std::tuple<DiagnosticStatus, int, std::string>> statuses = {
        {DiagnosticStatus::Pass, 0, "PASS"},
        {DiagnosticStatus::Warn, 1, "WARN"},
        {DiagnosticStatus::Fail, 2, "FAIL"},
        {DiagnosticStatus::Info, 3, "INFO"},
    };
    for (const auto& [status, value, word] : statuses) {
        EXPECT_EQ(statusWord(status), word) << value;
        EXPECT_EQ(static_cast<int>(status), value) << word;
    }
    const std::vector<std::tuple<DiagnosticCategory, int, std::string>> categories = {
        {DiagnosticCategory::Platform, 0, "Platform"},
        {DiagnosticCategory::Process, 1, "Process"},
        {DiagnosticCategory::Registry, 2, "Registry"},
        {DiagnosticCategory::SharedMemory, 3, "Shared Memory"},
        {DiagnosticCategory::Socket, 4, "Socket"},
        {DiagnosticCategory::Connection, 5, "Connection"},
    };
    for (const auto& [category, value, word] : categories) {
        EXPECT_EQ(categoryWord(category), word) << value;
        EXPECT_EQ(static_cast<int>(category), value) << word;
    }
}

// A machine with no engine and no engine registry keys: every check reports, in the
// fixed order, and the run begins with the platform and ends with the skipped exchange.
TEST(DiagnosticRunner, RunWithoutAnEngineGivesEveryChecksRecordInOrder) {
    EmulatedSystem system;
    DiagnosticRunner runner(system);

    runner.runAll();

    EXPECT_EQ(runner.results, expectedRows({}));
    EXPECT_TRUE(runner.processes.empty());
    EXPECT_TRUE(runner.registryFixes.empty());
    EXPECT_EQ(runner.detectedGame, "");
    EXPECT_EQ(runner.mainDirectory, "");
    EXPECT_EQ(runner.catalogueDirectory, "");
    EXPECT_TRUE(system.nothingOpen());
}
