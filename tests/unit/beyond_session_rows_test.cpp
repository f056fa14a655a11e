// The rows of a whole run when the engine runs where this session cannot see it: the rows
// that would tell the player to start the engine point at the finding instead, their
// details stay as they are, and with nothing found beyond the session every row keeps
// its usual text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/beyond_session_texts.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/registry_value.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/known_game_rows.h"
#include "tests/unit/tcp_table_lines.h"

namespace {

// The tool's own prefix and the engine's are registered in setUp under host file ids that differ
// in their second number (100 and 200), so they stand for two directories. kHome is the HOME of
// both host processes that are given one, and lc2e's port file lies below it.
constexpr const char* kOwnPrefix = "/home/player/.wine";
constexpr const char* kGamePrefix = "/home/player/Games/ds";
constexpr const char* kHome = "/home/player";

// The findings overlap: Both is OtherPrefix plus Lc2e, and Lc2eAndBridge is Lc2e plus a registry
// value and an inverter in this session. A failure message prints the enumerator as a number,
// OtherPrefix being 1 and UnknownPrefix 5, so a new entry in the middle renumbers those after it.
enum class Finding { Nothing, OtherPrefix, Lc2e, Lc2eAndBridge, Both, UnknownPrefix };

// Wine with its Z: drive, this tool in kOwnPrefix, and what `finding` names.
void setUp(EmulatedSystem& system, Finding finding) {
    // This base is the same for every finding, so with Nothing the host is readable but holds no
    // process to report.
    system.setWineVersion("8.0");
    system.setOwnWinePrefix(kOwnPrefix);
    system.setHostViewReadable(true);
    system.addHostDirectory(kOwnPrefix, HostFileId{2049, 100});
    system.addHostDirectory(kGamePrefix, HostFileId{2049, 200});
    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 555));
    // WINEPREFIX is readable here and differs from kOwnPrefix, which is what makes this an engine
    // of another prefix.
    if (finding == Finding::OtherPrefix || finding == Finding::Both) {
        EmulatedSystem::HostProcessSetup engine;
        engine.pid = 31337;
        engine.argv0 = "C:\\Games\\Docking Station\\engine.exe";
        engine.environment = {{"WINEPREFIX", kGamePrefix}, {"HOME", kHome}};
        system.addHostProcess(engine);
    }
    if (finding == Finding::UnknownPrefix) {
        // An environment past the kernel's limit on one, WINEPREFIX after the cut.
        EmulatedSystem::HostProcessSetup engine;
        // The environment is left out of the setup because the raw environ file below takes its
        // place. The pid must be the one in that file's path, and the box texts expect it too.
        engine.pid = 31337;
        engine.argv0 = "C:\\Games\\Docking Station\\engine.exe";
        system.addHostProcess(engine);
        // The padding entry is 8 + 6291456 bytes long, so WINEPREFIX begins after more than 6 MiB.
        // The NULs are added as characters to a std::string; in a plain literal they would end the
        // text, and the entries would run together or be lost.
        system.addHostFile("/proc/31337/environ", "PADDING=" + std::string(6 * 1024 * 1024, 'x') +
                                                      '\0' + "WINEPREFIX=" + kGamePrefix + '\0');
    }
    // Four things must agree for lc2e to be reached: HOME leads to the port file, the file says
    // 20001, the TCP table shows that port with inode 555, and the process holds socket 555. The
    // listener then gives the answer.
    if (finding == Finding::Lc2e || finding == Finding::Lc2eAndBridge || finding == Finding::Both) {
        EmulatedSystem::HostProcessSetup lc2e;
        lc2e.pid = 4242;
        lc2e.argv0 = "/opt/creatures/lc2e";
        lc2e.environment = {{"HOME", kHome}};
        lc2e.sockets = {555};
        system.addHostProcess(lc2e);
        system.addHostFile(std::string(kHome) + "/.creaturesengine/port", "20001\n");
        system.listenOnTcp(20001,
                           {EmulatedSystem::TcpPeer::Behaviour::Answer, "DiagnosticTest", 0});
    }
    // The name is set under the CyberLife key alone. The Gameware Development key stays unset, and
    // that gap is what the bridge tests expect to see shown and proposed as a fix.
    if (finding == Finding::Lc2eAndBridge) {
        system.setRegistryString("Software\\CyberLife Technology\\Creatures Engine", "Default Game",
                                 "CPXSHM");
        EngineSetup inverter;
        inverter.gameName = "CPXSHM";
        inverter.exeName = u"cpxinvrt.exe";
        inverter.imagePath = "Z:\\opt\\caosproxy\\cpxinvrt.exe";
        inverter.handler = [](const std::string&) {
            // The length 15 counts the 14 letters and the NUL. Without it the string would be
            // built up to the first NUL and lose the terminator that belongs to the relay's reply.
            return EngineReply{
                EngineReply::Kind::Answer, std::string("DiagnosticTest\0", 15), 0, {}};
        };
        // Installed as an engine of this session, the inverter hosts objects under CPXSHM, a name
        // that is not one of the known games, so the rows for those games still report nothing
        // found.
        installEngine(system, inverter);
    }
}

