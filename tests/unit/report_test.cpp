// The plain-text report: its layout, compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "tests/support/report_lines.h"

namespace {

// A report's counts line follows these.
const std::string kSummaryHeading =
    "\n"
    "Summary:\n"
    "--------\n";

struct ReportCase {
    const char* what;
    std::vector<DiagnosticResult> results;
    std::vector<EngineProcessInfo> processes;
    std::string expected;
};

DiagnosticResult result(std::string name, DiagnosticStatus status, std::string details,
                        std::string recommendation = "") {
    return {std::move(name), std::move(details), status, DiagnosticCategory::Platform,
            std::move(recommendation)};
}

using enum DiagnosticStatus;

const std::vector<ReportCase> kCases = {
    {"an empty runner",
     {},
     {},
     kReportHead + kSummaryHeading + "Passed: 0 | Warnings: 0 | Failed: 0 | Info: 0\n"},

    {"a machine with no engine running",
     {result("Platform Detection", Pass, "Windows"),
      result("Engine Process Detection", Fail, "No engine processes found",
             "Start the Creatures engine (Docking Station, Creatures 3, etc.)"),
      result("Connection Test", Info, "Skipped (no engine process detected)")},
     {},
     kReportHead +
         "Platform Detection                       : PASS - Windows\n"
         "Engine Process Detection                 : FAIL - No engine processes found\n"
         "    Recommendation: Start the Creatures engine (Docking Station, Creatures 3, etc.)\n"
         "Connection Test                          : INFO - Skipped (no engine process "
         "detected)\n" +
         kSummaryHeading + "Passed: 1 | Warnings: 0 | Failed: 1 | Info: 1\n"},

    {"names padded to 40 and longer names written whole",
     {result("Exactly forty characters in this name 40", Pass, "a"),
      result("Thirty-nine characters in this name: 39", Pass, "b"),
      result("Forty-one characters in this test name 41", Pass, "c"), result("", Pass, "d")},
     {},
     kReportHead +
         "Exactly forty characters in this name 40 : PASS - a\n"
         "Thirty-nine characters in this name: 39  : PASS - b\n"
         "Forty-one characters in this test name 41 : PASS - c\n"
         "                                         : PASS - d\n" +
         kSummaryHeading + "Passed: 4 | Warnings: 0 | Failed: 0 | Info: 0\n"},

    {"empty details end the line at the status word",
     {result("Default Game Registry Key", Warn, ""),
      result("Default Game Registry Key", Fail, "", "Run the game once")},
     {},
     kReportHead +
         "Default Game Registry Key                : WARN\n"
         "Default Game Registry Key                : FAIL\n"
         "    Recommendation: Run the game once\n" +
         kSummaryHeading + "Passed: 0 | Warnings: 1 | Failed: 1 | Info: 0\n"},

    {"an empty recommendation has no line",
     {result("Engine Process Detection", Pass, "Found 1 process(es): engine.exe (PID 4120)", ""),
      result("Connection Test", Info, "Skipped (no engine process detected)")},
     {},
     kReportHead +
         "Engine Process Detection                 : PASS - Found 1 process(es): engine.exe (PID "
         "4120)\n"
         "Connection Test                          : INFO - Skipped (no engine process "
         "detected)\n" +
         kSummaryHeading + "Passed: 1 | Warnings: 0 | Failed: 0 | Info: 1\n"},

    {"multi-line details continue without indentation",
     {result("Shared Memory - Docking Station", Fail, "first line\nsecond line\n\nafter a blank",
             "Restart the engine"),
      result("Connection Test", Pass, "ends in a line feed\n")},
     {},
     kReportHead +
         "Shared Memory - Docking Station          : FAIL - first line\n"
         "second line\n"
         "\n"
         "after a blank\n"
         "    Recommendation: Restart the engine\n"
         "Connection Test                          : PASS - ends in a line feed\n"
         "\n" +
         kSummaryHeading + "Passed: 1 | Warnings: 0 | Failed: 1 | Info: 0\n"},

    {"bytes are copied unchanged, a NUL among them",
     {result("Connection Test", Pass, std::string("reply \0 \xe9\xff\r end", 15))},
     {},
     kReportHead + "Connection Test                          : PASS - " +
         std::string("reply \0 \xe9\xff\r end", 15) + "\n" + kSummaryHeading +
         "Passed: 1 | Warnings: 0 | Failed: 0 | Info: 0\n"},

    {"processes with and without a path",
     {result("Engine Process Detection", Pass, "Found 3 process(es)")},
     {{"engine.exe", 4120, "C:\\Program Files\\Docking Station\\engine.exe"},
      {"DockingStation.exe", 0, ""},
      {"ENGINE.EXE", 4294967295u, "/opt/games/c3/ENGINE.EXE"}},
     kReportHead +
         "Engine Process Detection                 : PASS - Found 3 process(es)\n"
         "\n"
         "Engine Processes Found:\n"
         "-----------------------\n"
         "  engine.exe (PID 4120)\n"
         "    Path: C:\\Program Files\\Docking Station\\engine.exe\n"
         "  DockingStation.exe (PID 0)\n"
         "  ENGINE.EXE (PID 4294967295)\n"
         "    Path: /opt/games/c3/ENGINE.EXE\n" +
         kSummaryHeading + "Passed: 1 | Warnings: 0 | Failed: 0 | Info: 0\n"},

    {"processes without results",
     {},
     {{"c2e.exe", 7, ""}},
     kReportHead + "\nEngine Processes Found:\n-----------------------\n  c2e.exe (PID 7)\n" +
         kSummaryHeading + "Passed: 0 | Warnings: 0 | Failed: 0 | Info: 0\n"},

    {"counts of more than one digit",
     {result("a", Info, ""), result("b", Info, ""), result("c", Info, ""), result("d", Info, ""),
      result("e", Info, ""), result("f", Info, ""), result("g", Info, ""), result("h", Info, ""),
      result("i", Info, ""), result("j", Info, ""), result("k", Warn, "")},
     {},
     kReportHead +
         "a                                        : INFO\n"
         "b                                        : INFO\n"
         "c                                        : INFO\n"
         "d                                        : INFO\n"
         "e                                        : INFO\n"
         "f                                        : INFO\n"
         "g                                        : INFO\n"
         "h                                        : INFO\n"
         "i                                        : INFO\n"
         "j                                        : INFO\n"
         "k                                        : WARN\n" +
         kSummaryHeading + "Passed: 0 | Warnings: 1 | Failed: 0 | Info: 10\n"},
};

TEST(Report, LaysOutEveryCaseExactly) {
    for (const ReportCase& c : kCases) {
        DiagnosticRunner runner;
        runner.results = c.results;
        runner.processes = c.processes;
        EXPECT_EQ(runner.generateReport(), c.expected) << c.what;
    }
}

TEST(Report, ReadsOnlyResultsAndProcesses) {
    DiagnosticRunner runner;
    runner.results = {result("Platform Detection", Pass, "Windows")};
    runner.results[0].category = DiagnosticCategory::Connection;
    const std::string plain = runner.generateReport();

    runner.registryFixes = {{"Software\\Gameware Development\\Creatures Engine", "Default Game", "",
                             "Docking Station", "missing", true}};
    runner.detectedGame = "Docking Station";
    runner.mainDirectory = "C:\\Games\\Docking Station\\Main";
    runner.catalogueDirectory = "C:\\Games\\Docking Station\\Catalogue";
    EXPECT_EQ(runner.generateReport(), plain);
    EXPECT_EQ(runner.generateReport(), plain);
    EXPECT_EQ(runner.results.size(), 1u);
    EXPECT_EQ(runner.registryFixes.size(), 1u);
}

}  // namespace
