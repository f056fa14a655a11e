/*
 * Runs the shared-memory check and the probe beneath it against an emulated system, so kernel
 * objects, access refusals and processes can be arranged without a real engine. A table of
 * ObjectSet rows drives one parameterised test: build() turns a row into mutex, events, mapped
 * block and process, the runner judges them, and the first result is compared whole with the row's
 * expected text. The plain tests cover the order of the games, the runner's other fields and the
 * raw probe values. Each test ends by checking that no handle or view is left open, since a
 * diagnostic must not disturb the engine it inspects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "diagnostics/shared_memory_probe.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/known_game_rows.h"

namespace {

// Goes with kBadMagic in each row that uses it: a block that cannot be mapped, is too short or
// faults on reading is reported in the same words as one with wrong leading bytes.
constexpr const char* kCorrupted = "Shared memory exists but is corrupted. Restart the engine.";
constexpr const char* kStale = "Shared memory from previous session. Restart the engine.";
constexpr const char* kBadMagic = "Invalid magic cookie (expected 'c2e@')";
// Forms the whole details text when no other object opened; otherwise a row appends " | IPC: " and
// the letters of those that did, such as " | IPC: MS" when just the request event is refused.
constexpr const char* kRefused =
    "Access refused (IPC objects exist but this tool may not open them)";
// Also expected when the engine's process refuses to be opened, although the details then name the
// PID instead of using kRefused.
constexpr const char* kSameRights =
    "Run the tools with the same rights as the game (both as administrator, or neither)";

// Apart from None, each value still creates the mapping and writes a magic and a PID into it. The
// values differ in the four magic bytes, in how much is committed, or in a failure added
// afterwards, so a row isolates one cause at a time.
enum class Block { None, Valid, WrongMagic, Unmappable, ShorterThanHeader, Refused, Truncated };
// Refused and Absent must stay apart: with a valid block, Absent makes the block stale, while
// Refused proves that the process exists and gives an access message. RunningPathUnreadable can be
// opened but not queried, which still passes and merely drops the file name from the details.
enum class Process { Absent, Running, RunningPathUnreadable, Refused };

// One table row: the objects to create, then the expected status, details and recommendation. The
// rows use designated initializers, which C++ requires in declaration order, so moving a member
// here stops rows that name it from compiling.
struct ObjectSet {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name when a test
    // fails, instead of dumping the bytes of the struct.
    friend void PrintTo(const ObjectSet& row, std::ostream* os) { *os << row.name; }
    // These show up in the expected details as the letters M, R and S, in that order, for objects
    // that opened. A row that sets a refusal flag below also sets the matching flag here, because
    // an object has to exist before its access can be restricted.
    bool mutex = false, request = false, result = false;
    // The object exists but refuses MUTEX_ALL_ACCESS / EVENT_ALL_ACCESS.
    bool mutexRefused = false, requestRefused = false, resultRefused = false;
    // The mutex's name is held by an event: it fails to open, but is not refused.
    bool mutexNameIsAnEvent = false;
    // Decides whether a mapping exists at all. Without one the expected details say the memory
    // object is not found, or that access was refused if another object turned the tool away.
    Block block = Block::None;
    // Written into the block and also given to the emulated process, so the two agree whenever a
    // process is present. Rows with 4000000000 guard the unsigned handling: that is above
    // 2147483647, so printing it as a signed 32-bit number would give -294967296.
    std::uint32_t blockPid = 3120;
    Process process = Process::Absent;
    // Matters only when a process is added. The details show what follows the last slash or
    // backslash: the default gives engine.exe, a path with no separator is shown whole, and
    // "C:\\Games\\" gives an empty name after the final bar.
    std::string imagePath = "C:\\Program Files\\Docking Station\\engine.exe";
    // Each row sets its own status and none expects Info, so a row that forgets it does not
    // quietly match a Pass or Fail result.
    DiagnosticStatus status = DiagnosticStatus::Info;
    std::string details{};
    // An empty text is a real expectation, not a wildcard, because the whole result is compared.
    // Passing rows rely on it, and so do the rows where some objects opened but no block exists.
    std::string recommendation{};
};

// Lays out Docking Station's objects as the row says; the other two games have none.
void build(EmulatedSystem& system, const ObjectSet& set) {
    // Object names are this prefix plus a suffix such as "_mutex" or "_mem". The test reads the
    // outcome from results[0], so this must stay the first of the known games.
    const std::string game = "Docking Station";
    if (set.mutex) system.createMutex(game + "_mutex");
    // The second argument is the access that remains. Synchronize alone is less than the full
    // access the tool asks for, and the 0 used for the request event leaves nothing; the table
    // expects the same refusal from both.
    if (set.mutexRefused) system.restrictObjectAccess(game + "_mutex", win::kSynchronize);
    if (set.mutexNameIsAnEvent) system.createEvent(game + "_mutex", false);
    if (set.request) system.createEvent(game + "_request", false);
    if (set.requestRefused) system.restrictObjectAccess(game + "_request", 0);
    if (set.result) system.createEvent(game + "_result", false);
    if (set.resultRefused) system.restrictObjectAccess(game + "_result", win::kSynchronize);
    if (set.block != Block::None) {
        // A block whose pages are only reserved gives a view shorter than the header,
        // whatever its memory holds.
        const std::size_t committed = set.block == Block::ShorterThanHeader ? 0 : 24 + 64;
        // The mapping is 24 + 64 = 88 bytes in size. The bytes are filled in through the system's
        // own pointer rather than through a mapped view, so the contents can be written even for a
        // block that the tool will be unable to map or read.
        std::byte* memory =
            system.createReservedFileMapping(game + "_mem", 24 + 64, committed).data();
        // Copies four characters without the terminating zero. The wrong magic differs from the
        // right one in its last byte alone, so a comparison that looked at three bytes would be
        // caught.
        std::memcpy(memory, set.block == Block::WrongMagic ? "c2e#" : "c2e@", 4);
        // The PID sits straight after the magic, at offset 4, as four bytes in the machine's own
        // byte order.
        std::memcpy(memory + 4, &set.blockPid, 4);
        // Failures are added after the contents are in place, so the block is well formed in every
        // other way and the expected message can come only from the failure.
        if (set.block == Block::Unmappable) system.failMapView(game + "_mem");
        // Leaves read access on the block, yet the rows expect a refusal: being allowed to read is
        // not enough for the access the tool requests.
        if (set.block == Block::Refused)
            system.restrictObjectAccess(game + "_mem", win::kFileMapRead);
        if (set.block == Block::Truncated) system.truncateBackingFile(game + "_mem");
    }
    if (set.process != Process::Absent) {
        EmulatedSystem::ProcessSetup process;
        process.exeName = u"engine.exe";
        process.imagePath = set.imagePath;
        // Takes the PID from the block so that looking up the block's process finds this one. A
        // row with a block but no process therefore stands for a session whose engine has gone.
        process.pid = set.blockPid;
        // Decides whether the image path can be read. The name in the details comes from that path
        // and not from exeName, which is why rows with other paths expect "engine" or "Engine.EXE"
        // while exeName stays the same.
        process.queryable = set.process == Process::Running;
        process.openable = set.process != Process::Refused;
        system.addProcess(process);
    }
}

class HealthCheckTest : public ::testing::TestWithParam<ObjectSet> {};

}  // namespace

// Builds the row's objects before the check runs, then compares the complete result, including
// title and category, so a change in any of the five fields shows up.
TEST_P(HealthCheckTest, JudgesEachGamesObjects) {
    const ObjectSet& set = GetParam();
    EmulatedSystem system;
    build(system, set);
    DiagnosticRunner runner(system);
    runner.checkSharedMemory();

    // Must be an ASSERT, because the lines below index into results and would read past its end if
    // the check had produced too few rows.
    ASSERT_EQ(runner.results.size(), knownGameNames.size());
    EXPECT_EQ(runner.results[0],
              (DiagnosticResult{"Shared Memory: Docking Station", set.details, set.status,
                                DiagnosticCategory::SharedMemory, set.recommendation}));
    // The second game has no objects in any row, so its fixed text shows that findings for the
    // first game do not leak into the next.
    EXPECT_EQ(runner.results[1].details,
              "Memory object not found (no IPC objects exist for this game)");
    // Has to hold for the failing rows too: a handle opened before a refusal, a failed mapping or
    // a faulting read must still be closed.
    EXPECT_TRUE(system.nothingOpen());
    // Zero means that nobody owns the mutex. Holding on to it after the check would block the
    // engine and the tools that share it.
    EXPECT_EQ(system.mutexOwner("Docking Station_mutex"), 0u);
}

// The rows also fix which finding wins. A refused object comes before everything else, even beside
// a healthy or a stale block; a missing block comes next, then a bad magic, even with the process
// running; the process is judged last. With the empty prefix and the lambda at the end, a test is
// called JudgesEachGamesObjects/Healthy, for example, so row names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , HealthCheckTest,
    ::testing::Values(
        ObjectSet{.name = "NothingAtAll",
                  .status = DiagnosticStatus::Fail,
                  .details = "Memory object not found (no IPC objects exist for this game)",
                  .recommendation = "Start Docking Station or ensure it sets up IPC correctly"},
        ObjectSet{.name = "ObjectsWithoutBlock",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .status = DiagnosticStatus::Fail,
                  .details = "Memory object not found | IPC: MRS"},
        ObjectSet{.name = "OnlyResultEventWithoutBlock",
                  .result = true,
                  .status = DiagnosticStatus::Fail,
                  .details = "Memory object not found | IPC: S"},
        ObjectSet{.name = "MutexNameHeldByAnEventCountsAsAbsent",
                  .request = true,
                  .mutexNameIsAnEvent = true,
                  .status = DiagnosticStatus::Fail,
                  .details = "Memory object not found | IPC: R"},
        // Refused access: any one refused object gives the refused row; the letters
        // name the objects that did open.
        ObjectSet{.name = "EveryObjectRefused",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .mutexRefused = true,
                  .requestRefused = true,
                  .resultRefused = true,
                  .block = Block::Refused,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Fail,
                  .details = kRefused,
                  .recommendation = kSameRights},
        ObjectSet{.name = "OnlyTheMutexRefusedWithoutBlock",
                  .mutex = true,
                  .request = true,
                  .mutexRefused = true,
                  .status = DiagnosticStatus::Fail,
                  .details = std::string(kRefused) + " | IPC: R",
                  .recommendation = kSameRights},
        ObjectSet{.name = "OnlyTheRequestEventRefusedBesideAHealthyBlock",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .requestRefused = true,
                  .block = Block::Valid,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Fail,
                  .details = std::string(kRefused) + " | IPC: MS",
                  .recommendation = kSameRights},
        ObjectSet{.name = "OnlyTheResultEventRefusedBesideAStaleBlock",
                  .mutex = true,
                  .result = true,
                  .resultRefused = true,
                  .block = Block::Valid,
                  .status = DiagnosticStatus::Fail,
                  .details = std::string(kRefused) + " | IPC: M",
                  .recommendation = kSameRights},
        ObjectSet{.name = "OnlyTheBlockRefused",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .block = Block::Refused,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Fail,
                  .details = std::string(kRefused) + " | IPC: MRS",
                  .recommendation = kSameRights},
        ObjectSet{.name = "BlockRefusedAndNoOtherObject",
                  .block = Block::Refused,
                  .status = DiagnosticStatus::Fail,
                  .details = kRefused,
                  .recommendation = kSameRights},
        // A valid block whose process is there but refuses to be opened is not stale.
        ObjectSet{.name = "EngineProcessRefused",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .block = Block::Valid,
                  .process = Process::Refused,
                  .status = DiagnosticStatus::Fail,
                  .details = "Access refused (PID 3120 exists but this tool may not open it) | "
                             "IPC: MRS",
                  .recommendation = kSameRights},
        ObjectSet{.name = "EngineProcessRefusedWithoutOtherObjects",
                  .block = Block::Valid,
                  .blockPid = 4000000000u,
                  .process = Process::Refused,
                  .status = DiagnosticStatus::Fail,
                  .details = "Access refused (PID 4000000000 exists but this tool may not open it)",
                  .recommendation = kSameRights},
        ObjectSet{.name = "WrongMagic",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .block = Block::WrongMagic,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Fail,
                  .details = std::string(kBadMagic) + " | IPC: MRS",
                  .recommendation = kCorrupted},
        ObjectSet{.name = "BlockNotMapped",
                  .block = Block::Unmappable,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Fail,
                  .details = kBadMagic,
                  .recommendation = kCorrupted},
        // A valid header whose pages fault when read (the backing file was cut short):
        // the read fails cleanly and counts as a wrong magic.
        ObjectSet{.name = "BlockWhoseBackingFileWasTruncated",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .block = Block::Truncated,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Fail,
                  .details = std::string(kBadMagic) + " | IPC: MRS",
                  .recommendation = kCorrupted},
        ObjectSet{.name = "BlockShorterThanHeader",
                  .mutex = true,
                  .block = Block::ShorterThanHeader,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Fail,
                  .details = std::string(kBadMagic) + " | IPC: M",
                  .recommendation = kCorrupted},
        ObjectSet{.name = "Stale",
                  .block = Block::Valid,
                  .status = DiagnosticStatus::Fail,
                  .details = "Stale shared memory (PID 3120 not running)",
                  .recommendation = kStale},
        ObjectSet{.name = "StaleWithLargeUnsignedPid",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .block = Block::Valid,
                  .blockPid = 4000000000u,
                  .status = DiagnosticStatus::Fail,
                  .details = "Stale shared memory (PID 4000000000 not running) | IPC: MRS",
                  .recommendation = kStale},
        ObjectSet{.name = "Healthy",
                  .mutex = true,
                  .request = true,
                  .result = true,
                  .block = Block::Valid,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Pass,
                  .details = "Valid | PID 3120 | engine.exe | IPC: MRS"},
        ObjectSet{.name = "HealthyWithOnlyRequestEvent",
                  .request = true,
                  .block = Block::Valid,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Pass,
                  .details = "Valid | PID 3120 | engine.exe | IPC: R"},
        ObjectSet{.name = "HealthyWithoutOtherObjects",
                  .block = Block::Valid,
                  .process = Process::Running,
                  .status = DiagnosticStatus::Pass,
                  .details = "Valid | PID 3120 | engine.exe"},
        ObjectSet{.name = "ImagePathUnreadable",
                  .mutex = true,
                  .result = true,
                  .block = Block::Valid,
                  .process = Process::RunningPathUnreadable,
                  .status = DiagnosticStatus::Pass,
                  .details = "Valid | PID 3120 | IPC: MS"},
        ObjectSet{.name = "ImagePathWithoutSeparator",
                  .block = Block::Valid,
                  .process = Process::Running,
                  .imagePath = "engine.exe",
                  .status = DiagnosticStatus::Pass,
                  .details = "Valid | PID 3120 | engine.exe"},
        ObjectSet{.name = "ImagePathWithSlashes",
                  .block = Block::Valid,
                  .process = Process::Running,
                  .imagePath = "/opt/games/ds/engine",
                  .status = DiagnosticStatus::Pass,
                  .details = "Valid | PID 3120 | engine"},
        ObjectSet{.name = "ImagePathMixedSeparators",
                  .block = Block::Valid,
                  .process = Process::Running,
                  .imagePath = "C:/Games\\Docking Station/bin\\Engine.EXE",
                  .status = DiagnosticStatus::Pass,
                  .details = "Valid | PID 3120 | Engine.EXE"},
        ObjectSet{.name = "ImagePathEndingInSeparator",
                  .block = Block::Valid,
                  .process = Process::Running,
                  .imagePath = "C:\\Games\\",
                  .status = DiagnosticStatus::Pass,
                  .details = "Valid | PID 3120 | "}),
    [](const auto& test) { return std::string(test.param.name); });

// The literal text for one game checks the helper sharedMemoryNotFound itself; without it, a
// mistake shared by the helper and the check could go unseen.
TEST(HealthCheck, WithNoEngineEveryGameFailsInOrderNamingItself) {
    EmulatedSystem system;
    DiagnosticRunner runner(system);
    runner.checkSharedMemory();
    // One Fail per game, in the games' order, each naming its own game, such as:
    EXPECT_EQ(sharedMemoryNotFound("Creatures 3").recommendation,
              "Start Creatures 3 or ensure it sets up IPC correctly");
    std::vector<DiagnosticResult> expected;
    for (const std::string_view game : knownGameNames)
        expected.push_back(sharedMemoryNotFound(game));
    // Comparing whole vectors covers count, order and content at once, so a missing, doubled or
    // swapped game fails here.
    EXPECT_EQ(runner.results, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(HealthCheck, AppendsToTheResultsAndChangesNothingElse) {
    EmulatedSystem system;
    EngineSetup engine;
    engine.gameName = "Creatures Village";
    const std::uint32_t pid = installEngine(system, engine);

    DiagnosticRunner runner(system);
    // Odd values that the check would not produce itself, so an overwritten or rebuilt row is easy
    // to tell from one that was kept.
    const DiagnosticResult earlier{"Earlier", "kept", DiagnosticStatus::Warn,
                                   DiagnosticCategory::Registry, "as it was"};
    runner.results = {earlier};
    runner.processes = {{"engine.exe", pid, "C:\\x\\engine.exe"}};
    // Deliberately not the game whose objects are installed. The result must follow the objects
    // found, not the game the runner detected earlier.
    runner.detectedGame = "Docking Station";
    runner.mainDirectory = "C:\\Games\\";
    runner.checkSharedMemory();

    // The earlier row stays at index 0, so game i is expected at 1 + i; the assertion guards that
    // indexing in the loop below.
    ASSERT_EQ(runner.results.size(), 1 + knownGameNames.size());
    EXPECT_EQ(runner.results[0], earlier);
    for (std::size_t i = 0; i < knownGameNames.size(); ++i) {
        const std::string game(knownGameNames[i]);
        // Only the installed game passes. Its PID comes from installEngine rather than a literal,
        // so the test does not depend on how the emulated system hands out numbers.
        if (game == "Creatures Village") {
            EXPECT_EQ(
                runner.results[1 + i],
                (DiagnosticResult{"Shared Memory: Creatures Village",
                                  "Valid | PID " + std::to_string(pid) + " | engine.exe | IPC: MRS",
                                  DiagnosticStatus::Pass, DiagnosticCategory::SharedMemory, ""}));
        } else {
            EXPECT_EQ(runner.results[1 + i], sharedMemoryNotFound(game));
        }
    }
    EXPECT_EQ(runner.processes.size(), 1u);
    EXPECT_EQ(runner.detectedGame, "Docking Station");
    EXPECT_EQ(runner.mainDirectory, "C:\\Games\\");
    EXPECT_TRUE(runner.registryFixes.empty());
    EXPECT_TRUE(system.nothingOpen());
    EXPECT_EQ(system.mutexOwner("Creatures Village_mutex"), 0u);
}

TEST(SharedMemoryProbe, ProbesTheThreeGamesInTheirFixedOrder) {
    EmulatedSystem system;
    EngineSetup engine;
    engine.gameName = "Creatures 3";
    // Leaving out one of the three objects shows that the flags are told apart: requestExists must
    // be false while its two neighbours are true.
    engine.createRequestEvent = false;
    const std::uint32_t pid = installEngine(system, engine);

    const std::vector<SharedMemoryProbe> probes = probeSharedMemory(system);
    std::vector<SharedMemoryProbe> expected;
    for (const std::string_view game : knownGameNames) {
        expected.push_back({.gameName = std::string(game)});
        if (game != "Creatures 3") continue;
        // Replaces the default entry just added. Members not named here keep their defaults, so
        // the comparison also checks that nothing beyond these fields was set.
        expected.back() = {.gameName = "Creatures 3",
                           .memoryExists = true,
                           .mutexExists = true,
                           .requestExists = false,
                           .resultExists = true,
                           .magicValid = true,
                           .processId = pid,
                           .processRunning = true,
                           .imagePath = "C:\\Program Files\\Docking Station\\engine.exe"};
    }
    EXPECT_EQ(probes, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(SharedMemoryProbe, TakesTheProcessIdOnlyFromAValidBlock) {
    EmulatedSystem system;
    EngineSetup engine;
    // Not the expected magic, so the bytes that follow cannot be taken for a PID. The probe must
    // report the block as existing but leave the process fields at their empty values.
    engine.magic = 0x12345678;
    installEngine(system, engine);

    // The setup keeps its default game, whose probe comes first. front() refers into a temporary
    // vector, so the probe has to be copied here; a reference would dangle after this statement.
    const SharedMemoryProbe probe = probeSharedMemory(system).front();
    EXPECT_TRUE(probe.memoryExists);
    EXPECT_FALSE(probe.magicValid);
    EXPECT_EQ(probe.processId, 0u);
    EXPECT_FALSE(probe.processRunning);
    EXPECT_EQ(probe.imagePath, "");
    EXPECT_TRUE(system.nothingOpen());
}
