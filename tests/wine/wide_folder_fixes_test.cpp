// Registry fixes for a game folder named outside the ANSI code page, under Wine: the
// engine directory keeps the '?' that the narrow calls show for it, so the directories
// resolved against it are not proposed (the narrow calls could not write them); what
// is proposed is written, and the next run proposes nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/registry_sandbox.h"
#include "support/running_engine.h"
#include "support/wide_text.h"
#include "tests/support/printers.h"
#include "tests/support/result_named.h"

namespace {

TEST(FixesForAFolderOutsideTheCodePage, AreWithheldAndTheNextRunProposesNothing) {
    RegistrySandbox sandbox;
    RunningEngine docking(folderNameOutsideTheCodePage(),
                          "\"Game Name\" \"Docking Station\"\r\n\"Main Directory\" .\r\n"
                          "\"Catalogue Directory\" Catalogue\r\n",
                          {});
    ASSERT_TRUE(docking.ready()) << docking.error();

    Win32System system;
    DiagnosticRunner runner(system);
    runner.runAll();
    ASSERT_EQ(runner.detectedGame, "Docking Station");
    ASSERT_NE(runner.mainDirectory.find('?'), std::string::npos) << runner.mainDirectory;
    const DiagnosticResult* analysis = resultNamed(runner, "Registry Mismatch Analysis");
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->details,
              "MISMATCH detected for 2 company name(s):\n"
              "CyberLife Technology: Key not set (old tools will fail)\n"
              "Gameware Development: Key not set (new tools will fail)\n"
              "CyberLife Technology: Main Directory not proposed (holds '?': a folder name "
              "outside the code page)\n"
              "CyberLife Technology: Catalogue Directory not proposed (holds '?': a folder name "
              "outside the code page)\n"
              "Gameware Development: Main Directory not proposed (holds '?': a folder name "
              "outside the code page)\n"
              "Gameware Development: Catalogue Directory not proposed (holds '?': a folder name "
              "outside the code page)\n");

    std::vector<std::string> errors;
    ASSERT_TRUE(runner.applyRegistryFixes(errors));
    runner.runAll();
    for (const RegistryFix& fix : runner.registryFixes) {
        EXPECT_FALSE(fix.needsUpdate) << fix.keyPath << "\\" << fix.valueName;
    }
    EXPECT_EQ(resultNamed(runner, "Registry Fixes Available"), nullptr);
}

}  // namespace
