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
#include "tests/support/check_rows.h"
#include "tests/support/report_lines.h"

namespace {

const std::string kHeader = kReportHead + resultLine("Platform Detection", "PASS", "Windows");

std::string runReport() {
    std::string output;
    DWORD exitCode = 1;
    EXPECT_TRUE(runProgram(reportProgramPath(), {}, output, exitCode, 30000));
    EXPECT_EQ(exitCode, 0u);
    return output;
}

TEST(ReportProgram, NoEngineRunning) {
    RegistrySandbox sandbox;
    EXPECT_EQ(runReport(), expectedReport({}));
}

TEST(ReportProgram, AHealthyDockingStation) {
    HealthyDockingStation healthy;
    ASSERT_TRUE(healthy.ready()) << healthy.error();
    const RunningEngine& docking = healthy.running;
    ReportSession session;
    session.engines = {{"engine.exe", docking.engine.pid(), docking.install.executable()}};
    session.detectedGame = "Docking Station";
    session.defaultGame = "Docking Station";
    session.gameKeys = {{"Docking Station", docking.install.directory() + "\\Main"}};
    session.objectsGame = "Docking Station";
    EXPECT_EQ(runReport(), expectedReport(session));
}

TEST(ReportProgram, AGameWhoseObjectsAndProcessRefuseThisToolsRights) {
    RegistrySandbox sandbox;
    RunningEngine docking("Docking Station", "\"Game Name\" \"Docking Station\"\r\n",
                          {"--deny", "all"});
    ASSERT_TRUE(docking.ready()) << docking.error();
    ReportSession session;
    // The process refuses to say where it runs from.
    session.engines = {{"engine.exe", docking.engine.pid(), ""}};
    session.objectsGame = "Docking Station";
    session.objects = ReportSession::Objects::Refused;
    session.connection = ReportSession::Connection::MutexRefused;
    EXPECT_EQ(runReport(), expectedReport(session));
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
