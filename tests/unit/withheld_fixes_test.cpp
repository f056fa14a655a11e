// Values the fixer must not propose because the next run could not read them back as
// written: over-long values, values with a NUL, folders outside the code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/registry_fixer.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/result_named.h"

namespace {

using namespace std::string_literals;

const std::string kClEngine = "Software\\CyberLife Technology\\Creatures Engine";
const std::string kGdEngine = "Software\\Gameware Development\\Creatures Engine";
const std::string kClDs = "Software\\CyberLife Technology\\Docking Station";
const std::string kGdDs = "Software\\Gameware Development\\Docking Station";

// A directory of exactly `length` characters.
std::string directoryOf(std::size_t length) {
    const std::string prefix = "C:\\";
    return prefix + std::string(length - prefix.size(), 'D');
}

void bothDefaultGamesCorrect(EmulatedSystem& system) {
    system.setRegistryString(kClEngine, "Default Game", "Docking Station");
    system.setRegistryString(kGdEngine, "Default Game", "Docking Station");
}

TEST(WithheldFixes, AnOverLongMainDirectoryIsNamedInTheDetailsAndNotFlagged) {
    EmulatedSystem system;
    DiagnosticRunner runner(system);
    runner.detectedGame = "Docking Station";
    runner.mainDirectory = directoryOf(303);

    runner.analyzeRegistryMismatches();

    const std::vector<DiagnosticResult> records = {
        {"Registry Mismatch Analysis",
         "MISMATCH detected for 2 company name(s):\n"
         "CyberLife Technology: Key not set (old tools will fail)\n"
         "Gameware Development: Key not set (new tools will fail)\n"
         "CyberLife Technology: Main Directory not proposed (303 characters; the engine reads at "
         "most 259)\n"
         "Gameware Development: Main Directory not proposed (303 characters; the engine reads at "
         "most 259)\n",
         DiagnosticStatus::Fail, DiagnosticCategory::Registry,
         "Use 'Fix Registry' to update all registry keys to: Docking Station"},
        {"Registry Fixes Available", "2 registry key(s) need updating", DiagnosticStatus::Warn,
         DiagnosticCategory::Registry, "Click 'Fix Registry' button to apply fixes"},
    };
    EXPECT_EQ(runner.results, records);
    const std::vector<RegistryFix> fixes = {
        {kClEngine, "Default Game", "", "Docking Station",
         "Key not set (CyberLife Technology tools may fail)", true},
        {kClDs, "Main Directory", "", directoryOf(303),
         "CyberLife Technology: Main Directory not proposed (303 characters; the engine reads at "
         "most 259)",
         false},
        {kGdEngine, "Default Game", "", "Docking Station",
         "Key not set (Gameware Development tools may fail)", true},
        {kGdDs, "Main Directory", "", directoryOf(303),
         "Gameware Development: Main Directory not proposed (303 characters; the engine reads at "
         "most 259)",
         false},
    };
    EXPECT_EQ(runner.registryFixes, fixes);
    EXPECT_EQ(runner.withheldFixes, 2u);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(WithheldFixes, APassingAnalysisKeepsItsStatusAndGainsTheLines) {
    EmulatedSystem system;
    bothDefaultGamesCorrect(system);
    DiagnosticRunner runner(system);
    runner.detectedGame = "Docking Station";
    runner.catalogueDirectory = "C:\\Games\\Docking Station\\Catalogue\0Evil"s;

    runner.analyzeRegistryMismatches();

    const std::vector<DiagnosticResult> records = {
        {"Registry Mismatch Analysis",
         "Both CyberLife Technology and Gameware Development keys correctly point to: Docking "
         "Station\n"
         "CyberLife Technology: Catalogue Directory not proposed (holds a NUL; the engine reads "
         "only the text before it)\n"
         "Gameware Development: Catalogue Directory not proposed (holds a NUL; the engine reads "
         "only the text before it)\n",
         DiagnosticStatus::Pass, DiagnosticCategory::Registry, ""},
    };
    EXPECT_EQ(runner.results, records);
    ASSERT_EQ(runner.registryFixes.size(), 4u);
    for (const RegistryFix& fix : runner.registryFixes) EXPECT_FALSE(fix.needsUpdate);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(WithheldFixes, EachProposedValueIsJudgedOnItsOwn) {
    struct Case {
        const char* what;
        std::string game;
        std::string mainDirectory;
        std::string withheld;  // the lines; empty when every value is proposed
    };
    const Case cases[] = {
        {"259 characters are read back whole", "Docking Station", directoryOf(259), ""},
        {"260 characters are not", "Docking Station", directoryOf(260),
         "CyberLife Technology: Main Directory not proposed (260 characters; the engine reads at "
         "most 259)\n"
         "Gameware Development: Main Directory not proposed (260 characters; the engine reads at "
         "most 259)\n"},
        {"trailing separators do not count", "Docking Station", directoryOf(259) + "\\\\\\", ""},
        {"a folder outside the code page", "Docking Station", "C:\\Games\\????\\Docking Station",
         "CyberLife Technology: Main Directory not proposed (holds '?': a folder name outside the "
         "code page)\n"
         "Gameware Development: Main Directory not proposed (holds '?': a folder name outside the "
         "code page)\n"},
        {"a long-path prefix is no such folder", "Docking Station", "\\\\?\\C:\\Games\\DS", ""},
        {"a game name may hold a '?'", "Docking Station?", "C:\\DS", ""},
        {"an over-long game name", std::string(260, 'G'), "C:\\DS",
         "CyberLife Technology: Default Game not proposed (260 characters; the engine reads at "
         "most 259)\n"
         "CyberLife Technology: Main Directory not proposed (its key path has 290 characters; at "
         "most 260)\n"
         "Gameware Development: Default Game not proposed (260 characters; the engine reads at "
         "most 259)\n"
         "Gameware Development: Main Directory not proposed (its key path has 290 characters; at "
         "most 260)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;

        const RegistryFixer::FixAnalysis analysis =
            RegistryFixer::analyzeFixes(system, c.game, c.mainDirectory, "");

        EXPECT_EQ(analysis.withheldLines, c.withheld);
        ASSERT_EQ(analysis.fixes, RegistryFixer::analyze(system, c.game, c.mainDirectory, ""));
        const auto flagged = std::count_if(analysis.fixes.begin(), analysis.fixes.end(),
                                           [](const RegistryFix& fix) { return fix.needsUpdate; });
        // Nothing is in the registry: every value is flagged unless it was withheld.
        const auto withheld = std::count(c.withheld.begin(), c.withheld.end(), '\n');
        EXPECT_EQ(flagged + withheld, 4);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(WithheldFixes, AValueThatIsAlreadyRightIsNotNamed) {
    EmulatedSystem system;
    bothDefaultGamesCorrect(system);
    const std::string folder = "C:\\Games\\????\\Docking Station";
    system.setRegistryString(kClDs, "Main Directory", folder);
    system.setRegistryString(kGdDs, "Main Directory", folder + "\\");

    const RegistryFixer::FixAnalysis analysis =
        RegistryFixer::analyzeFixes(system, "Docking Station", folder, "");

    EXPECT_EQ(analysis.withheldLines, "");
    ASSERT_EQ(analysis.fixes.size(), 4u);
    EXPECT_EQ(analysis.fixes[1].reason, "CyberLife Technology Main Directory is correct");
    EXPECT_EQ(analysis.fixes[3].reason, "Gameware Development Main Directory is correct");
}

// An engine in a folder the code page cannot spell: its image path comes back from the
// narrow query with '?' for those characters, and so does every directory resolved
// against it. Such a folder is not what the narrow calls would write.
TEST(WithheldFixes, DirectoriesInAFolderOutsideTheCodePageAreNotProposed) {
    EmulatedSystem system;
    EngineSetup engine;
    engine.imagePath = "C:\\Games\\????\\engine.exe";
    installEngine(system, engine);
    system.addFile("C:\\Games\\????\\machine.cfg",
                   "\"Game Name\" \"Docking Station\"\r\n\"Main Directory\" .\r\n"
                   "\"Catalogue Directory\" Catalogue\r\n");
    DiagnosticRunner runner(system);

    runner.runAll();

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
    const auto flagged = std::count_if(runner.registryFixes.begin(), runner.registryFixes.end(),
                                       [](const RegistryFix& fix) { return fix.needsUpdate; });
    EXPECT_EQ(flagged, 2);  // the two Default Game values only
    EXPECT_TRUE(system.nothingOpen());
}

// The loop that was: the fix was written, read back as not found, and proposed again.
TEST(WithheldFixes, AfterTheFixTheNextRunProposesNothing) {
    for (const std::string& mainValue :
         {directoryOf(303), "C:\\Games\\DS\\Main\0Evil"s, "C:\\Games\\??\\Main"s}) {
        SCOPED_TRACE(mainValue);
        EmulatedSystem system;
        EngineSetup engine;
        engine.imagePath = "C:\\Games\\DS\\engine.exe";
        installEngine(system, engine);
        system.addFile("C:\\Games\\DS\\machine.cfg",
                       "\"Game Name\" \"Docking Station\"\n"
                       "\"Main Directory\" \"" +
                           mainValue + "\"\n");
        DiagnosticRunner runner(system);
        runner.runAll();
        ASSERT_EQ(runner.mainDirectory, mainValue);

        std::vector<std::string> errors;
        ASSERT_TRUE(runner.applyRegistryFixes(errors));
        runner.runAll();

        for (const RegistryFix& fix : runner.registryFixes) {
            EXPECT_FALSE(fix.needsUpdate) << fix.valueName;
        }
        for (const DiagnosticResult& result : runner.results) {
            EXPECT_NE(result.testName, "Registry Fixes Available");
        }
        EXPECT_TRUE(system.nothingOpen());
    }
}

}  // namespace
