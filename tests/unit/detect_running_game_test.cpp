#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/engine_locator.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "platform/forwarding_system.h"
#include "tests/support/result_named.h"
#include "tests/unit/discovery_fixtures.h"

namespace {

using namespace std::string_literals;

const std::string kEngineFolder = "C:\\Program Files\\Docking Station";
const std::string kCfgPath = kEngineFolder + "\\machine.cfg";

struct GameCase {
    const char* what;
    std::optional<std::string> cfg;  // machine.cfg contents; none: no file
    std::string game;                // what identifyGame answers
    // What detectRunningGame then records; the game's directories only on Pass.
    DiagnosticStatus status;
    std::string mainDirectory;
    std::string catalogueDirectory;
};

const std::string kWarnDetails = "Could not determine specific game name from machine.cfg";
const std::string kWarnAdvice = "Check that machine.cfg exists and contains 'Game Name' key";

const GameCase kGameCases[] = {
    {"no machine.cfg", std::nullopt, "Creatures Evolution Engine", DiagnosticStatus::Warn, "", ""},
    {"empty machine.cfg", "", "Creatures Evolution Engine", DiagnosticStatus::Warn, "", ""},
    {"Game Name names Creatures Village",
     "\"Game Name\" \"Creatures Village\"\r\n\"Main Directory\" \"Main\"\r\n"
     "\"Catalogue Directory\" \"Catalogue\"\r\n",
     "Creatures Village", DiagnosticStatus::Pass, kEngineFolder + "\\Main",
     kEngineFolder + "\\Catalogue"},
    {"Game Name is the generic engine name", "\"Game Name\" \"Creatures Evolution Engine\"\n",
     "Creatures Evolution Engine", DiagnosticStatus::Warn, "", ""},
    {"Game Name names no known game", "\"Game Name\" My Own World\n", "My Own World",
     DiagnosticStatus::Pass, "", ""},
    {"Game Name wins over the directories",
     "\"Main Directory\" \"D:\\Games\\Docking Station\\Main\\\"\n\"Game Name\" \"Creatures 3\"\n",
     "Creatures 3", DiagnosticStatus::Pass, "D:\\Games\\Docking Station\\Main\\", ""},
    {"Main Directory names Docking Station",
     "\"Main Directory\" \"D:\\Games\\Docking Station\\Main\\\"\n"
     "\"Catalogue Directory\" \".\"\n",
     "Docking Station", DiagnosticStatus::Pass, "D:\\Games\\Docking Station\\Main\\",
     kEngineFolder},
    {"empty Game Name falls through to Main Directory",
     "\"Game Name\" \"\"\n\"Main Directory\" \"D:\\Games\\Docking Station\\Main\\\"\n",
     "Docking Station", DiagnosticStatus::Pass, "D:\\Games\\Docking Station\\Main\\", ""},
    {"Main Directory names Creatures 3", "\"Main Directory\" C:\\Creatures 3\\\n", "Creatures 3",
     DiagnosticStatus::Pass, "C:\\Creatures 3\\", ""},
    {"Main Directory names both games", "\"Main Directory\" \"C:\\Creatures 3\\Docking Station\"\n",
     "Docking Station", DiagnosticStatus::Pass, "C:\\Creatures 3\\Docking Station", ""},
    {"lower-case docking station does not match, Game Directory is tried",
     "\"Main Directory\" \"D:\\docking station\\Main\"\n"
     "\"Game Directory\" \"D:\\Creatures 3\"\n",
     "Creatures 3", DiagnosticStatus::Pass, "D:\\docking station\\Main", ""},
    {"lower-case docking station and no Game Directory",
     "\"Main Directory\" \"D:\\docking station\\Main\"\n", "Creatures Evolution Engine",
     DiagnosticStatus::Warn, "", ""},
    {"Main Directory is read before Game Directory",
     "\"Game Directory\" \"D:\\Docking Station\"\n\"Main Directory\" \"D:\\Creatures 3\\Main\"\n",
     "Creatures 3", DiagnosticStatus::Pass, "D:\\Creatures 3\\Main", ""},
    {"Game Directory names Docking Station", "\"Game Directory\" \"D:\\Docking Station\"\n",
     "Docking Station", DiagnosticStatus::Pass, "", ""},
    {"Creatures Village is never inferred from a directory",
     "\"Main Directory\" \"D:\\Creatures Village\\Main\"\n"
     "\"Game Directory\" \"D:\\Creatures Village\"\n",
     "Creatures Evolution Engine", DiagnosticStatus::Warn, "", ""},
    {"key names are case-sensitive", "\"game name\" \"Docking Station\"\n",
     "Creatures Evolution Engine", DiagnosticStatus::Warn, "", ""},
};

void installDockingStation(EmulatedSystem& system) {
    EngineSetup setup;
    setup.imagePath = kEngineFolder + "\\engine.exe";
    installEngine(system, setup);
}

TEST(IdentifyGame, AnswersFromGameNameThenMainThenGameDirectory) {
    for (const GameCase& c : kGameCases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        if (c.cfg) system.addFile(kCfgPath, *c.cfg);

        EXPECT_EQ(identifyGame(system, kCfgPath), c.game);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(IdentifyGame, EmptyPathReadsNothing) {
    EmulatedSystem system;
    system.addFile("machine.cfg", "\"Game Name\" \"Docking Station\"\n");

    EXPECT_EQ(identifyGame(system, ""), "Creatures Evolution Engine");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DetectRunningGame, RecordsTheGameOnlyWhenASpecificOneIsNamed) {
    for (const GameCase& c : kGameCases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        installDockingStation(system);
        if (c.cfg) system.addFile(kCfgPath, *c.cfg);
        DiagnosticRunner runner(system);

        runner.detectRunningGame();

        const bool pass = c.status == DiagnosticStatus::Pass;
        const DiagnosticResult expected{"Actual Running Game Detection",
                                        pass ? "Detected: " + c.game : kWarnDetails, c.status,
                                        DiagnosticCategory::Platform, pass ? "" : kWarnAdvice};
        EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{expected});
        EXPECT_EQ(runner.detectedGame, pass ? c.game : "");
        EXPECT_EQ(runner.mainDirectory, c.mainDirectory);
        EXPECT_EQ(runner.catalogueDirectory, c.catalogueDirectory);
        EXPECT_TRUE(system.nothingOpen());
    }
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t n = 0; n < times; ++n) all += text;
    return all;
}

// SO (U+30BD) in 932: its second byte is 0x5C, the backslash's byte.
const std::string kSo = "\x83\x5c";

struct UnusableNameCase {
    const char* what;
    std::uint32_t codePage;
    std::string gameName;  // as machine.cfg holds it, quoted
    std::string details;
};

const UnusableNameCase kUnusableNameCases[] = {
    {"a NUL", 1252, "Docking Station\0Evil"s,
     "Game name in machine.cfg cannot be a registry key name (holds a NUL): "
     "Docking Station\\x00Evil"},
    {"a backslash", 1252, "Docking Station\\..\\Evil",
     "Game name in machine.cfg cannot be a registry key name (holds a backslash): "
     "Docking Station\\..\\Evil"},
    {"the bytes of SO in 1252, the second a backslash", 1252, "Docking " + kSo,
     "Game name in machine.cfg cannot be a registry key name (holds a backslash): Docking " + kSo},
    {"a backslash in 932", 932, "Docking\\Station",
     "Game name in machine.cfg cannot be a registry key name (holds a backslash): "
     "Docking\\Station"},
    {"a lead byte of 932 at the end", 932, "Docking\x83",
     "Game name in machine.cfg cannot be a registry key name (holds bytes that are not "
     "characters of the code page): Docking\x83"},
    {"a byte 932 leaves undefined", 932, "Docking\xa0Station",
     "Game name in machine.cfg cannot be a registry key name (holds bytes that are not "
     "characters of the code page): Docking\xa0Station"},
    {"256 characters", 1252, std::string(256, 'D'),
     "Game name in machine.cfg cannot be a registry key name (256 characters; a key name holds "
     "at most 255): " +
         std::string(64, 'D') + "..."},
    {"256 characters of two bytes each", 932, repeated(kSo, 256),
     "Game name in machine.cfg cannot be a registry key name (256 characters; a key name holds "
     "at most 255): " +
         repeated(kSo, 32) + "..."},
    {"a cut that would part a pair keeps the pair whole", 932, "D" + repeated(kSo, 255),
     "Game name in machine.cfg cannot be a registry key name (256 characters; a key name holds "
     "at most 255): D" +
         repeated(kSo, 31) + "..."},
    {"a NUL in a long name", 1252, std::string(300, 'D') + std::string(1, '\0'),
     "Game name in machine.cfg cannot be a registry key name (holds a NUL): " +
         std::string(64, 'D') + "..."},
};

TEST(DetectRunningGame, AGameNameThatCannotBeAKeyNameLeavesTheGameUnknown) {
    for (const UnusableNameCase& c : kUnusableNameCases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        system.setCodePage(c.codePage);
        installDockingStation(system);
        system.addFile(kCfgPath, "\"Game Name\" \"" + c.gameName +
                                     "\"\r\n\"Main Directory\" .\r\n\"Catalogue Directory\" C\r\n");
        DiagnosticRunner runner(system);

        runner.detectRunningGame();

        const DiagnosticResult expected{"Actual Running Game Detection", c.details,
                                        DiagnosticStatus::Warn, DiagnosticCategory::Platform,
                                        "Correct the 'Game Name' key in machine.cfg"};
        EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{expected});
        EXPECT_EQ(runner.detectedGame, "");
        EXPECT_EQ(runner.mainDirectory, "");
        EXPECT_EQ(runner.catalogueDirectory, "");
        EXPECT_TRUE(system.nothingOpen());
    }
}

// Control characters are key-name characters and come back as written, so the game is
// named "whatever it says"; the console shows them escaped.
TEST(DetectRunningGame, AGameNameThatCanBeAKeyNameIsTheGame) {
    struct Case {
        const char* what;
        std::uint32_t codePage;
        std::string gameName;
    };
    const Case cases[] = {
        {"an escape sequence", 1252, "Docking\x1B[31mStation"},
        {"a tab inside", 1252, "Docking\tStation"},
        {"a DEL", 1252, "Docking Station\x7F"},
        {"230 characters", 1252, std::string(230, 'D')},
        {"SO in 932", 932, kSo},
        {"230 characters of two bytes each in 932", 932, repeated(kSo, 230)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        system.setCodePage(c.codePage);
        installDockingStation(system);
        system.addFile(kCfgPath, "\"Game Name\" \"" + c.gameName + "\"\n");
        DiagnosticRunner runner(system);

        runner.detectRunningGame();

        ASSERT_EQ(runner.results.size(), 1u);
        EXPECT_EQ(runner.results[0].status, DiagnosticStatus::Pass);
        EXPECT_EQ(runner.results[0].details, "Detected: " + c.gameName);
        EXPECT_EQ(runner.detectedGame, c.gameName);
    }
}

// In 932 SO is one key name: the fixes go under it, one level below the company key, and
// the next run reads them back and proposes nothing.
TEST(DetectRunningGame, AGameNamedInTheCodePageIsFixedUnderOneKeyAndReadBack) {
    EmulatedSystem system;
    system.setCodePage(932);
    installDockingStation(system);
    system.addFile(kCfgPath, "\"Game Name\" \"" + kSo +
                                 "\"\r\n\"Main Directory\" .\r\n\"Catalogue Directory\" C\r\n");
    DiagnosticRunner runner(system);
    runner.runAll();
    ASSERT_EQ(runner.detectedGame, kSo);
    ASSERT_NE(resultNamed(runner, "Registry Fixes Available"), nullptr);

    std::vector<std::string> errors;
    ASSERT_TRUE(runner.applyRegistryFixes(errors));
    EXPECT_TRUE(errors.empty());
    const std::string gameKey = "Software\\CyberLife Technology\\" + kSo;
    EXPECT_EQ(system.registryValue(gameKey, "Main Directory")->data.size(),
              kEngineFolder.size() + 1);
    EXPECT_FALSE(system.registryKeyExists("Software\\CyberLife Technology\\\x83"));

    runner.runAll();
    for (const RegistryFix& fix : runner.registryFixes) {
        EXPECT_FALSE(fix.needsUpdate) << fix.keyPath << "\\" << fix.valueName;
    }
    EXPECT_EQ(resultNamed(runner, "Registry Fixes Available"), nullptr);
    EXPECT_TRUE(system.nothingOpen());
}

// The confirmation box, the writes and the next run all used the name: with it refused,
// the whole run proposes nothing and writes nothing.
TEST(DetectRunningGame, AnUnusableGameNameEndsInNoAnalysisAndNoFix) {
    EmulatedSystem system;
    installDockingStation(system);
    system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\0Evil\"\n"s);
    const EmulatedSystem::RegistryTree before = system.registryTree();
    DiagnosticRunner runner(system);

    runner.runAll();

    const DiagnosticResult* analysis = resultNamed(runner, "Registry Mismatch Analysis");
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->details, "Cannot analyze mismatches - actual game name unknown");
    EXPECT_EQ(analysis->status, DiagnosticStatus::Info);
    EXPECT_TRUE(runner.registryFixes.empty());
    for (const DiagnosticResult& r : runner.results)
        EXPECT_NE(r.testName, "Registry Fixes Available");
    EXPECT_EQ(system.registryTree(), before);
    EXPECT_TRUE(system.nothingOpen());
}

