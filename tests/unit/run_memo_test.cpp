// One run asks the system once for the process snapshot, once for each machine.cfg and
// locates the engine once, whichever way the engine directory is found and however many
// keys are looked up; a new run asks again, and an ask that failed is made again.
#include "diagnostics/run_memo.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/engine_locator.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "platform/forwarding_system.h"
#include "tests/support/healthy_session.h"
#include "wire/shared_memory_block.h"

namespace {

const std::string kFolder = "C:\\Games\\Docking Station";
const std::string kCfgPath = kFolder + "\\machine.cfg";

// Counts the snapshots and the reads of each file; the first `failSnapshots` snapshots
// and the first `failReads` reads fail.
class CountingSystem final : public ForwardingSystem {
public:
    using ForwardingSystem::ForwardingSystem;

    int snapshots = 0;
    std::map<std::string, int> reads;
    std::map<std::string, int> mappingOpens;
    int imageQueries = 0;  // of either form
    int failSnapshots = 0;
    int failReads = 0;
    int failWideQueries = 0;

    std::optional<std::vector<ProcessEntry>> snapshotProcesses() override {
        ++snapshots;
        if (failSnapshots > 0) {
            --failSnapshots;
            return std::nullopt;
        }
        return ForwardingSystem::snapshotProcesses();
    }
    Handle openFileMapping(std::uint32_t access, bool inheritHandle,
                           const std::string& name) override {
        ++mappingOpens[name];
        return ForwardingSystem::openFileMapping(access, inheritHandle, name);
    }
    bool queryFullProcessImageName(Handle process, std::uint32_t flags, std::span<char> buffer,
                                   std::uint32_t& size) override {
        ++imageQueries;
        return ForwardingSystem::queryFullProcessImageName(process, flags, buffer, size);
    }
    bool queryFullProcessImageNameWide(Handle process, std::uint32_t flags,
                                       std::span<char16_t> buffer, std::uint32_t& size) override {
        ++imageQueries;
        if (failWideQueries > 0) {
            --failWideQueries;
            return false;
        }
        return ForwardingSystem::queryFullProcessImageNameWide(process, flags, buffer, size);
    }
    std::optional<std::string> readFile(const std::string& path) override {
        ++reads[path];
        if (failReads > 0) {
            --failReads;
            return std::nullopt;
        }
        return ForwardingSystem::readFile(path);
    }
};

// A Docking Station engine in kFolder; with `withBlock` false it has no shared block, so
// its folder is found through the process list.
void installEngineIn(EmulatedSystem& system, bool withBlock) {
    EngineSetup setup;
    setup.imagePath = kFolder + "\\engine.exe";
    setup.createMapping = withBlock;
    installEngine(system, setup);
}

const DiagnosticResult& gameRow(const DiagnosticRunner& runner) {
    return runner.results.at(2);
}

}  // namespace

