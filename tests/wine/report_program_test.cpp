// quenlark-report.exe end to end under Wine: the real program, its own process, the
// prefix's registry and a real engine emulator; its standard output compared byte for
// byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/healthy_docking_station.h"
#include "support/registry_sandbox.h"
#include "support/running_engine.h"
#include "tests/support/report_lines.h"

namespace {

const std::string kHeader = kReportHead + resultLine("Platform Detection", "PASS", "Windows");

const std::string kNotRunning = "Memory object not found (no IPC objects exist for this game)";

std::string runReport() {
    std::string output;
    DWORD exitCode = 1;
    EXPECT_TRUE(runProgram(reportProgramPath(), {}, output, exitCode, 30000));
    EXPECT_EQ(exitCode, 0u);
    return output;
}

TEST(ReportProgram, NoEngineRunning) {
    RegistrySandbox sandbox;

    const std::string expected =
        kHeader +
        "Engine Process Detection                 : FAIL - No engine processes found\n"
        "    Recommendation: Start the Creatures engine (Docking Station, Creatures 3, etc.)\n" +
        resultLine("Actual Running Game Detection", "INFO",
                   "Could not determine engine working directory") +
        resultLine(
            "Registry: Default Game", "FAIL",
            "Not found: HKCU\\Software\\Gameware Development\\Creatures Engine\\Default Game") +
        recommendationLine("This registry key is set when a game is running. Start the engine.") +
        resultLine("Registry: Docking Station", "INFO", "Registry key not found") +
        resultLine("Registry: Creatures 3", "INFO", "Registry key not found") +
        resultLine("Registry: Creatures Village", "INFO", "Registry key not found") +
        resultLine("Registry Mismatch Analysis", "INFO",
                   "Cannot analyze mismatches - actual game name unknown") +
        resultLine("Shared Memory: Docking Station", "FAIL", kNotRunning) +
        recommendationLine("Start Docking Station or ensure it sets up IPC correctly") +
        resultLine("Shared Memory: Creatures 3", "FAIL", kNotRunning) +
        recommendationLine("Start Creatures 3 or ensure it sets up IPC correctly") +
        resultLine("Shared Memory: Creatures Village", "FAIL", kNotRunning) +
        recommendationLine("Start Creatures Village or ensure it sets up IPC correctly") +
        "Connection Test                          : INFO - Skipped (no engine process detected)\n"
        "\n"
        "Summary:\n"
        "--------\n"
        "Passed: 1 | Warnings: 0 | Failed: 5 | Info: 6\n";
    EXPECT_EQ(runReport(), expected);
}

TEST(ReportProgram, AHealthyDockingStation) {
    HealthyDockingStation healthy;
    ASSERT_TRUE(healthy.ready()) << healthy.error();
    const RunningEngine& docking = healthy.running;
    const std::string main = docking.install.directory() + "\\Main";
    const std::string catalogue = docking.install.directory() + "\\Catalogue";
    const std::string pid = std::to_string(docking.engine.pid());

    const std::string expected =
        kHeader +
        resultLine("Engine Process Detection", "PASS",
                   "Found 1 process(es): engine.exe (PID " + pid + ")") +
        resultLine("Actual Running Game Detection", "PASS", "Detected: Docking Station") +
        resultLine("Registry: Default Game", "PASS", "Found: Docking Station") +
        resultLine("Registry: Docking Station", "PASS",
                   "Registry key exists | Main Directory: " + main) +
        resultLine("Registry: Creatures 3", "INFO", "Registry key not found") +
        resultLine("Registry: Creatures Village", "INFO", "Registry key not found") +
        resultLine("Registry Mismatch Analysis", "PASS",
                   "Both CyberLife Technology and Gameware Development keys correctly point to: "
                   "Docking Station") +
        resultLine("Shared Memory: Docking Station", "PASS",
                   "Valid | PID " + pid + " | engine.exe | IPC: MRS") +
        resultLine("Shared Memory: Creatures 3", "FAIL", kNotRunning) +
        recommendationLine("Start Creatures 3 or ensure it sets up IPC correctly") +
        resultLine("Shared Memory: Creatures Village", "FAIL", kNotRunning) +
        recommendationLine("Start Creatures Village or ensure it sets up IPC correctly") +
        resultLine("Connection Test", "PASS", "Successfully executed test command") +
        "\n"
        "Engine Processes Found:\n"
        "-----------------------\n"
        "  engine.exe (PID " +
        pid + ")\n    Path: " + docking.install.executable() +
        "\n"
        "\n"
        "Summary:\n"
        "--------\n"
        "Passed: 8 | Warnings: 0 | Failed: 2 | Info: 2\n";
    EXPECT_EQ(runReport(), expected);
}

TEST(ReportProgram, AGameWhoseObjectsAndProcessRefuseThisToolsRights) {
    RegistrySandbox sandbox;
    RunningEngine docking("Docking Station", "\"Game Name\" \"Docking Station\"\r\n",
                          {"--deny", "all"});
    ASSERT_TRUE(docking.ready()) << docking.error();
    const std::string pid = std::to_string(docking.engine.pid());
    const std::string sameRights =
        "Run the tools with the same rights as the game (both as administrator, or neither)";

    const std::string expected =
        kHeader +
        resultLine("Engine Process Detection", "PASS",
                   "Found 1 process(es): engine.exe (PID " + pid + ")") +
        resultLine("Actual Running Game Detection", "INFO",
                   "Could not determine engine working directory") +
        resultLine(
            "Registry: Default Game", "FAIL",
            "Not found: HKCU\\Software\\Gameware Development\\Creatures Engine\\Default Game") +
        recommendationLine("This registry key is set when a game is running. Start the engine.") +
        resultLine("Registry: Docking Station", "INFO", "Registry key not found") +
        resultLine("Registry: Creatures 3", "INFO", "Registry key not found") +
        resultLine("Registry: Creatures Village", "INFO", "Registry key not found") +
        resultLine("Registry Mismatch Analysis", "INFO",
                   "Cannot analyze mismatches - actual game name unknown") +
        resultLine("Shared Memory: Docking Station", "FAIL",
                   "Access refused (IPC objects exist but this tool may not open them)") +
        recommendationLine(sameRights) +
        resultLine("Shared Memory: Creatures 3", "FAIL", kNotRunning) +
        recommendationLine("Start Creatures 3 or ensure it sets up IPC correctly") +
        resultLine("Shared Memory: Creatures Village", "FAIL", kNotRunning) +
        recommendationLine("Start Creatures Village or ensure it sets up IPC correctly") +
        resultLine("Connection Test", "FAIL",
                   "Connection failed: Failed to open mutex (access refused)") +
        recommendationLine(sameRights) +
        "\n"
        "Engine Processes Found:\n"
        "-----------------------\n"
        "  engine.exe (PID " +
        pid +
        ")\n"
        "\n"
        "Summary:\n"
        "--------\n"
        "Passed: 2 | Warnings: 0 | Failed: 5 | Info: 5\n";
    EXPECT_EQ(runReport(), expected);
}

// The verdict and the JSON document of the real program with a real engine: yes (exit 0)
// on a healthy Docking Station, and the document names the Wine it runs under.
TEST(ReportProgram, CheckAndJsonOnAHealthyDockingStation) {
    HealthyDockingStation docking;
    ASSERT_TRUE(docking.ready()) << docking.error();
    std::string output;
    DWORD exitCode = 1;
    ASSERT_TRUE(runProgram(reportProgramPath(), {"--check", "--json"}, output, exitCode, 30000));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(output.starts_with("{\n  \"schema\": 1,\n")) << output;
    EXPECT_EQ(output.find("\n  \"wine\": null,"), std::string::npos) << output;
    EXPECT_NE(output.find("\n  \"wine\": \""), std::string::npos) << output;
    EXPECT_NE(output.find("\"message\": \"Docking Station is reachable and no registry fix is "
                          "needed\"\n"),
              std::string::npos)
        << output;
}

// Nothing runs: the report is printed and the verdict is no (exit 3).
TEST(ReportProgram, CheckWithNoEngineExitsThree) {
    RegistrySandbox sandbox;
    std::string output;
    DWORD exitCode = 0;
    ASSERT_TRUE(runProgram(reportProgramPath(), {"--check"}, output, exitCode, 30000));
    EXPECT_EQ(exitCode, 3u);
    EXPECT_TRUE(output.starts_with(kHeader)) << output;
}

// A pipe whose reader is gone: the write fails, and the program names the cause as on
// every other system, not as the C runtime's EINVAL, and exits 1.
TEST(ReportProgram, AClosedPipeIsABrokenPipe) {
    RegistrySandbox sandbox;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--json"}, {"--help"}}) {
        ChildPipes child;
        std::string error;
        ASSERT_TRUE(startChild(reportProgramPath(), args, child, error, true)) << error;
        CloseHandle(child.output);
        CloseHandle(child.input);
        std::string errors;
        EXPECT_TRUE(readPipe(child.errors, errors, "", 30000));
        CloseHandle(child.errors);
        ASSERT_EQ(WaitForSingleObject(child.process, 30000), WAIT_OBJECT_0);
        DWORD exitCode = 0;
        GetExitCodeProcess(child.process, &exitCode);
        CloseHandle(child.process);
        EXPECT_EQ(exitCode, 1u);
        const std::string what = !args.empty() && args[0] == "--help" ? "the help" : "the report";
        // Standard error is in text mode, as on Windows it is.
        EXPECT_EQ(errors, "quenlark-report: cannot write " + what + ": Broken pipe\r\n");
    }
}

}  // namespace
