// A game folder named outside the ANSI code page (in a script that the page cannot spell,
// and 🎮games) under Wine: the ANSI
// image path names it with '?', so the engine's machine.cfg is found through the path's
// UTF-16 form, while the image path is shown in its code-page form, through
// Win32System and in quenlark-report.exe's output.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/running_engine.h"
#include "support/wide_text.h"
#include "tests/support/printers.h"
#include "tests/support/report_lines.h"
#include "tests/support/result_named.h"

namespace {

struct Folder {
    const char* name;
    friend void PrintTo(const Folder& row, std::ostream* os) { *os << row.name; }
    std::string utf8;
};

class GameFolderOutsideTheCodePage : public ::testing::TestWithParam<Folder> {};

const std::string kMachineCfg =
    "\"Game Name\" \"Docking Station\"\r\n\"Main Directory\" \"Main\"\r\n";

}  // namespace

TEST_P(GameFolderOutsideTheCodePage, StillNamesTheGameFromItsMachineCfg) {
    RegistrySandbox sandbox;
    RunningEngine docking(GetParam().utf8, kMachineCfg, {});
    ASSERT_TRUE(docking.ready()) << docking.error();
    // The code page really cannot spell the folder: the narrow calls show '?' for it.
    const std::string shownExe = codePageForm(docking.install.executable());
    ASSERT_NE(shownExe, docking.install.executable());
    ASSERT_NE(shownExe.find('?'), std::string::npos);

    Win32System system;
    DiagnosticRunner runner(system);
    runner.runAll();
    const DiagnosticResult* detection = resultNamed(runner, "Actual Running Game Detection");
    ASSERT_NE(detection, nullptr);
    EXPECT_EQ(*detection,
              (DiagnosticResult{"Actual Running Game Detection", "Detected: Docking Station",
                                DiagnosticStatus::Pass, DiagnosticCategory::Platform, ""}));
    EXPECT_EQ(runner.detectedGame, "Docking Station");
    ASSERT_EQ(runner.processes.size(), 1u);
    EXPECT_EQ(runner.processes[0].imagePath, shownExe);

    std::string report;
    DWORD exitCode = 1;
    ASSERT_TRUE(runProgram(reportProgramPath(), {}, report, exitCode, 30000));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_NE(report.find(
                  resultLine("Actual Running Game Detection", "PASS", "Detected: Docking Station")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("    Path: " + shownExe + "\n"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(, GameFolderOutsideTheCodePage,
                         ::testing::Values(Folder{"Letters", folderNameOutsideTheCodePage()},
                                           Folder{"Emoji", "🎮games"}),
                         [](const auto& test) { return std::string(test.param.name); });