TEST(RunMemo, ARunTakesOneSnapshotAndReadsMachineCfgOnce) {
    struct Case {
        const char* what;
        bool withBlock;
        std::string cfg;
        std::string mainDirectory;
    };
    // The second file makes identifyGame look up all three of its keys, and the
    // directories two more.
    const Case cases[] = {
        {"folder from the block, Game Name", true,
         "\"Game Name\" \"Docking Station\"\n\"Main Directory\" .\n", kFolder},
        {"folder from the block, Game Directory", true,
         "\"Game Directory\" \"D:\\Docking Station\"\n\"Catalogue Directory\" Cat\n", ""},
        {"folder from the process list, Game Name", false,
         "\"Game Name\" \"Docking Station\"\n\"Main Directory\" .\n", kFolder},
        {"folder from the process list, Game Directory", false,
         "\"Game Directory\" \"D:\\Docking Station\"\n\"Catalogue Directory\" Cat\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        installEngineIn(system, c.withBlock);
        system.addFile(kCfgPath, c.cfg);
        CountingSystem counting(system);
        DiagnosticRunner runner(counting);

        runner.runAll();

        EXPECT_EQ(counting.snapshots, 1);
        EXPECT_EQ(counting.reads, (std::map<std::string, int>{{kCfgPath, 1}}));
        EXPECT_EQ(gameRow(runner).details, "Detected: Docking Station");
        EXPECT_EQ(runner.mainDirectory, c.mainDirectory);
        EXPECT_EQ(runner.catalogueDirectory, c.mainDirectory.empty() ? kFolder + "\\Cat" : "");
        EXPECT_EQ(runner.processes.size(), 1u);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(RunMemo, EachRunAsksAgain) {
    EmulatedSystem system;
    installEngineIn(system, false);
    system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\"\n");
    CountingSystem counting(system);
    DiagnosticRunner runner(counting);
    runner.runAll();

    // Between the runs the file names another game and a second engine starts.
    system.addFile(kCfgPath, "\"Game Name\" \"Creatures 3\"\n");
    EmulatedSystem::ProcessSetup second;
    second.exeName = u"engine.exe";
    second.imagePath = "C:\\Games\\Creatures 3\\engine.exe";
    system.addProcess(second);
    runner.runAll();

    EXPECT_EQ(counting.snapshots, 2);
    EXPECT_EQ(counting.reads[kCfgPath], 2);
    EXPECT_EQ(gameRow(runner).details, "Detected: Creatures 3");
    EXPECT_EQ(runner.detectedGame, "Creatures 3");
    EXPECT_EQ(runner.processes.size(), 2u);
}

// A snapshot that could not be taken is not kept: the directory search takes its own, as
// it would with no memo, and finds the engine the process check could not list.
TEST(RunMemo, AFailedSnapshotIsTakenAgain) {
    EmulatedSystem system;
    installEngineIn(system, false);
    system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\"\n");
    CountingSystem counting(system);
    counting.failSnapshots = 1;
    DiagnosticRunner runner(counting);

    runner.runAll();

    EXPECT_EQ(counting.snapshots, 2);
    EXPECT_EQ(runner.results.at(1).details, "No engine processes found");
    EXPECT_EQ(gameRow(runner).details, "Detected: Docking Station");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(RunMemo, AReadIsKeptOnlyOnceItSucceeded) {
    EmulatedSystem system;
    system.addFile(kCfgPath, "contents");
    CountingSystem counting(system);
    counting.failReads = 1;
    RunMemo memo;

    EXPECT_EQ(readFileOnce(counting, memo, kCfgPath), nullptr);
    const std::string* first = readFileOnce(counting, memo, kCfgPath);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, "contents");
    system.addFile(kCfgPath, "changed");
    EXPECT_EQ(readFileOnce(counting, memo, kCfgPath), first);
    EXPECT_EQ(*first, "contents");
    EXPECT_EQ(readFileOnce(counting, memo, kFolder + "\\absent.cfg"), nullptr);
    EXPECT_EQ(counting.reads,
              (std::map<std::string, int>{{kCfgPath, 2}, {kFolder + "\\absent.cfg", 1}}));
}

// The running-game check looks the engine up for the game, its cfg path and each of the
// two directories: the block is opened for the first of them only. The shared-memory
// check and the connection test open it for their own purposes.
TEST(RunMemo, AHealthyRunLocatesTheEngineOnce) {
    const std::string block = CreatureConnection::objectNamesFor(kHealthyGame).memory;
    EmulatedSystem alone;
    installHealthySession(alone);
    CountingSystem locating(alone);
    RunMemo memo;
    EXPECT_EQ(findEngineDirectory(locating, memo), kHealthyFolder);
    const int locatorOpens = locating.mappingOpens[block];

    EmulatedSystem system;
    installHealthySession(system);
    CountingSystem counting(system);
    DiagnosticRunner runner(counting);
    runner.runAll();
    const int runOpens = counting.mappingOpens[block];

    EmulatedSystem withoutDetection;
    installHealthySession(withoutDetection);
    CountingSystem others(withoutDetection);
    DiagnosticRunner partial(others);
    for (const DiagnosticRunner::NamedCheck& check : DiagnosticRunner::checks()) {
        if (check.run != &DiagnosticRunner::detectRunningGame) (partial.*check.run)();
    }

    EXPECT_EQ(locatorOpens, 1);
    EXPECT_EQ(runOpens - others.mappingOpens[block], locatorOpens);
    EXPECT_EQ(runner.mainDirectory, healthyMainDirectory(kHealthyFolder));
    EXPECT_EQ(runner.catalogueDirectory, healthyCatalogueDirectory(kHealthyFolder));
    EXPECT_TRUE(system.nothingOpen());
}

// Once found, the folder is the run's answer even when the engine has gone since, as the
// step-by-step look-ups would answer had they all been made at once; a search that
// found nothing is made again, as the engine may have started since.
TEST(RunMemo, AFolderIsKeptOnceFoundAndASearchThatFoundNothingIsMadeAgain) {
    EmulatedSystem system;
    CountingSystem counting(system);
    RunMemo memo;

    EXPECT_EQ(findEngineDirectory(counting, memo), "");
    EngineSetup setup;
    setup.imagePath = kFolder + "\\engine.exe";
    const std::uint32_t pid = installEngine(system, setup);
    EXPECT_EQ(machineCfgPath(counting, memo, ""), kCfgPath);
    system.endProcess(pid);
    EXPECT_EQ(findEngineDirectory(system), "");
    EXPECT_EQ(findEngineDirectory(counting, memo), kFolder);
    EXPECT_EQ(memo.engineDirectory, kFolder);
    EXPECT_EQ(counting.mappingOpens[CreatureConnection::objectNamesFor("Docking Station").memory],
              2);
    EXPECT_TRUE(system.nothingOpen());
}

// The process check asks both forms of each engine's image path; the directory search
// takes the engine's from the memo. A path of which one form did not come back is not
// kept: the search asks again and finds the folder.
TEST(RunMemo, AnImagePathIsAskedOnceWhenBothFormsCameBack) {
    struct Case {
        const char* what;
        bool withBlock;
        int failWideQueries;
        int imageQueries;
    };
    const Case cases[] = {
        {"folder from the block", true, 0, 2},
        {"folder from the process list", false, 0, 2},
        {"the first wide query fails", true, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        installEngineIn(system, c.withBlock);
        system.addFile(kCfgPath, "\"Game Name\" \"Docking Station\"\n");
        CountingSystem counting(system);
        counting.failWideQueries = c.failWideQueries;
        DiagnosticRunner runner(counting);

        runner.checkEngineProcesses();
        runner.detectRunningGame();

        EXPECT_EQ(counting.imageQueries, c.imageQueries);
        ASSERT_EQ(runner.processes.size(), 1u);
        EXPECT_EQ(runner.processes[0].imagePath, kFolder + "\\engine.exe");
        EXPECT_EQ(runner.results.back().details, "Detected: Docking Station");
        EXPECT_TRUE(system.nothingOpen());
    }
}