// An over-long file, a device or a directory reads as a file that cannot be read, even
// when what the reader would reach first names a game.
TEST(DetectRunningGame, AMachineCfgThatIsTooLargeOrNoFileReadsAsUnreadable) {
    const std::string named = "\"Game Name\" \"Docking Station\"\n";
    const std::string padding((std::size_t{1} << 20) - named.size(), '\n');
    struct Case {
        const char* what;
        std::function<void(EmulatedSystem&)> place;
        DiagnosticStatus status;
    };
    using Kind = EmulatedSystem::NonRegularFile;
    const Case cases[] = {
        {"exactly one mebibyte", [&](EmulatedSystem& s) { s.addFile(kCfgPath, named + padding); },
         DiagnosticStatus::Pass},
        {"one byte more", [&](EmulatedSystem& s) { s.addFile(kCfgPath, named + padding + "\n"); },
         DiagnosticStatus::Warn},
        {"a device",
         [](EmulatedSystem& s) { s.addNonRegularFile(kCfgPath, Kind::CharacterDevice); },
         DiagnosticStatus::Warn},
        {"a pipe", [](EmulatedSystem& s) { s.addNonRegularFile(kCfgPath, Kind::Pipe); },
         DiagnosticStatus::Warn},
        {"a directory", [](EmulatedSystem& s) { s.addNonRegularFile(kCfgPath, Kind::Directory); },
         DiagnosticStatus::Warn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        installDockingStation(system);
        c.place(system);
        DiagnosticRunner runner(system);

        runner.detectRunningGame();

        const bool pass = c.status == DiagnosticStatus::Pass;
        const DiagnosticResult expected{"Actual Running Game Detection",
                                        pass ? "Detected: Docking Station" : kWarnDetails, c.status,
                                        DiagnosticCategory::Platform, pass ? "" : kWarnAdvice};
        EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{expected});
        EXPECT_EQ(runner.detectedGame, pass ? "Docking Station" : "");
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(DetectRunningGame, NoEngineDirectoryIsInfoAndLeavesTheFieldsEmpty) {
    EmulatedSystem system;
    // A machine.cfg in a folder no engine points at is not consulted.
    system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\"\n");
    addEngineProcess(system, 5, "C:\\Windows\\explorer.exe", u"explorer.exe");
    DiagnosticRunner runner(system);

    runner.detectRunningGame();

    const DiagnosticResult expected{"Actual Running Game Detection",
                                    "Could not determine engine working directory",
                                    DiagnosticStatus::Info, DiagnosticCategory::Platform, ""};
    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{expected});
    EXPECT_EQ(runner.detectedGame, "");
    EXPECT_EQ(runner.mainDirectory, "");
    EXPECT_EQ(runner.catalogueDirectory, "");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DetectRunningGame, FirstEngineProcessUnqueryableIsInfoEvenWhenTheSecondWouldDo) {
    EmulatedSystem system;
    EmulatedSystem::ProcessSetup first;
    first.exeName = u"engine.exe";
    first.imagePath = "C:\\First\\engine.exe";
    first.pid = 80;
    first.queryable = false;
    system.addProcess(first);
    addEngineProcess(system, 81, kEngineFolder + "\\engine.exe");
    system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\"\n");
    DiagnosticRunner runner(system);

    runner.detectRunningGame();

    ASSERT_EQ(runner.results.size(), 1u);
    EXPECT_EQ(runner.results[0].status, DiagnosticStatus::Info);
    EXPECT_EQ(runner.results[0].details, "Could not determine engine working directory");
    EXPECT_EQ(runner.detectedGame, "");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DetectRunningGame, AnEngineWhoseBlockAndProcessRefuseAccessGivesThePlainInfo) {
    EmulatedSystem system;
    // Its block and its process are there, and both refuse to be opened.
    addBlock(system, "Docking Station", 4120);
    system.restrictObjectAccess("Docking Station_mem", 0);
    EmulatedSystem::ProcessSetup refused;
    refused.exeName = u"engine.exe";
    refused.imagePath = kEngineFolder + "\\engine.exe";
    refused.pid = 4120;
    refused.openable = false;
    system.addProcess(refused);
    system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\"\n");
    DiagnosticRunner runner(system);

    runner.detectRunningGame();

    const DiagnosticResult expected{"Actual Running Game Detection",
                                    "Could not determine engine working directory",
                                    DiagnosticStatus::Info, DiagnosticCategory::Platform, ""};
    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{expected});
    EXPECT_EQ(runner.detectedGame, "");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DetectRunningGame, ObjectsThatRefuseAccessDoNotHideAProcessThatTellsItsPath) {
    EmulatedSystem system;
    addBlock(system, "Docking Station", 4120);
    system.restrictObjectAccess("Docking Station_mem", 0);
    addEngineProcess(system, 4120, kEngineFolder + "\\engine.exe");
    system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\"\n");
    DiagnosticRunner runner(system);

    runner.detectRunningGame();

    const DiagnosticResult expected{"Actual Running Game Detection", "Detected: Docking Station",
                                    DiagnosticStatus::Pass, DiagnosticCategory::Platform, ""};
    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{expected});
    EXPECT_EQ(runner.detectedGame, "Docking Station");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DetectRunningGame, ConfigurationIsReadFromTheFolderOfASlashWrittenPath) {
    EmulatedSystem system;
    addEngineProcess(system, 100, "C:/Games/Engine/engine.exe");
    system.addFile("C:\\Games\\Engine\\machine.cfg",
                   "\"Game Name\" \"Docking Station\"\n\"Main Directory\" Main\n");
    DiagnosticRunner runner(system);

    runner.detectRunningGame();

    ASSERT_EQ(runner.results.size(), 1u);
    EXPECT_EQ(runner.results[0].details, "Detected: Docking Station");
    EXPECT_EQ(runner.detectedGame, "Docking Station");
    EXPECT_EQ(runner.mainDirectory, "C:/Games/Engine\\Main");
    EXPECT_EQ(runner.catalogueDirectory, "");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(DetectRunningGame, RunAllPlacesItRightAfterTheProcessCheck) {
    EmulatedSystem system;
    installDockingStation(system);
    system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\"\n");
    DiagnosticRunner runner(system);

    runner.runAll();

    ASSERT_GE(runner.results.size(), 3u);
    EXPECT_EQ(runner.results[1].testName, "Engine Process Detection");
    EXPECT_EQ(runner.results[1].status, DiagnosticStatus::Pass);
    EXPECT_EQ(runner.results[2].testName, "Actual Running Game Detection");
    EXPECT_EQ(runner.results[2].details, "Detected: Docking Station");
    EXPECT_EQ(runner.detectedGame, "Docking Station");
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace

// A game folder that the ANSI code page cannot spell: the ANSI image path shows it as
// '?', which names no folder, so machine.cfg is found through the path's UTF-16 form.
// The folder keeps its ANSI form in what the run records and shows.
TEST(DetectRunningGame, AFolderOutsideTheCodePageIsReadThroughItsWideForm) {
    struct Case {
        const char* what;
        std::string ansiFolder;     // as QueryFullProcessImageNameA gives it
        std::u16string wideFolder;  // as QueryFullProcessImageNameW gives it
        bool byBlock;               // found through the block, else the process list
    };
    const Case cases[] = {
        {"Cyrillic, through the block", "C:\\Games\\????", u"C:\\Games\\Игры", true},
        {"Cyrillic, through the process list", "C:\\Games\\????", u"C:\\Games\\Игры", false},
        {"an emoji, through the block", "C:\\??games", u"C:\\🎮games", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        EmulatedSystem::ProcessSetup setup;
        setup.exeName = u"engine.exe";
        setup.imagePath = c.ansiFolder + "\\engine.exe";
        setup.wideImagePath = c.wideFolder + u"\\engine.exe";
        const std::uint32_t pid = system.addProcess(setup);
        if (c.byBlock) addBlock(system, "Docking Station", pid);
        system.addFile(c.wideFolder + u"\\machine.cfg",
                       "\"Game Name\" \"Docking Station\"\r\n\"Main Directory\" \"Main\"\r\n");

        DiagnosticRunner runner(system);
        runner.checkEngineProcesses();
        runner.detectRunningGame();
        ASSERT_EQ(runner.results.size(), 2u);
        EXPECT_EQ(runner.results[1],
                  (DiagnosticResult{"Actual Running Game Detection", "Detected: Docking Station",
                                    DiagnosticStatus::Pass, DiagnosticCategory::Platform, ""}));
        EXPECT_EQ(runner.detectedGame, "Docking Station");
        EXPECT_EQ(runner.mainDirectory, c.ansiFolder + "\\Main");
        EXPECT_EQ(runner.processes.at(0).imagePath, c.ansiFolder + "\\engine.exe");
        EXPECT_TRUE(system.nothingOpen());
    }
}

// A folder that the code page spells is read as before, by its ANSI path: a system
// whose wide reads all fail still finds the game.
TEST(DetectRunningGame, AFolderInTheCodePageIsReadByItsAnsiPath) {
    class NoWideReads final : public ForwardingSystem {
    public:
        using ForwardingSystem::ForwardingSystem;
        std::optional<std::string> readFileWide(const std::u16string&) override {
            return std::nullopt;
        }
    };
    EmulatedSystem system;
    addEngineProcess(system, 40, "C:\\Spiele\\Kreaturen \xC4gypten\\engine.exe");
    system.addFile("C:\\Spiele\\Kreaturen \xC4gypten\\machine.cfg",
                   "\"Game Name\" \"Docking Station\"\r\n");
    NoWideReads noWideReads(system);
    DiagnosticRunner runner(noWideReads);
    runner.detectRunningGame();
    ASSERT_EQ(runner.results.size(), 1u);
    EXPECT_EQ(runner.results[0].details, "Detected: Docking Station");
    EXPECT_TRUE(system.nothingOpen());
}