// Gives the first row of that name as a reference into runner.results. Look the row up again after
// another runAll, because a reference from before it may no longer be valid.
const DiagnosticResult& row(const DiagnosticRunner& runner, const std::string& name) {
    for (const DiagnosticResult& result : runner.results) {
        if (result.testName == name) return result;
    }
    // Static, so that the returned reference outlives the call. Its empty details and
    // recommendation differ from the texts the tests expect, so a missing row shows up as a failed
    // comparison instead of a crash.
    static const DiagnosticResult none{"(no such row)", "", {}, {}, ""};
    return none;
}

// These endings repeat the names of the rows that carry the finding. If such a row is renamed, the
// advice has to change with it, or it sends the player to a row that does not exist.
const std::string kFollowPrefix = ": follow Engine in Another Wine Prefix";
const std::string kFollowLc2e = ": follow Linux Engine (lc2e)";

}  // namespace

// Each case makes a full run and checks two things apart: the details must still be the usual
// ones, and the recommendation must be the one for the finding. The two are compared separately so
// that a change in either is seen.
TEST(BeyondSessionRows, TheRowsThatWouldSayStartTheEnginePointAtTheFinding) {
    struct Case {
        Finding finding;
        // The recommendations expected in four kinds of row. An empty defaultGame means that this
        // test leaves the Default Game row alone.
        std::string process, defaultGame, sharedMemory, connection;
    };
    const Case cases[] = {
        {Finding::OtherPrefix,
         "The engine runs in another Wine prefix, which this session cannot see" + kFollowPrefix,
         "The engine sets this key in its own prefix's registry, not in this one" + kFollowPrefix,
         "The engine's objects exist only in its own prefix" + kFollowPrefix,
         "Run this test in the engine's prefix" + kFollowPrefix},
        {Finding::Lc2e, "The engine is the Linux lc2e, which this session cannot see" + kFollowLc2e,
         "lc2e keeps no registry values; a bridge sets Default Game for Windows tools" +
             kFollowLc2e,
         "lc2e has no shared memory; a bridge hosts it under a game name of its own" + kFollowLc2e,
         "lc2e takes CAOS on a TCP port, not through shared memory" + kFollowLc2e},
        // The bridge's Default Game row is told of in BridgeDefaultGame below.
        {Finding::Lc2eAndBridge,
         "The engine is the Linux lc2e, which this session cannot see" + kFollowLc2e, "",
         "lc2e has no shared memory; a bridge hosts it under a game name of its own" + kFollowLc2e,
         "lc2e takes CAOS on a TCP port, not through shared memory: see Connection Through "
         "Bridge"},
        // An engine whose prefix cannot be told is an engine in another prefix all the same.
        {Finding::UnknownPrefix,
         "The engine runs in another Wine prefix, which this session cannot see" + kFollowPrefix,
         "The engine sets this key in its own prefix's registry, not in this one" + kFollowPrefix,
         "The engine's objects exist only in its own prefix" + kFollowPrefix,
         "Run this test in the engine's prefix" + kFollowPrefix},
        // The other prefix stands first.
        {Finding::Both,
         "The engine runs in another Wine prefix, which this session cannot see" + kFollowPrefix,
         "The engine sets this key in its own prefix's registry, not in this one" + kFollowPrefix,
         "The engine's objects exist only in its own prefix" + kFollowPrefix,
         "Run this test in the engine's prefix" + kFollowPrefix},
    };
    // A new system and runner for each case, so that no process, registry value or row of one
    // finding reaches the next.
    for (const Case& c : cases) {
        EmulatedSystem system;
        setUp(system, c.finding);
        DiagnosticRunner runner(system);
        runner.runAll();
        const int label = static_cast<int>(c.finding);

        const DiagnosticResult& process = row(runner, "Engine Process Detection");
        EXPECT_EQ(process.details, "No engine processes found") << label;
        EXPECT_EQ(process.recommendation, c.process) << label;
        const DiagnosticResult& defaultGame = row(runner, "Registry: Default Game");
        // Empty for Lc2eAndBridge, where the details change as well because the row also shows the
        // bridge's value.
        if (!c.defaultGame.empty()) {
            EXPECT_EQ(defaultGame.details,
                      "Not found: HKCU\\Software\\Gameware Development\\Creatures "
                      "Engine\\Default Game")
                << label;
            EXPECT_EQ(defaultGame.recommendation, c.defaultGame) << label;
        }
        for (const std::string_view game : knownGameNames) {
            // Starts from the usual row for a game that is not found and replaces the
            // recommendation alone. Comparing whole rows then proves that name, details, status
            // and category are untouched.
            DiagnosticResult expected = sharedMemoryNotFound(game);
            expected.recommendation = c.sharedMemory;
            EXPECT_EQ(row(runner, expected.testName), expected) << label;
        }
        // The test is skipped under every finding, even with an inverter in this session: the
        // bridge does not count as an engine process here, and its exchange has a row of its own.
        const DiagnosticResult& connection = row(runner, "Connection Test");
        EXPECT_EQ(connection.details, "Skipped (no engine process detected)") << label;
        EXPECT_EQ(connection.recommendation, c.connection) << label;
        // Checked while the runner still exists, so the run itself must have closed what it
        // opened, not the runner's destructor.
        EXPECT_TRUE(system.nothingOpen()) << label;
    }
}

// lc2e with the inverter answering: CPXSHM is named under CyberLife Technology only, so
// the Default Game row shows that value, and Fix Registry proposes it for Gameware
// Development, listed, confirmed and written like every fix. Once written, the row finds it.
TEST(BeyondSessionRows, BridgeDefaultGameIsShownAndProposedForTheKeyThatLacksIt) {
    EmulatedSystem system;
    setUp(system, Finding::Lc2eAndBridge);
    DiagnosticRunner runner(system);
    runner.runAll();

    // The whole row is compared, since status, details and recommendation all differ from the
    // plain not-found row.
    EXPECT_EQ(row(runner, "Registry: Default Game"),
              (DiagnosticResult{"Registry: Default Game",
                                "Not found: HKCU\\Software\\Gameware Development\\Creatures "
                                "Engine\\Default Game; HKCU\\Software\\CyberLife "
                                "Technology\\Creatures Engine\\Default Game: CPXSHM, the "
                                "bridge to lc2e",
                                DiagnosticStatus::Warn, DiagnosticCategory::Registry,
                                "Tools that read the Gameware Development key do not find the "
                                "bridge: use 'Fix Registry' to set its Default Game to CPXSHM"}));
    // The bridge's name is not taken for the actual game name, so the mismatch analysis has
    // nothing to compare. The single fix counted in the next row therefore comes from the missing
    // Default Game.
    EXPECT_EQ(row(runner, "Registry Mismatch Analysis").details,
              "Cannot analyze mismatches - actual game name unknown");
    EXPECT_EQ(row(runner, "Registry Fixes Available"),
              (DiagnosticResult{"Registry Fixes Available", "1 registry key(s) need updating",
                                DiagnosticStatus::Warn, DiagnosticCategory::Registry,
                                "Click 'Fix Registry' button to apply fixes"}));
    // The old value is empty because the key is not set, and the new one is the name found under
    // CyberLife Technology.
    EXPECT_EQ(
        runner.registryFixes,
        (std::vector<RegistryFix>{
            {"Software\\Gameware Development\\Creatures Engine", "Default Game", "", "CPXSHM",
             "Key not set (Gameware Development tools do not find the bridge CPXSHM)", true}}));
    // Nothing is written until the fix is applied.
    std::string value;
    EXPECT_FALSE(readRegistryValue(system, "Software\\Gameware Development\\Creatures Engine",
                                   "Default Game", value));

    std::vector<std::string> errors;
    // Must come after runAll, which fills the list of fixes that is applied here.
    EXPECT_TRUE(runner.applyRegistryFixes(errors));
    EXPECT_TRUE(errors.empty());
    // The rows and fixes describe the moment of their run, so a second run is needed to see the
    // written value. row() takes the first match, so this also relies on the run replacing the old
    // rows.
    runner.runAll();
    EXPECT_EQ(row(runner, "Registry: Default Game").details, "Found: CPXSHM");
    EXPECT_EQ(row(runner, "Registry: Default Game").status, DiagnosticStatus::Pass);
    EXPECT_TRUE(runner.registryFixes.empty());
    EXPECT_TRUE(system.nothingOpen());
}

// Without an answer from the bridge, or with both keys set, the rows stay as they were.
TEST(BeyondSessionRows, BridgeDefaultGameIsProposedOnlyWhenTheBridgeAnswersAndAKeyLacksIt) {
    EmulatedSystem silent;
    setUp(silent, Finding::Lc2e);
    // The registry names CPXSHM, but no inverter is installed and so nothing can answer. The name
    // alone must not lead to a proposal: the usual advice for lc2e stays and the list of fixes is
    // empty.
    silent.setRegistryString("Software\\CyberLife Technology\\Creatures Engine", "Default Game",
                             "CPXSHM");
    DiagnosticRunner unanswered(silent);
    unanswered.runAll();
    EXPECT_EQ(row(unanswered, "Registry: Default Game").recommendation,
              "lc2e keeps no registry values; a bridge sets Default Game for Windows tools" +
                  kFollowLc2e);
    EXPECT_TRUE(unanswered.registryFixes.empty());

    EmulatedSystem both;
    setUp(both, Finding::Lc2eAndBridge);
    // Added after setUp, which fills the CyberLife key alone. Now both keys name the bridge that
    // answers, so the row passes as found and there is nothing to fix.
    both.setRegistryString("Software\\Gameware Development\\Creatures Engine", "Default Game",
                           "CPXSHM");
    DiagnosticRunner set(both);
    set.runAll();
    EXPECT_EQ(row(set, "Registry: Default Game").details, "Found: CPXSHM");
    EXPECT_TRUE(set.registryFixes.empty());
}

// Under Wine with nothing beyond the session, or the host unreadable, every row keeps
// its usual text: the run is the one on a machine without Wine.
TEST(BeyondSessionRows, WithNothingFoundBeyondTheSessionTheRowsAreTheUsualOnes) {
    // The yardstick: a model without Wine, a host view or any setup.
    EmulatedSystem windows;
    DiagnosticRunner usual(windows);
    usual.runAll();

    for (const bool hostReadable : {true, false}) {
        EmulatedSystem system;
        setUp(system, Finding::Nothing);
        // Overrides the readable view that setUp has just set, so it has to come after that call.
        system.setHostViewReadable(hostReadable);
        DiagnosticRunner runner(system);
        runner.runAll();
        // Compares the complete lists, so an added, missing or moved row fails as well as a
        // changed text. Rows about the search itself must therefore not appear when it finds
        // nothing.
        EXPECT_EQ(runner.results, usual.results) << hostReadable;
        EXPECT_EQ(noEngineProcessesText(runner.state()), "No Creatures engine processes found.");
        EXPECT_EQ(noRegistryFixesText(runner.state()),
                  "No registry fixes available.\nEither the engine is not running, or all "
                  "registry keys are already correct.");
    }
}

// Both box texts are made from the state of a finished run. With two engines found, the process
// box lists each and gives both pieces of advice, while the fixes box speaks of the other prefix
// alone, as that one stands first.
TEST(BeyondSessionRows, TheBoxesNameWhereTheEngineRuns) {
    struct Case {
        Finding finding;
        std::string processes;
        std::string fixes;
    };
    const Case cases[] = {
        {Finding::OtherPrefix,
         "No Creatures engine processes found in this session.\n\n"
         "engine.exe (PID 31337) runs in the Wine prefix /home/player/Games/ds\n\n"
         "Run this tool and the CAOS tools in the engine's prefix: see Engine in Another Wine "
         "Prefix.",
         "No registry fixes available.\nThe engine runs in another Wine prefix, whose registry is "
         "its own: run this tool there to check and fix it (see Engine in Another Wine Prefix)."},
        {Finding::Lc2e,
         "No Creatures engine processes found in this session.\n\n"
         "lc2e (PID 4242) runs on the Linux host\n\n"
         "Windows tools reach lc2e through a bridge: see Linux Engine (lc2e).",
         "No registry fixes available.\nThe engine is the Linux lc2e, which keeps no registry "
         "values (see Linux Engine (lc2e))."},
        {Finding::UnknownPrefix,
         "No Creatures engine processes found in this session.\n\n"
         "engine.exe (PID 31337) runs in a Wine prefix that cannot be told\n\n"
         "Run this tool and the CAOS tools in the engine's prefix: see Engine in Another Wine "
         "Prefix.",
         "No registry fixes available.\nThe engine runs in another Wine prefix, whose registry is "
         "its own: run this tool there to check and fix it (see Engine in Another Wine Prefix)."},
        {Finding::Both,
         "No Creatures engine processes found in this session.\n\n"
         "engine.exe (PID 31337) runs in the Wine prefix /home/player/Games/ds\n"
         "lc2e (PID 4242) runs on the Linux host\n\n"
         "Run this tool and the CAOS tools in the engine's prefix: see Engine in Another Wine "
         "Prefix.\n"
         "Windows tools reach lc2e through a bridge: see Linux Engine (lc2e).",
         "No registry fixes available.\nThe engine runs in another Wine prefix, whose registry is "
         "its own: run this tool there to check and fix it (see Engine in Another Wine Prefix)."},
    };
    // Lc2eAndBridge and Nothing are not among these cases; the usual texts for Nothing are checked
    // in the test above.
    for (const Case& c : cases) {
        EmulatedSystem system;
        setUp(system, c.finding);
        DiagnosticRunner runner(system);
        runner.runAll();
        EXPECT_EQ(noEngineProcessesText(runner.state()), c.processes);
        EXPECT_EQ(noRegistryFixesText(runner.state()), c.fixes);
    }
}

// Each lc2e is kept as a record beside its row: its pid, the port its row names and the
// outcome, for the JSON report and the verdict.
TEST(BeyondSessionRows, EachLc2eIsKeptAsARecordBesideItsRow) {
    using Behaviour = EmulatedSystem::TcpPeer::Behaviour;
    struct Case {
        const char* portFile;  // none when null
        Behaviour behaviour;
        LinuxEngineFinding expected;
    };
    // The port is recorded once the file yields a number, whatever happens next: 20001 is kept
    // when refused or timed out, and 22 is kept although lc2e's socket 555 belongs to port 20001.
    // Text that is no number, or no file, leaves it unset.
    const Case cases[] = {
        {"20001\n", Behaviour::Answer, {4242, 20001, LinuxEngineOutcome::Answered}},
        {"20001\n", Behaviour::Refuse, {4242, 20001, LinuxEngineOutcome::Refused}},
        {"20001\n", Behaviour::Silent, {4242, 20001, LinuxEngineOutcome::TimedOut}},
        {"port\n", Behaviour::Answer, {4242, std::nullopt, LinuxEngineOutcome::InvalidPortFile}},
        {"22\n", Behaviour::Answer, {4242, 22, LinuxEngineOutcome::NotItsSocket}},
        {nullptr, Behaviour::Answer, {4242, std::nullopt, LinuxEngineOutcome::NoPortFile}},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        // Begins from Nothing and adds lc2e by hand, because Finding::Lc2e would already bring a
        // valid port file and a listener that answers.
        setUp(system, Finding::Nothing);
        EmulatedSystem::HostProcessSetup lc2e;
        lc2e.pid = 4242;
        lc2e.argv0 = "/opt/creatures/lc2e";
        lc2e.environment = {{"HOME", kHome}};
        lc2e.sockets = {555};
        system.addHostProcess(lc2e);
        // A null portFile must leave the file out altogether; an empty file would be a different
        // case from NoPortFile.
        if (c.portFile) {
            system.addHostFile(std::string(kHome) + "/.creaturesengine/port", c.portFile);
        }
        // The listener is on 20001 in every case, even where the port file names 22 or nothing, so
        // those outcomes are decided by the file and the socket table, not by a missing peer.
        system.listenOnTcp(20001, {c.behaviour, "DiagnosticTest", 0});
        DiagnosticRunner runner(system);
        runner.runAll();
        // Expects exactly one record, so an lc2e that cannot be reached is still listed, and
        // listed once.
        EXPECT_EQ(runner.linuxEngines, std::vector<LinuxEngineFinding>{c.expected})
            << linuxEngineOutcomeWord(c.expected.outcome);
    }
}
