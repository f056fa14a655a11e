#include "diagnostics/engine_locator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "platform/fault_injecting_system.h"
#include "tests/unit/discovery_fixtures.h"
#include "wire/shared_memory_block.h"

namespace {

struct FolderCase {
    std::string path;
    std::string folder;
};

TEST(FolderOfPath, CutsBeforeTheLastBackslashOrSlash) {
    const FolderCase cases[] = {
        {"C:\\Games\\Engine\\engine.exe", "C:\\Games\\Engine"},
        {"C:/Games/Engine/engine.exe", "C:/Games/Engine"},
        {"C:\\Games/Engine\\engine.exe", "C:\\Games/Engine"},
        {"C:\\Games\\Engine/engine.exe", "C:\\Games\\Engine"},
        {"C:\\engine.exe", "C:"},
        {"\\engine.exe", ""},
        {"engine.exe", ""},
        {"", ""},
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(folderOfPath(c.path), c.folder) << c.path;
    }
}

EngineSetup engineFor(const std::string& game, const std::string& imagePath) {
    EngineSetup setup;
    setup.gameName = game;
    setup.imagePath = imagePath;
    return setup;
}

TEST(FindEngineDirectory, DockingStationBlockComesBeforeCreatures3) {
    EmulatedSystem system;
    installEngine(system, engineFor("Creatures 3", "C:\\C3\\engine.exe"));
    installEngine(system, engineFor("Docking Station", "C:\\DS\\engine.exe"));

    EXPECT_EQ(findEngineDirectory(system), "C:\\DS");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, CreaturesVillageBlockIsTheLastOneTried) {
    EmulatedSystem system;
    installEngine(system, engineFor("Creatures Village", "C:\\CV\\engine.exe"));

    EXPECT_EQ(findEngineDirectory(system), "C:\\CV");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, BlockOfAnEndedProcessIsPassedOver) {
    EmulatedSystem system;
    const std::uint32_t ended = addEngineProcess(system, 40, "C:\\Gone\\engine.exe");
    system.endProcess(ended);
    addBlock(system, "Docking Station", ended);
    installEngine(system, engineFor("Creatures 3", "C:\\C3\\engine.exe"));

    EXPECT_EQ(findEngineDirectory(system), "C:\\C3");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, EndedProcessAndNoOtherBlockFallsBackToTheProcessList) {
    EmulatedSystem system;
    const std::uint32_t ended = addEngineProcess(system, 40, "C:\\Gone\\engine.exe");
    system.endProcess(ended);
    addBlock(system, "Docking Station", ended);
    addEngineProcess(system, 41, "C:\\Listed\\DockingStation.exe", u"DockingStation.exe");

    EXPECT_EQ(findEngineDirectory(system), "C:\\Listed");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, BlocksThatCannotLeadToAFolderArePassedOver) {
    struct BlockCase {
        const char* what;
        std::uint32_t magic;
        std::size_t committed;
    };
    const BlockCase cases[] = {
        {"wrong magic", 0x40653264, 1024},
        {"magic bytes in the wrong order", 0x63326540, 1024},
        {"zeroed header", 0, 1024},
        // Pages that are only reserved make a view that holds nothing, whatever bytes
        // the mapping's memory has.
        {"view smaller than the header", CreatureConnection::kBlockMagic, 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        const std::uint32_t pid = addEngineProcess(system, 60, "C:\\DS\\engine.exe");
        addBlock(system, "Docking Station", pid, c.magic, 1024, c.committed);
        installEngine(system, engineFor("Creatures 3", "C:\\C3\\engine.exe"));

        EXPECT_EQ(findEngineDirectory(system), "C:\\C3");
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(FindEngineDirectory, ViewThatCannotBeMappedIsPassedOver) {
    EmulatedSystem system;
    installEngine(system, engineFor("Docking Station", "C:\\DS\\engine.exe"));
    installEngine(system, engineFor("Creatures 3", "C:\\C3\\engine.exe"));
    system.failMapView("Docking Station_mem");

    EXPECT_EQ(findEngineDirectory(system), "C:\\C3");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, BlockWhosePagesFaultIsPassedOverLikeAWrongMagic) {
    EmulatedSystem system;
    installEngine(system, engineFor("Docking Station", "C:\\DS\\engine.exe"));
    installEngine(system, engineFor("Creatures 3", "C:\\C3\\engine.exe"));
    system.truncateBackingFile("Docking Station_mem");

    EXPECT_EQ(findEngineDirectory(system), "C:\\C3");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, BlockProcessWhosePathCannotBeQueriedIsPassedOver) {
    EmulatedSystem system;
    EmulatedSystem::ProcessSetup silent;
    silent.exeName = u"engine.exe";
    silent.imagePath = "C:\\DS\\engine.exe";
    silent.pid = 70;
    silent.queryable = false;
    addBlock(system, "Docking Station", system.addProcess(silent));
    installEngine(system, engineFor("Creatures 3", "C:\\C3\\engine.exe"));

    EXPECT_EQ(findEngineDirectory(system), "C:\\C3");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, WithoutBlocksTheFirstEngineProcessDecides) {
    EmulatedSystem system;
    addEngineProcess(system, 5, "C:\\Windows\\explorer.exe", u"explorer.exe");
    addEngineProcess(system, 300, "C:\\First\\Creatures3.exe", u"Creatures3.exe");
    addEngineProcess(system, 6, "C:\\Second\\engine.exe");

    EXPECT_EQ(findEngineDirectory(system), "C:\\First");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, FirstEngineProcessThatCannotBeQueriedEndsTheSearch) {
    for (const bool openable : {false, true}) {
        SCOPED_TRACE(openable ? "opens, query fails" : "does not open");
        EmulatedSystem system;
        EmulatedSystem::ProcessSetup first;
        first.exeName = u"engine.exe";
        first.imagePath = "C:\\First\\engine.exe";
        first.pid = 80;
        first.openable = openable;
        first.queryable = false;
        system.addProcess(first);
        addEngineProcess(system, 81, "C:\\Second\\engine.exe");

        EXPECT_EQ(findEngineDirectory(system), "");
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(FindEngineDirectory, ABlockOrAProcessThatRefusesAccessIsSkippedLikeAnAbsentOne) {
    struct RefusalCase {
        const char* what;
        std::function<void(EmulatedSystem&)> build;
        std::string folder;
    };
    const auto refusingProcess = [](EmulatedSystem& system, std::uint32_t pid,
                                    const std::string& path) {
        EmulatedSystem::ProcessSetup setup;
        setup.exeName = u"engine.exe";
        setup.imagePath = path;
        setup.pid = pid;
        setup.openable = false;
        return system.addProcess(setup);
    };
    const RefusalCase cases[] = {
        {"the block refuses and no engine process is listed",
         [](EmulatedSystem& system) {
             addBlock(system, "Docking Station", 4120);
             system.restrictObjectAccess("Docking Station_mem", win::kFileMapRead);
         },
         ""},
        // As when the game runs as administrator: its objects refuse, its process still
        // tells its path.
        {"the block refuses and the engine process gives its path",
         [](EmulatedSystem& system) {
             installEngine(system, engineFor("Docking Station", "C:\\DS\\engine.exe"));
             system.restrictObjectAccess("Docking Station_mem", 0);
         },
         "C:\\DS"},
        {"the block's process refuses; the next game's block leads on",
         [&](EmulatedSystem& system) {
             addBlock(system, "Docking Station", refusingProcess(system, 70, "C:\\DS\\e.exe"));
             installEngine(system, engineFor("Creatures 3", "C:\\C3\\engine.exe"));
         },
         "C:\\C3"},
        {"the first engine process refuses",
         [&](EmulatedSystem& system) {
             refusingProcess(system, 80, "C:\\First\\engine.exe");
             addEngineProcess(system, 81, "C:\\Second\\engine.exe");
         },
         ""},
        {"the first engine process opens but its path cannot be queried",
         [](EmulatedSystem& system) {
             EmulatedSystem::ProcessSetup silent;
             silent.exeName = u"engine.exe";
             silent.imagePath = "C:\\First\\engine.exe";
             silent.queryable = false;
             system.addProcess(silent);
         },
         ""},
        {"a block's process that has ended",
         [](EmulatedSystem& system) { addBlock(system, "Docking Station", 99999); }, ""},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        c.build(system);
        EXPECT_EQ(findEngineDirectory(system), c.folder);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(FindEngineDirectory, ProcessListNamesAreConvertedToUtf8NotNarrowed) {
    EmulatedSystem system;
    // Narrowed by low byte this name would read Engine.exe; in UTF-8 it is no engine's.
    addEngineProcess(system, 90, "C:\\Other\\\xC5\x85ngine.exe", u"\u0145ngine.exe");
    addEngineProcess(system, 91, "C:\\Real\\engine.exe");

    EXPECT_EQ(findEngineDirectory(system), "C:\\Real");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, NameThatCannotBeConvertedDoesNotMatch) {
    EmulatedSystem system;
    addEngineProcess(system, 92, "C:\\First\\engine.exe");
    addEngineProcess(system, 93, "C:\\Second\\engine.exe");
    FaultInjectingSystem faults(system);
    faults.failCall(FaultInjectingSystem::Operation::WideToUtf8, 1);

    EXPECT_EQ(findEngineDirectory(faults), "C:\\Second");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FindEngineDirectory, NothingFoundGivesTheEmptyString) {
    for (const bool snapshotFails : {false, true}) {
        SCOPED_TRACE(snapshotFails ? "snapshot fails" : "no engine process");
        EmulatedSystem system;
        FaultInjectingSystem faults(system);
        addEngineProcess(system, 5, "C:\\Windows\\explorer.exe", u"explorer.exe");
        if (snapshotFails) {
            addEngineProcess(system, 6, "C:\\DS\\engine.exe");
            faults.failEveryCall(FaultInjectingSystem::Operation::Snapshot);
        }

        EXPECT_EQ(findEngineDirectory(faults), "");
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(MachineCfgPath, JoinsTheEngineFolderWithOneBackslash) {
    EmulatedSystem system;
    addEngineProcess(system, 100, "C:/Games/Engine/engine.exe");

    EXPECT_EQ(findEngineDirectory(system), "C:/Games/Engine");
    EXPECT_EQ(machineCfgPath(system, ""), "C:/Games/Engine\\machine.cfg");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(MachineCfgPath, GivenDirectoryIsUsedAsItStands) {
    EmulatedSystem system;
    addEngineProcess(system, 100, "C:\\Games\\Engine\\engine.exe");

    EXPECT_EQ(machineCfgPath(system, "D:\\Other"), "D:\\Other\\machine.cfg");
    EXPECT_EQ(machineCfgPath(system, "D:\\Other\\"), "D:\\Other\\\\machine.cfg");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(MachineCfgPath, EmptyWhenNoEngineDirectoryIsFound) {
    EmulatedSystem system;

    EXPECT_EQ(machineCfgPath(system, ""), "");
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace
