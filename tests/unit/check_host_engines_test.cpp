// The search beyond this session on the model: an engine in another Wine prefix, and the
// Linux engine lc2e with every kind of bad port file and peer.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/host_proc.h"
#include "platform/emulated/emulated_system.h"
#include "platform/forwarding_system.h"
#include "tests/support/linux_engine_texts.h"
#include "tests/unit/discovery_fixtures.h"
#include "tests/unit/tcp_table_lines.h"

namespace {

using Behaviour = EmulatedSystem::TcpPeer::Behaviour;

constexpr const char* kOwnPrefix = "/home/player/.wine";
// Two paths with equal identities are the same directory to the scan. Tests give this identity to
// a second path to make another spelling of this tool's prefix, or give a path a different one to
// make it another prefix.
constexpr HostFileId kOwnPrefixId{2049, 100};
constexpr const char* kGamePrefix = "/home/player/Games/docking-station";
constexpr HostFileId kGamePrefixId{2049, 200};
// The expected texts and the paths under /proc spell this number out as 31337, so a change here
// must be made there too.
constexpr std::uint32_t kEnginePid = 31337;
// Also written out as 4242 in expected rows and in the /proc/4242/environ path that one test
// watches for.
constexpr std::uint32_t kLinuxPid = 4242;
constexpr const char* kHome = "/home/player";
// The exact bytes lc2e receives. The request prints a known word, and the peers that play lc2e
// reply with that word.
constexpr const char* kRequest = "outs \"DiagnosticTest\"\nrscr\n";
// This tool's own file; the system's Wine, whose server serves this tool's prefix.
constexpr const char* kOwnProgram = "/home/player/quenlark/quenlark-report.exe";
// An engine run by a loader in this folder is given the plain command wine in the advice, while
// one from another folder, such as /opt/wine-staging/bin, is given its full path.
constexpr const char* kSystemLoader = "/usr/lib/wine/wine64";
constexpr const char* kSystemServer = "/usr/lib/wine/wineserver64";
// What the advice says before its command.
const std::string kAdviceHead =
    "Open Quenlark in the game's prefix, and run each CAOS tool there the same way, with its "
    "own .exe in place of quenlark.exe: ";

// Wine 8 with its Z: drive, this tool in kOwnPrefix and nothing running yet.
void setUpWine(EmulatedSystem& system) {
    // The Wine version and the own prefix together make the model a Wine session. The tests of the
    // native build clear both after this call.
    system.setWineVersion("8.0");
    system.setOwnWinePrefix(kOwnPrefix);
    system.setHostViewReadable(true);
    system.addHostDirectory(kOwnPrefix, kOwnPrefixId);
    system.addHostDirectory(kGamePrefix, kGamePrefixId);
    // A table with its heading alone: nothing listens. Tests that need sockets write this path
    // again later, and the later contents replace these.
    system.addHostFile("/proc/net/tcp", kTcpHeading);
    system.setOwnProgramHostPath(kOwnProgram);
    system.addHostDirectory(kSystemServer, {2049, 300});
    // Self leads to the Wine server here and not to this tool's own file, whose path is set
    // separately above.
    system.addHostLink("/proc/self/exe", kSystemServer);
    // The game of the Linux engine installed in /opt/creatures.
    system.addHostFile("/opt/creatures/machine.cfg", "\"Game Name\" \"Docking Station\"\n");
}

// Adds any host process that holds no sockets, not just an engine: tests also use it for a shell
// and for an lc2e without a HOME. The host path /proc/PID/environ can be overwritten afterwards to
// give a raw environment.
void addWineEngine(EmulatedSystem& system, std::uint32_t pid, const std::string& argv0,
                   std::map<std::string, std::string> environment) {
    EmulatedSystem::HostProcessSetup setup;
    setup.pid = pid;
    setup.argv0 = argv0;
    setup.environment = std::move(environment);
    system.addHostProcess(setup);
}

// lc2e listening on `port` through the socket with inode 555, its port files in kHome.
void addLinuxEngine(EmulatedSystem& system, std::uint16_t port) {
    EmulatedSystem::HostProcessSetup setup;
    setup.pid = kLinuxPid;
    setup.argv0 = "/opt/creatures/lc2e";
    setup.environment = {{"HOME", kHome}};
    // Inode 3 stands in no socket table, so the scan has to go past it to find 555, the one that
    // listens.
    setup.sockets = {3, 555};
    system.addHostProcess(setup);
    char hex[8];
    // The kernel's table gives ports as four hexadecimal digits, so 20001 becomes 4E21. Four
    // digits and the closing zero fit the eight bytes.
    std::snprintf(hex, sizeof hex, "%04X", port);
    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", hex, 555));
}

// Wine as setUpWine leaves it, and lc2e listening on `port` through its own socket with
// `peer` there; its port files are the test's.
void setUpLc2eOn(EmulatedSystem& system, std::uint16_t port,
                 const EmulatedSystem::TcpPeer& peer = {Behaviour::Answer, "DiagnosticTest", 0}) {
    // Wine comes first because it writes the table with no sockets; called after addLinuxEngine,
    // it would wipe out lc2e's line.
    setUpWine(system);
    addLinuxEngine(system, port);
    system.listenOnTcp(port, peer);
}

// The lc2e of most cases: as setUpLc2eOn leaves it on 20001, with `portFile` as its
// ~/.creaturesengine/port.
void setUpLc2e(EmulatedSystem& system, const std::string& portFile = "20001\n",
               const EmulatedSystem::TcpPeer& peer = {Behaviour::Answer, "DiagnosticTest", 0}) {
    setUpLc2eOn(system, 20001, peer);
    system.addHostFile(std::string(kHome) + "/.creaturesengine/port", portFile);
}

// The runner is new, so its list of session engines is empty. That matters under Wine, where an
// engine already in that list would keep the scan from running.
std::vector<DiagnosticResult> scan(EmulatedSystem& system) {
    DiagnosticRunner runner(system);
    runner.checkHostEngines();
    return runner.results;
}

DiagnosticResult otherPrefix(const std::string& details, const std::string& recommendation) {
    return {"Engine in Another Wine Prefix", details, DiagnosticStatus::Warn,
            DiagnosticCategory::Process, recommendation};
}

// What a row says of an engine whose machine.cfg at `cfg` is not there.
std::string noGameAt(const std::string& cfg) {
    return " runs a game that cannot be told (" + cfg + " cannot be read)";
}
// The same for an engine in C:\DS of `prefix`.
std::string noGameInDs(const std::string& prefix) {
    // Wine keeps one entry per drive letter in the prefix's dosdevices folder, in lower case, so
    // C:\DS\machine.cfg is found at dosdevices/c:/DS/machine.cfg on the host.
    return noGameAt(prefix + "/dosdevices/c:/DS/machine.cfg");
}

// What the row of addLinuxEngine's lc2e ends with: the game of the machine.cfg beside it.
const std::string kLc2eGame = "; it runs Docking Station";

// A row of addLinuxEngine's lc2e, its game named after `details`.
DiagnosticResult linuxEngine(DiagnosticStatus status, const std::string& details,
                             const std::string& recommendation) {
    // The game is added to failing rows as well, since it comes from machine.cfg and does not
    // depend on whether the port answers.
    return {"Linux Engine (lc2e)", details + kLc2eGame, status, DiagnosticCategory::Process,
            recommendation};
}

// The advice of rows where no port was shown to be lc2e's own: a bad port file, a foreign socket,
// an unknown HOME. Once the port is known to be its own, the row carries adviceFor's text with
// that port, even if the exchange then fails.
const std::string& kFailAdvice = kLc2eAdviceWithoutPort;
// A missing port file has an advice of its own, apart from the one for a file that is there but
// holds no valid port.
const std::string kNoPortFileAdvice = lc2eAdviceWithoutPortFile("/home/player");

std::string adviceFor(const std::string& port) {
    // The text must be a number up to 65535: stoi throws on anything that does not begin with a
    // number, and the cast would silently wrap a larger one.
    return lc2eAdviceFor(static_cast<std::uint16_t>(std::stoi(port)));
}

// The one row of addLinuxEngine's lc2e when it answered on `port`.
std::vector<DiagnosticResult> answeredOn(const std::string& port) {
    return {linuxEngine(DiagnosticStatus::Warn, "lc2e (PID 4242) answered on port " + port,
                        adviceFor(port))};
}

// A command line as /proc/PID/cmdline holds it: each argument ends with a zero.
std::string commandLine(std::initializer_list<std::string> arguments) {
    std::string text;
    // The zero is added as a character. Added as a string literal it would be an empty C string,
    // and the arguments would run together.
    for (const std::string& argument : arguments) text += argument + '\0';
    return text;
}

// ---- Another Wine prefix ----

TEST(CheckHostEngines, AnEngineInAnotherPrefixGetsOneRowNamingBothPrefixes) {
    EmulatedSystem system;
    setUpWine(system);
    // WINEPREFIX has to win over HOME here: $HOME/.wine is this tool's own prefix, and taking it
    // would give no row at all.
    addWineEngine(system, kEnginePid, "C:\\Games\\Docking Station\\engine.exe",
                  {{"WINEPREFIX", kGamePrefix}, {"HOME", kHome}});
    // A process that is no engine, in the same list. It must leave no trace in the row.
    addWineEngine(system, 900, "/usr/bin/bash", {{"HOME", kHome}});
    system.addHostFile(
        std::string(kGamePrefix) + "/dosdevices/c:/Games/Docking Station/machine.cfg",
        "\"Game Name\" \"Docking Station\"\r\n");

    EXPECT_EQ(scan(system),
              std::vector<DiagnosticResult>{otherPrefix(
                  "engine.exe (PID 31337) in prefix /home/player/Games/docking-station runs "
                  "Docking Station; this tool runs in prefix /home/player/.wine",
                  kAdviceHead + "WINEPREFIX=/home/player/Games/docking-station wine "
                                "/home/player/quenlark/quenlark.exe")});
    // The scan of the host must leave no handle open, just as the check of the session's processes
    // must not.
    EXPECT_TRUE(system.nothingOpen());
}

// Each launcher's layout as its game's process shows it: the environment, the program
// that /proc/PID/exe leads to, and the prefix's path. The command is the launcher's own.
TEST(CheckHostEngines, TheAdviceRunsQuenlarkUnderTheGamesOwnWineOrLauncher) {
    const std::string steam = "/home/player/.local/share/Steam";
    const std::string proton = steam + "/steamapps/common/Proton 8.0";
    const std::string geProton = steam + "/compatibilitytools.d/GE-Proton9-4";
    const std::string lutrisWine =
        "/home/player/.local/share/lutris/runners/wine/wine-ge-8-26-x86_64/bin/wine";
    // The advice names quenlark.exe, although kOwnProgram is quenlark-report.exe: the command is
    // built from this tool's folder and not from its own file name.
    const std::string exe = "/home/player/quenlark/quenlark.exe";
    const std::string bottles = "/home/player/.local/share/bottles/bottles/";
    // A Flatpak keeps its data in a folder under ~/.var/app named after the application, so the
    // path alone tells this kind of Bottles from the native one.
    const std::string flatpakBottles =
        "/home/player/.var/app/com.usebottles.bottles/data/bottles/bottles/";
    const std::string sodaWine = "/home/player/.local/share/bottles/runners/soda-7.0-9/bin/wine";
    const std::string lutrisUmu = "/home/player/.local/share/lutris/runtime/umu/umu-run";
    // Stands before the usual advice in each Steam case, whichever of the three ways gave the
    // app's number.
    const std::string nativeProtontricks =
        "Use the native protontricks: its Flatpak runs in a sandbox of its own and cannot reach "
        "a running game. ";
    // One launcher's layout and the advice it must give. The loop adds WINEPREFIX and HOME to the
    // environment, so that the cases name only what is special to them.
    struct Case {
        std::string what;
        std::string prefix;
        std::map<std::string, std::string> environment;
        // Some cases leave this empty so that the Wine must be told by the environment alone;
        // others set it and leave WINELOADER out.
        std::string runs;  // where /proc/PID/exe leads; empty: nowhere readable
        // The kind of launcher recorded in the runner's otherPrefixEngines; it does not appear in
        // the advice.
        std::string launcher;
        // The command without the sentence before it. It must end with the path of quenlark.exe,
        // because the expected report command is made by cutting its last four characters.
        std::string command;
        // The launcher's files and processes: host paths and their contents.
        std::vector<std::pair<std::string, std::string>> files = {};
        std::string before = {};  // what the advice says before its usual words
    };
    // The cases fix which sign wins. In one Steam case the folder says 2 and STEAM_COMPAT_APP_ID
    // says 1818750, and the variable is taken. The umu case with both app numbers set to 0 is not
    // Steam. A preloader is turned into its loader, so wine64-preloader gives wine64. Sync options
    // are repeated only where the client must share them: WINEESYNC=1 goes into a plain Wine
    // command, while under Steam only the PROTON_ variables do, and a WINEFSYNC of 0 is left out.
    const Case cases[] = {
        {"the system's Wine, by WINELOADER",
         "/home/player/Games/ds",
         {{"WINELOADER", kSystemLoader}},
         "",
         "wine",
         "WINEPREFIX=/home/player/Games/ds wine " + exe},
        {"the system's Wine, by its preloader",
         "/home/player/Games/ds",
         {},
         "/usr/lib/wine/wine64-preloader",
         "wine",
         "WINEPREFIX=/home/player/Games/ds wine " + exe},
        {"a Wine build of its own",
         "/home/player/Games/ds",
         {},
         "/opt/wine-staging/bin/wine64-preloader",
         "wine-build",
         "WINEPREFIX=/home/player/Games/ds /opt/wine-staging/bin/wine64 " + exe},
        {"Lutris with its runner's Wine",
         "/home/player/Games/docking-station",
         {{"WINELOADER", lutrisWine}},
         lutrisWine + "64-preloader",
         "lutris",
         "WINEPREFIX=/home/player/Games/docking-station " + lutrisWine + " " + exe},
        {"Lutris with esync and fsync, which the client must share",
         "/home/player/Games/docking-station",
         {{"WINELOADER", lutrisWine}, {"WINEESYNC", "1"}, {"WINEFSYNC", "1"}},
         "",
         "lutris",
         "WINEPREFIX=/home/player/Games/docking-station WINEESYNC=1 WINEFSYNC=1 " + lutrisWine +
             " " + exe},
        {"the system's Wine with esync only",
         "/home/player/Games/ds",
         {{"WINEESYNC", "1"}, {"PROTON_NO_ESYNC", "1"}},
         "",
         "wine",
         "WINEPREFIX=/home/player/Games/ds WINEESYNC=1 wine " + exe},
        {"Steam, by SteamAppId",
         steam + "/steamapps/compatdata/1818750/pfx",
         {{"SteamAppId", "1818750"}, {"STEAM_COMPAT_APP_ID", "1818750"}},
         proton + "/files/bin/wine64-preloader",
         "steam",
         "protontricks-launch --no-bwrap --appid 1818750 " + exe,
         {},
         nativeProtontricks},
        {"Steam, by STEAM_COMPAT_APP_ID",
         "/mnt/games/SteamLibrary/steamapps/compatdata/2/pfx",
         {{"STEAM_COMPAT_APP_ID", "1818750"}},
         "",
         "steam",
         "protontricks-launch --no-bwrap --appid 1818750 " + exe,
         {},
         nativeProtontricks},
        {"Steam, by the prefix's path",
         steam + "/steamapps/compatdata/1818750/pfx/",
         {},
         proton + "/files/bin/wine64-preloader",
         "steam",
         "protontricks-launch --no-bwrap --appid 1818750 " + exe,
         {},
         nativeProtontricks},
        {"Steam with Proton's sync options, and Proton's own WINEESYNC left to Proton",
         steam + "/steamapps/compatdata/1818750/pfx",
         {{"SteamAppId", "1818750"},
          {"WINEESYNC", "1"},
          {"PROTON_NO_ESYNC", "1"},
          {"PROTON_NO_FSYNC", "1"},
          {"PROTON_USE_NTSYNC", "1"}},
         "",
         "steam",
         "PROTON_NO_ESYNC=1 PROTON_NO_FSYNC=1 PROTON_USE_NTSYNC=1 protontricks-launch --no-bwrap "
         "--appid 1818750 " +
             exe,
         {},
         nativeProtontricks},
        {"Bottles, the bottle named by its bottle.yml",
         bottles + "Creatures-Docking-Station",
         {{"WINELOADER", sodaWine}, {"WINEESYNC", "1"}},
         "",
         "bottles",
         "bottles-cli run --bottle='Creatures Docking Station' -e " + exe,
         {{bottles + "Creatures-Docking-Station/bottle.yml",
           "Arch: win64\nCustom_Path: false\nName: Creatures Docking Station\nPath: "
           "Creatures-Docking-Station\nRunner: soda-7.0-9\n"}}},
        {"Bottles, a name that looks like an option",
         bottles + "help",
         {},
         "",
         "bottles",
         "bottles-cli run --bottle=--help -e " + exe,
         {{bottles + "help/bottle.yml", "Name: --help\n"}}},
        {"Bottles without its bottle.yml: the bottle's runner in its prefix",
         bottles + "Creatures",
         {{"WINELOADER", sodaWine}, {"WINEESYNC", "1"}},
         "",
         "wine-build",
         "WINEPREFIX=" + bottles + "Creatures WINEESYNC=1 " + sodaWine + " " + exe,
         {},
         "The bottle's name cannot be read (" + bottles +
             "Creatures/bottle.yml cannot be read), so this runs the bottle's own Wine in its "
             "prefix. "},
        {"Bottles as a Flatpak, which does not reach this program's folder",
         flatpakBottles + "Docking Station",
         {},
         "",
         "bottles-flatpak",
         "flatpak run --command=bottles-cli com.usebottles.bottles run --bottle='Docking Station' "
         "-e " +
             exe,
         {{flatpakBottles + "Docking Station/bottle.yml", "Name: Docking Station\n"},
          {"/var/lib/flatpak/app/com.usebottles.bottles/current/active/metadata",
           "[Application]\nname=com.usebottles.bottles\n\n[Context]\nshared=network;ipc;\n"
           "filesystems=xdg-data/umu:create;~/Games/umu:create;\n"}},
         "The Flatpak of Bottles reaches only its own folders and those granted to it: first run "
         "flatpak override --user --filesystem=/home/player/quenlark com.usebottles.bottles and "
         "restart the game, or copy Quenlark into the bottle's drive_c (" +
             flatpakBottles + "Docking Station/drive_c) and run it from there. "},
        {"Bottles as a Flatpak, granted this program's folder by an override",
         flatpakBottles + "Docking Station",
         {},
         "",
         "bottles-flatpak",
         "flatpak run --command=bottles-cli com.usebottles.bottles run --bottle='Docking Station' "
         "-e " +
             exe,
         {{flatpakBottles + "Docking Station/bottle.yml", "Name: Docking Station\n"},
          {"/home/player/.local/share/flatpak/overrides/com.usebottles.bottles",
           "[Context]\nfilesystems=/home/player/quenlark;\n"}}},
        {"umu with GE-Proton",
         "/home/player/Games/umu/umu-default",
         {{"UMU_ID", "umu-default"},
          {"PROTONPATH", geProton},
          {"SteamAppId", "0"},
          {"STEAM_COMPAT_APP_ID", "0"}},
         geProton + "/files/bin/wine64-preloader",
         "umu",
         "WINEPREFIX=/home/player/Games/umu/umu-default PROTONPATH=" + geProton +
             " PROTON_VERB=runinprefix umu-run " + exe},
        {"umu, its Proton told by its Wine",
         "/home/player/Games/umu/umu-default",
         {{"UMU_ID", "umu-default"}},
         geProton + "/files/bin/wine64-preloader",
         "umu",
         "WINEPREFIX=/home/player/Games/umu/umu-default PROTONPATH=" + geProton +
             " PROTON_VERB=runinprefix umu-run " + exe},
        {"umu started by an umu-run three processes up, which wins over Lutris' own, with "
         "Proton's sync options",
         "/home/player/Games/docking-station",
         {{"UMU_ID", "umu-default"},
          {"PROTONPATH", geProton},
          {"PROTON_NO_FSYNC", "1"},
          {"WINEFSYNC", "0"}},
         "",
         "umu",
         "WINEPREFIX=/home/player/Games/docking-station PROTONPATH=" + geProton +
             " PROTON_VERB=runinprefix PROTON_NO_FSYNC=1 '/home/player/my tools/umu-run' " + exe,
         {{"/proc/31337/status", "Name:\tengine.exe\nPPid:\t700\n"},
          {"/proc/700/cmdline", commandLine({geProton + "/files/bin/wine64", "C:\\steam.exe"})},
          {"/proc/700/status", "Name:\twine64\nPPid:\t600\n"},
          {"/proc/600/cmdline", commandLine({"python3", geProton + "/proton", "runinprefix"})},
          {"/proc/600/status", "Name:\tpython3\nPPid:\t500\n"},
          {"/proc/500/cmdline",
           commandLine({"/usr/bin/python3", "/home/player/my tools/umu-run", exe})},
          {"/proc/500/status", "Name:\tumu-run\nPPid:\t1\n"},
          {lutrisUmu, ""}}},
        {"umu whose ancestors cannot be read, and Lutris' umu-run under its HOME",
         "/home/player/Games/docking-station",
         {{"UMU_ID", "umu-default"}, {"PROTONPATH", geProton}},
         "",
         "umu",
         "WINEPREFIX=/home/player/Games/docking-station PROTONPATH=" + geProton +
             " PROTON_VERB=runinprefix " + lutrisUmu + " " + exe,
         {{"/proc/31337/status", "Name:\tengine.exe\nPPid:\t700\n"}, {lutrisUmu, ""}}},
    };
    // Each case gets a system of its own, since files such as a Flatpak override would change the
    // advice of the cases after it.
    for (const Case& c : cases) {
        EmulatedSystem system;
        setUpWine(system);
        std::map<std::string, std::string> environment = c.environment;
        // Set after the copy, so the prefix in the environment and the one expected in the record
        // come from the same field.
        environment["WINEPREFIX"] = c.prefix;
        environment["HOME"] = kHome;
        addWineEngine(system, kEnginePid, "C:\\Games\\Docking Station\\engine.exe", environment);
        for (const auto& [path, contents] : c.files) {
            system.addHostFile(path, contents);
            // An executable is a file with an identity, as stat finds it.
            if (path.ends_with("/umu-run")) system.addHostDirectory(path, {2049, 900});
        }
        if (!c.runs.empty()) {
            // The file begins with the four bytes that open every ELF program. The literal is
            // split because E is a hexadecimal digit and would otherwise be read as part of the
            // \x7f escape.
            system.addHostFile(c.runs,
                               "\x7f"
                               "ELF");
            // The link makes the program known by where it leads. Without it, as when the field is
            // empty, only the environment and the prefix's path are left to tell the Wine.
            system.addHostLink("/proc/31337/exe", c.runs);
        }
        DiagnosticRunner runner(system);
        runner.checkHostEngines();

        // Stops the test when there is no row, since the next line reads the first one.
        ASSERT_EQ(runner.results.size(), 1u) << c.what;
        EXPECT_EQ(runner.results[0].recommendation, c.before + kAdviceHead + c.command) << c.what;
        // The report goes into a file beside the programs; bottles-cli takes the program's
        // arguments after "--" only.
        const bool viaBottlesCli =
            c.launcher == std::string("bottles") || c.launcher == std::string("bottles-flatpak");
        // The four characters of .exe are cut from both the command and the path. A command ending
        // in quenlark.exe so becomes one ending in quenlark-report.exe --output
        // /home/player/quenlark/quenlark-report.txt.
        const std::string report = c.command.substr(0, c.command.size() - 4) + "-report.exe" +
                                   (viaBottlesCli ? " -- " : " ") + "--output " +
                                   exe.substr(0, exe.size() - 4) + "-report.txt";
        // The runner keeps this record beside the row; it holds the prefix as the environment
        // spells it, with the trailing slash that one Steam case has.
        EXPECT_EQ(runner.otherPrefixEngines,
                  (std::vector<OtherPrefixEngine>{
                      {"engine.exe", kEnginePid, c.prefix, c.launcher, c.command, report}}))
            << c.what;
    }
}

// Of three programs one is an engine: a suffix after .exe or letters before the name do not match,
// by the same rule as for the session's own processes.
TEST(CheckHostEngines, EngineNamesMatchAsInTheSessionAndUnixPathsCount) {
    EmulatedSystem system;
    setUpWine(system);
    // The program is given by a host path, so its machine.cfg is looked for right beside it and
    // not through the prefix's dosdevices folder.
    addWineEngine(system, 10, "/games/ds/DockingStation.exe", {{"WINEPREFIX", kGamePrefix}});
    addWineEngine(system, 11, "/games/ds/engine.exe.bak", {{"WINEPREFIX", kGamePrefix}});
    addWineEngine(system, 12, "/games/ds/myengine.exe", {{"WINEPREFIX", kGamePrefix}});

    const std::vector<DiagnosticResult> rows = scan(system);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].details,
              "DockingStation.exe (PID 10) in prefix "
              "/home/player/Games/docking-station" +
                  noGameAt("/games/ds/machine.cfg") +
                  "; this tool runs in prefix /home/player/.wine");
}

TEST(CheckHostEngines, TheSameDirectoryIsTheSamePrefixHoweverItIsSpelled) {
    EmulatedSystem system;
    setUpWine(system);
    // Another path with the identity of this tool's prefix, as a symbolic link would have.
    // Comparing the strings would wrongly report PID 10 as being elsewhere.
    system.addHostDirectory("/home/player/wine-link", kOwnPrefixId);
    addWineEngine(system, 10, "C:\\DS\\engine.exe", {{"WINEPREFIX", "/home/player/wine-link"}});
    addWineEngine(system, 11, "C:\\DS\\engine.exe", {{"WINEPREFIX", kOwnPrefix}});
    // No WINEPREFIX: Wine's default, $HOME/.wine, which is this tool's.
    addWineEngine(system, 12, "C:\\DS\\engine.exe", {{"HOME", kHome}});

    // Three engines and no row: they are spelled by a link, by the same path and by Wine's
    // default, and all three lead to this tool's own prefix.
    EXPECT_EQ(scan(system), std::vector<DiagnosticResult>{});
}

// The counterpart of the test above: paths that differ only in case must stay apart, because their
// identities differ.
TEST(CheckHostEngines, SimilarStringsAreNotTheSamePrefix) {
    EmulatedSystem system;
    setUpWine(system);
    // The same letters in another case: on the host, another directory.
    system.addHostDirectory("/home/player/.Wine", kGamePrefixId);
    addWineEngine(system, 10, "C:\\DS\\engine.exe", {{"WINEPREFIX", "/home/player/.Wine"}});

    const std::vector<DiagnosticResult> rows = scan(system);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].details, "engine.exe (PID 10) in prefix /home/player/.Wine" +
                                   noGameInDs("/home/player/.Wine") +
                                   "; this tool runs in prefix /home/player/.wine");
}

TEST(CheckHostEngines, EachPrefixGetsARowOfItsOwnAndTheDefaultPrefixIsHomeDotWine) {
    EmulatedSystem system;
    setUpWine(system);
    addWineEngine(system, 10, "C:\\DS\\engine.exe", {{"WINEPREFIX", kGamePrefix}});
    // No directory with an identity is registered for /home/other/.wine. A prefix that cannot be
    // compared still counts as another one and is named.
    addWineEngine(system, 20, "C:\\C3\\creatures3.exe", {{"HOME", "/home/other"}});
    // The same prefix as PID 10, but listed after an engine of another one. It must join the first
    // row and not open a third.
    addWineEngine(system, 30, "C:\\DS\\engine.exe", {{"WINEPREFIX", kGamePrefix}});

    const std::string tool = " /home/player/quenlark/quenlark.exe";
    // Rows stand in the order in which their prefixes were first met: PIDs 10 and 30 share the
    // first, and PID 20 has the second. The advice is given once per prefix.
    EXPECT_EQ(scan(system),
              (std::vector<DiagnosticResult>{
                  otherPrefix(
                      "engine.exe (PID 10) in prefix /home/player/Games/docking-station" +
                          noGameInDs(kGamePrefix) +
                          ", engine.exe (PID 30) in prefix /home/player/Games/docking-station" +
                          noGameInDs(kGamePrefix) + "; this tool runs in prefix /home/player/.wine",
                      kAdviceHead + "WINEPREFIX=/home/player/Games/docking-station wine" + tool),
                  otherPrefix("creatures3.exe (PID 20) in prefix /home/other/.wine" +
                                  noGameAt("/home/other/.wine/dosdevices/c:/C3/machine.cfg") +
                                  "; this tool runs in prefix /home/player/.wine",
                              kAdviceHead + "WINEPREFIX=/home/other/.wine wine" + tool)}));
}

TEST(CheckHostEngines, APrefixThatAShellWouldSplitIsQuotedInTheAdvice) {
    EmulatedSystem system;
    setUpWine(system);
    // The path holds a blank, a quote, a semicolon and a tilde. Unquoted, a user who pastes the
    // advice would run the part after the semicolon as a command.
    addWineEngine(system, 10, "C:\\DS\\engine.exe",
                  {{"WINEPREFIX", "/home/player/Bottles/Docking Station's; rm -rf ~"}});

    const std::vector<DiagnosticResult> rows = scan(system);
    ASSERT_EQ(rows.size(), 1u);
    // The whole value stands in single quotes. A quote inside it closes them, adds an escaped
    // quote and opens them again, which is the sequence '\'' after Station.
    EXPECT_EQ(rows[0].recommendation,
              kAdviceHead +
                  "WINEPREFIX='/home/player/Bottles/Docking Station'\\''s; rm -rf ~' wine "
                  "/home/player/quenlark/quenlark.exe");
}

TEST(CheckHostEngines, ProcessesThatCannotBeReadAreSkipped) {
    EmulatedSystem system;
    setUpWine(system);
    // Its environment names a prefix that would give a row, but reading it fails, so there is
    // nothing sure to say and the engine is passed over.
    EmulatedSystem::HostProcessSetup hidden;
    hidden.pid = 10;
    hidden.argv0 = "C:\\DS\\engine.exe";
    hidden.environment = {{"WINEPREFIX", kGamePrefix}};
    hidden.environmentReadable = false;
    system.addHostProcess(hidden);
    // Neither WINEPREFIX nor HOME: no prefix to name.
    addWineEngine(system, 11, "C:\\DS\\engine.exe", {});

    // Neither engine falls back to a default prefix: without a HOME there is no folder in which to
    // look for .wine.
    EXPECT_EQ(scan(system), std::vector<DiagnosticResult>{});
}

// A process caught inside execve (as a process list made just after posix_spawn finds it)
// has an empty command line and an empty environment until the kernel sets them. It is
// left out of the host's list, and an engine whose environment reads empty is left out as
// ended: never named in Wine's default prefix, $HOME/.wine, since no HOME tells where that
// is. Under Wine this tool runs in another prefix here, so $HOME/.wine would be a row.
TEST(CheckHostEngines, AnEngineWhoseCommandLineOrEnvironmentReadsEmptyGetsNoRow) {
    struct Case {
        const char* what;
        std::string argv0;
        std::map<std::string, std::string> environment;
        // True only where both the command line and the environment have been set; one of them
        // alone is not enough.
        bool row;
    };
    const Case cases[] = {
        {"both set", "C:\\DS\\engine.exe", {{"HOME", kHome}}, true},
        {"an empty environment", "C:\\DS\\engine.exe", {}, false},
        {"an empty command line", "", {{"HOME", kHome}}, false},
        {"both empty", "", {}, false},
    };
    // The cases run in both builds, because the native one has no prefix to compare with and so
    // takes another way to the same decision.
    for (const bool native : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (native ? ", native" : ", under Wine");
            EmulatedSystem system;
            setUpWine(system);
            if (native) {
                // Without a version and a prefix the model acts as the native build, while its
                // host view stays readable.
                system.setWineVersion(std::nullopt);
                system.setOwnWinePrefix(std::nullopt);
            } else {
                // Moves this tool away from $HOME/.wine. Otherwise an engine wrongly placed in the
                // default prefix would look like one in this tool's own, and the missing row would
                // prove nothing.
                system.setOwnWinePrefix(kGamePrefix);
            }
            addWineEngine(system, 10, c.argv0, c.environment);

            // The host's list is read directly first, to tell apart the two places where an engine
            // can drop out: an empty command line drops it here, an empty environment later.
            const std::optional<std::vector<HostProcess>> listed = hostProcesses(system);
            ASSERT_TRUE(listed.has_value()) << what;
            // An empty environment does not matter at this step, so the second case is still
            // listed although it ends without a row.
            const std::vector<HostProcess> expected = c.argv0.empty()
                                                          ? std::vector<HostProcess>{}
                                                          : std::vector<HostProcess>{{10, c.argv0}};
            EXPECT_EQ(*listed, expected) << what;
            const std::vector<DiagnosticResult> rows = scan(system);
            if (!c.row) {
                EXPECT_EQ(rows, std::vector<DiagnosticResult>{}) << what;
                // Goes on to the next case, as the checks below need a row.
                continue;
            }
            ASSERT_EQ(rows.size(), 1u) << what;
            EXPECT_EQ(rows[0].details,
                      "engine.exe (PID 10) in prefix /home/player/.wine" +
                          noGameInDs("/home/player/.wine") + "; this tool " +
                          (native ? "runs outside Wine"
                                  : "runs in prefix /home/player/Games/docking-station"))
                << what;
        }
    }
}

// An environment is read up to the kernel's limit on one, 6 MiB: HOME first, then over a
// mebibyte of other variables, then WINEPREFIX is read whole. Past the limit (only a
// process that rewrote its own environment gets there), the prefix is unknown: never
// $HOME/.wine on a guess.
TEST(CheckHostEngines, AnEnvironmentIsReadToTheKernelsLimitAndPastItThePrefixIsUnknown) {
    // 1100 KiB is more than one mebibyte, so a reader that stopped at 1 MiB would miss what
    // follows, yet it is far below the limit of 6 MiB.
    const std::string padding = "PADDING=" + std::string(1100 * 1024, 'x') + '\0';
    // The value alone fills the whole limit, so whatever comes after this variable lies beyond
    // what is read.
    const std::string past = "PADDING=" + std::string(6 * 1024 * 1024, 'x') + '\0';
    const std::string home = std::string("HOME=") + kHome + '\0';
    const std::string prefix = std::string("WINEPREFIX=") + kGamePrefix + '\0';
    // The row is still given, since the engine is surely there, but it says that the prefix is
    // unknown instead of naming one.
    const std::string unknown =
        "engine.exe (PID 10) in a prefix that cannot be told: its environment is longer than "
        "can be read; this tool runs in prefix /home/player/.wine";
    struct Case {
        const char* what;
        std::string environment;
        std::string details;  // empty: no row
    };
    // In the cut case HOME takes 18 bytes and the filler 6 MiB less 20, which leaves 2 bytes
    // before the limit, so the text of WINEPREFIX is cut after WI. A WINEPREFIX that stands whole
    // before the limit is used even though the rest is too long.
    const Case cases[] = {
        {"WINEPREFIX after a mebibyte", home + padding + prefix,
         "engine.exe (PID 10) in prefix /home/player/Games/docking-station" +
             noGameInDs(kGamePrefix) + "; this tool runs in prefix /home/player/.wine"},
        {"WINEPREFIX past the limit", home + past + prefix, unknown},
        {"HOME and WINEPREFIX past the limit", past + home + prefix, unknown},
        {"WINEPREFIX cut by the limit", home + std::string(6 * 1024 * 1024 - 20, 'x') + prefix,
         unknown},
        {"WINEPREFIX before the limit", prefix + past,
         "engine.exe (PID 10) in prefix /home/player/Games/docking-station" +
             noGameInDs(kGamePrefix) + "; this tool runs in prefix /home/player/.wine"},
        // The whole environment, without WINEPREFIX: Wine's default, which is this tool's.
        {"no WINEPREFIX", home + padding, ""},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        setUpWine(system);
        // The environment given here is empty because the file written next takes its place. That
        // way the exact bytes and their order are the test's own.
        addWineEngine(system, 10, "C:\\DS\\engine.exe", {});
        system.addHostFile("/proc/10/environ", c.environment);

        const std::vector<DiagnosticResult> rows = scan(system);
        // No row means the engine was found to be in this tool's own prefix, not that it could not
        // be read.
        if (c.details.empty()) {
            EXPECT_EQ(rows, std::vector<DiagnosticResult>{}) << c.what;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0].details, c.details) << c.what;
        // With no prefix to put into a command, the advice ends in a reason instead of a command
        // line.
        if (c.details == unknown) {
            EXPECT_EQ(rows[0].recommendation,
                      "Open Quenlark in the game's prefix, and run each CAOS tool there the same "
                      "way; the engine's environment is too long to tell which prefix that is")
                << c.what;
        }
    }
}

TEST(CheckHostEngines, Lc2eWhoseHomeIsPastTheReadLimitHasAnUnknownPort) {
    EmulatedSystem system;
    setUpLc2e(system);
    // HOME stands after 6 MiB of padding. The port file and a willing peer are both in place, so
    // only the unread HOME keeps the port unknown.
    system.addHostFile(
        std::string("/proc/") + std::to_string(kLinuxPid) + "/environ",
        "PADDING=" + std::string(6 * 1024 * 1024, 'x') + '\0' + "HOME=" + kHome + '\0');

    EXPECT_EQ(scan(system),
              std::vector<DiagnosticResult>{linuxEngine(
                  DiagnosticStatus::Fail,
                  "lc2e (PID 4242): its environment is longer than can be read, so its port is "
                  "unknown",
                  kFailAdvice)});
    // The port must not be guessed from the socket table, where lc2e's listening socket can be
    // seen.
    EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
}

TEST(CheckHostEngines, NothingIsAddedWithoutTheHostsProcessList) {
    EmulatedSystem system;
    setUpLc2e(system);
    addWineEngine(system, 10, "C:\\DS\\engine.exe", {{"WINEPREFIX", kGamePrefix}});
    // Switched off last, after both kinds of engine are in place, so that the empty result comes
    // from the missing view and not from an empty host.
    system.setHostViewReadable(false);  // no Z: drive, or no /proc

    EXPECT_EQ(scan(system), std::vector<DiagnosticResult>{});
    // Without the process list there is no owner to check a port against, so nothing may be sent,
    // even though the peer would answer.
    EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
}

TEST(CheckHostEngines, WithoutItsOwnPrefixThisToolNamesNoOtherButStillFindsLc2e) {
    EmulatedSystem system;
    setUpLc2e(system);
    // The path has no directory behind it and so no identity. Calling every other prefix foreign
    // would then risk naming this tool's own, so no such row is made.
    system.setOwnWinePrefix("/gone/prefix");  // not reachable: nothing to compare with
    addWineEngine(system, 10, "C:\\DS\\engine.exe", {{"WINEPREFIX", kGamePrefix}});

    const std::vector<DiagnosticResult> rows = scan(system);
    ASSERT_EQ(rows.size(), 1u);
    // The single row is lc2e's: finding it does not depend on this tool's prefix.
    EXPECT_EQ(rows[0].testName, "Linux Engine (lc2e)");
}

// Wine reaches no host name that is not UTF-8: /x/caf\xE9 and /x/caf\xE8 would both read
// as /x/caf\uFFFD. Such a prefix of this tool's own is told by its bytes, so an engine in
// the other one is named, and one in the same is not.
TEST(CheckHostEngines, AnOwnPrefixThatIsNoUtf8IsToldByItsBytes) {
    const std::string own = "/home/player/caf\xE9";
    const std::string other = "/home/player/caf\xE8";
    // The last spelling adds a slash to this tool's own prefix. It has no directory entry of its
    // own and must still be known as the same prefix.
    for (const std::string& engine : {other, own, own + "/"}) {
        EmulatedSystem system;
        setUpWine(system);
        system.setOwnWinePrefix(own);
        // The two directories have different identities, but through Wine neither can be asked for
        // by name, so the comparison has to rest on the bytes of the paths.
        system.addHostDirectory(own, {2049, 400});
        system.addHostDirectory(other, {2049, 401});
        addWineEngine(system, kEnginePid, "C:\\DS\\engine.exe", {{"WINEPREFIX", engine}});

        const std::vector<DiagnosticResult> rows = scan(system);
        if (engine != other) {
            EXPECT_EQ(rows, std::vector<DiagnosticResult>{}) << engine;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].testName, "Engine in Another Wine Prefix");
        // Wine reaches neither prefix's files, so the engine's game cannot be told.
        EXPECT_EQ(rows[0].details, "engine.exe (PID 31337) in prefix " + other +
                                       " runs a game that cannot be told (" + other +
                                       "/dosdevices/c:/DS/machine.cfg cannot be read); this "
                                       "tool runs in prefix " +
                                       own);
    }
}

TEST(CheckHostEngines, RealWindowsLooksNowhere) {
    EmulatedSystem system;
    setUpWine(system);
    addWineEngine(system, 10, "C:\\DS\\engine.exe", {{"WINEPREFIX", kGamePrefix}});
    // With neither a Wine version nor a host view the scan must end at once. The engine and the
    // own prefix are left in place to show that they are not consulted.
    system.setWineVersion(std::nullopt);
    system.setHostViewReadable(false);

    EXPECT_EQ(scan(system), std::vector<DiagnosticResult>{});
}

TEST(CheckHostEngines, AnEngineInThisSessionMeansNoScan) {
    EmulatedSystem system;
    setUpWine(system);
    addWineEngine(system, 10, "C:\\DS\\engine.exe", {{"WINEPREFIX", kGamePrefix}});
    DiagnosticRunner runner(system);
    // An engine of this session, as checkEngineProcesses would have listed it. Under Wine one
    // entry is enough to skip the search on the host.
    runner.processes.push_back({"engine.exe", 1000, "C:\\DS\\engine.exe"});

    runner.checkHostEngines();

    // The engine in the other prefix is really there, so an empty result shows that the scan did
    // not run.
    EXPECT_EQ(runner.results, std::vector<DiagnosticResult>{});
}

// The native build: no session, no prefix of its own, and the scan runs although the
// snapshot found engines. An engine that Engine Process Detection lists (the host's
// processes are the native session's) is not named again; one it does not list is.
TEST(CheckHostEngines, TheNativeBuildAlwaysLooksAndNamesNoEngineTwice) {
    EmulatedSystem system;
    setUpWine(system);
    system.setWineVersion(std::nullopt);
    system.setOwnWinePrefix(std::nullopt);
    addWineEngine(system, kEnginePid, "C:\\Games\\Docking Station\\engine.exe",
                  {{"WINEPREFIX", kGamePrefix}});
    addWineEngine(system, 900, "C:\\Games\\C3\\creatures3.exe", {{"WINEPREFIX", kGamePrefix}});
    DiagnosticRunner runner(system);
    // The listed path is the Wine loader's, as the host sees the process, and not the engine's
    // own. The entry must still be known as the engine on the host with the same PID.
    runner.processes.push_back({"engine.exe", kEnginePid, "/usr/lib/wine/wine64"});

    runner.checkHostEngines();

    // Outside Wine the row has no prefix of this tool to name, and the command gives quenlark.exe
    // without a folder, although setUpWine has set this tool's own path.
    EXPECT_EQ(
        runner.results,
        std::vector<DiagnosticResult>{otherPrefix(
            "creatures3.exe (PID 900) in prefix /home/player/Games/docking-station" +
                noGameAt("/home/player/Games/docking-station/dosdevices/c:/Games/C3/machine.cfg") +
                "; this tool runs outside Wine",
            kAdviceHead + "WINEPREFIX=/home/player/Games/docking-station wine quenlark.exe")});
}

// ---- The Linux engine ----

TEST(CheckHostEngines, Lc2eThatAnswersOnItsOwnPortWarns) {
    EmulatedSystem system;
    // The peer waits 50 ms before it replies, so that the clock below can show that the answer was
    // really waited for.
    setUpLc2e(system, "20001\n", {Behaviour::Answer, "DiagnosticTest", 50});

    EXPECT_EQ(scan(system), answeredOn("20001"));
    // Comparing the whole list proves that there was exactly one request, with exactly these
    // bytes.
    EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{kRequest});
    // The model's clock moves with the waiting: it stands at the peer's delay and not at the
    // time-out.
    EXPECT_EQ(system.clockMs(), 50u);
}

TEST(CheckHostEngines, BadPortFilesGiveAClearRowAndSendNothing) {
    struct Case {
        std::string contents;
    };
    // 0 and 65536 lie just outside the range of ports, and the long run of nines would overflow an
    // integer. The last case starts with a good port, but its 105 bytes are more than a port file
    // may hold, although a few blanks are accepted.
    const Case cases[] = {
        {""},
        {"\n"},
        {"port"},
        {"20001x"},
        {"-20001"},
        {"0"},
        {"65536"},
        {"99999999999999999999"},
        {"2 0001"},
        {std::string(1024 * 1024, '1')},
        {"20001" + std::string(100, ' ')},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        // lc2e listens on 20001 and would answer, so only the contents of the file stand between
        // it and a request.
        setUpLc2e(system, c.contents);

        EXPECT_EQ(scan(system),
                  std::vector<DiagnosticResult>{linuxEngine(
                      DiagnosticStatus::Fail,
                      "lc2e (PID 4242): /home/player/.creaturesengine/port holds no valid port",
                      kFailAdvice)})
            << c.contents.substr(0, 40);
        // A file such as 20001x must not be taken as 20001: no request may go out on a port that
        // was read in part.
        EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
    }
}

TEST(CheckHostEngines, APortWithBlanksAroundItIsRead) {
    // The forms that an editor or a shell leaves behind: no line end, a Windows line end with
    // blanks, a tab and an empty last line.
    for (const std::string contents : {"20001", " 20001 \r\n", "\t20001\n\n"}) {
        EmulatedSystem system;
        setUpLc2e(system, contents);

        EXPECT_EQ(scan(system), answeredOn("20001")) << contents;
    }
}

TEST(CheckHostEngines, APortThatIsNotTheEnginesOwnGetsNoCaos) {
    EmulatedSystem system;
    setUpWine(system);
    addLinuxEngine(system, 20001);
    // The port file names 22, where another program listens with a socket lc2e does not hold.
    system.addHostFile(std::string(kHome) + "/.creaturesengine/port", "22\n");
    // Hexadecimal 0016 is port 22, held through inode 777, which is not among lc2e's descriptors.
    // Its own socket, inode 555 on 4E21, is port 20001.
    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("00000000", "0016", 777) +
                                            tcpLine("0100007F", "4E21", 555));
    // The other program would accept and answer. The request list of this port is what proves that
    // it was left alone.
    system.listenOnTcp(22, {Behaviour::Answer, "SSH-2.0", 0});

    EXPECT_EQ(
        scan(system),
        std::vector<DiagnosticResult>{linuxEngine(
            DiagnosticStatus::Fail,
            "lc2e (PID 4242): port 22 is not one of its own sockets; no CAOS sent", kFailAdvice)});
    // Ownership is checked before connecting. Sending first and judging the reply would already
    // have put CAOS into a foreign program.
    EXPECT_EQ(system.tcpRequests(22), std::vector<std::string>{});
}

TEST(CheckHostEngines, OwnershipThatCannotBeReadIsNotOwnership) {
    EmulatedSystem system;
    setUpWine(system);
    EmulatedSystem::HostProcessSetup setup;
    setup.pid = kLinuxPid;
    // A bare name without a folder, so the command line does not tell where machine.cfg lies
    // either.
    setup.argv0 = "lc2e";
    setup.environment = {{"HOME", kHome}};
    setup.sockets = {555};
    // The table does show inode 555 on the right port, but its owner cannot be confirmed. Doubt
    // counts against sending.
    setup.socketsReadable = false;
    system.addHostProcess(setup);
    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 555));
    system.addHostFile(std::string(kHome) + "/.creaturesengine/port", "20001");
    system.listenOnTcp(20001, {Behaviour::Answer, "DiagnosticTest", 0});

    const std::vector<DiagnosticResult> rows = scan(system);
    ASSERT_EQ(rows.size(), 1u);
    // Nor can its program be told: started by a bare name, and /proc/PID/exe unreadable.
    EXPECT_EQ(rows[0].details,
              "lc2e (PID 4242): port 20001 is not one of its own sockets; no CAOS sent; it runs a "
              "game that cannot be told (the path of its program cannot be read)");
    EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
}

// Two engines of two games in two prefixes, and lc2e, each named with the game of the
// machine.cfg beside its program, read as the session reads its own; or its game is
// unknown, and the row says why.
TEST(CheckHostEngines, EachEngineBeyondTheSessionIsNamedWithItsGame) {
    // One byte over the limit of a mebibyte. Put after a good Game Name line, it shows that a file
    // which is too long is refused whole and not used up to the limit.
    const std::string big(1024 * 1024 + 1, 'x');
    struct Case {
        const char* what;
        std::string program;  // as the engine's command line gives it
        std::string cfgPath;  // where machine.cfg lies, a host path; empty: none
        std::string cfg;
        std::string named;  // what the row says after the prefix
    };
    // Drive C of the game's prefix on the host, under which the Windows paths of the cases are
    // laid out.
    const std::string c = std::string(kGamePrefix) + "/dosdevices/c:";
    // The byte E9 is é in the Windows code page and C3 A9 in UTF-8, and the row must show the
    // second. The literals are split after the escapes because the letter a is a hexadecimal digit
    // too. Creatures Evolution Engine is the engine's name, so it counts as naming no game.
    const Case cases[] = {
        {"a Game Name", "C:\\Games\\Creatures 3\\engine.exe", c + "/Games/Creatures 3/machine.cfg",
         "\"Game Name\" \"Creatures 3\"\r\n", " runs Creatures 3"},
        {"folders named in another case, found as Wine finds them",
         "c:\\games\\docking station\\engine.exe", c + "/Games/Docking Station/machine.cfg",
         "\"Game Name\" \"Docking Station\"\n", " runs Docking Station"},
        {"no Game Name: the game a Main Directory names", "C:\\DS\\engine.exe",
         c + "/DS/machine.cfg", "\"Main Directory\" \"C:\\Games\\Creatures 3\\Main\"\n",
         " runs Creatures 3"},
        {"a fan game named in the code page, shown in UTF-8 as the row around it",
         "C:\\DS\\engine.exe", c + "/DS/machine.cfg",
         "\"Game Name\" \"Cr\xE9"
         "atures\"\n",
         " runs Cr\xC3\xA9"
         "atures"},
        {"a program given by its host path", "/home/player/games/ds/engine.exe",
         "/home/player/games/ds/machine.cfg", "\"Game Name\" \"Creatures Village\"\n",
         " runs Creatures Village"},
        {"a machine.cfg that names no game", "C:\\DS\\engine.exe", c + "/DS/machine.cfg",
         "\"Game Name\" \"Creatures Evolution Engine\"\n",
         " runs a game that cannot be told (" + c + "/DS/machine.cfg names no game)"},
        {"a machine.cfg longer than a mebibyte", "C:\\DS\\engine.exe", c + "/DS/machine.cfg",
         "\"Game Name\" \"Docking Station\"\n" + big,
         " runs a game that cannot be told (" + c + "/DS/machine.cfg cannot be read)"},
        {"no machine.cfg", "C:\\DS\\engine.exe", "", "", noGameInDs(kGamePrefix)},
        {"a program named without a drive", "engine.exe", "", "",
         " runs a game that cannot be told (its command line names no drive path of its program: "
         "engine.exe)"},
    };
    for (const Case& k : cases) {
        EmulatedSystem system;
        setUpWine(system);
        addWineEngine(system, 10, k.program, {{"WINEPREFIX", kGamePrefix}});
        // Without a path no file is made, which leaves the row to say why the game is unknown.
        if (!k.cfgPath.empty()) system.addHostFile(k.cfgPath, k.cfg);
        const std::vector<DiagnosticResult> rows = scan(system);
        ASSERT_EQ(rows.size(), 1u) << k.what;
        EXPECT_EQ(rows[0].details, "engine.exe (PID 10) in prefix " + std::string(kGamePrefix) +
                                       k.named + "; this tool runs in prefix " + kOwnPrefix)
            << k.what;
    }

    // lc2e started by a bare name: its program is where /proc/PID/exe leads.
    EmulatedSystem system;
    setUpLc2e(system);
    // No HOME, so this lc2e has no port. Its game must be found all the same, as the two are
    // looked up separately.
    addWineEngine(system, 9000, "lc2e", {});
    // The program itself has to exist on the model for the link to lead to it; the literal is
    // split for the same reason as in the launcher test.
    system.addHostFile("/usr/local/games/c3/lc2e",
                       "\x7f"
                       "ELF");
    system.addHostLink("/proc/9000/exe", "/usr/local/games/c3/lc2e");
    system.addHostFile("/usr/local/games/c3/machine.cfg", "\"Game Name\" \"Creatures 3\"\n");
    const std::vector<DiagnosticResult> rows = scan(system);
    // The second engine does not disturb the first, which keeps its own port and its own game.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].details, "lc2e (PID 4242) answered on port 20001; it runs Docking Station");
    EXPECT_EQ(rows[1].details,
              "lc2e (PID 9000): its HOME cannot be read, so its port is unknown; it runs "
              "Creatures 3");
}

TEST(CheckHostEngines, EachListenerIsReachedAtItsOwnAddressAndOtherAddressesGetNothing) {
    // The two loopback addresses on one port are separate targets in the model, each with its own
    // peer and its own list of requests.
    constexpr TcpTarget kV4{LoopbackAddress::Ipv4, 20001};
    constexpr TcpTarget kV6{LoopbackAddress::Ipv6, 20001};
    struct Case {
        std::string table;
        std::string line;
        // The address the request must go to; empty when no request may be sent.
        std::optional<TcpTarget> reached;
    };
    const Case cases[] = {
        {"/proc/net/tcp", tcpLine("00000000", "4E21", 555), kV4},
        {"/proc/net/tcp6", tcpLine("00000000000000000000000000000000", "4E21", 555), kV6},
        {"/proc/net/tcp6", tcpLine("00000000000000000000000001000000", "4E21", 555), kV6},
        {"/proc/net/tcp6", tcpLine("0000000000000000FFFF00000100007F", "4E21", 555), kV4},
        {"/proc/net/tcp", tcpLine("0A00020F", "4E21", 555), std::nullopt},
        // Connected, not listening (state 01).
        {"/proc/net/tcp", tcpLine("0100007F", "4E21", 555, "01"), std::nullopt},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        setUpLc2e(system, "20001");
        // Clears the line setUpLc2e left, or the tcp6 cases would still have an IPv4 listener. It
        // must come before the case's own table, which may be this same file.
        system.addHostFile("/proc/net/tcp", kTcpHeading);
        system.addHostFile(c.table, kTcpHeading + c.line);
        // setUpLc2e has already put a peer on the IPv4 address. With one on each side, a request
        // sent to the wrong address is recorded and not just refused.
        system.listenOnTcp(kV6, {Behaviour::Answer, "DiagnosticTest", 0});

        const std::vector<DiagnosticResult> rows = scan(system);
        ASSERT_EQ(rows.size(), 1u);
        // An answer is a warning and not a pass, because Windows tools still cannot reach this
        // engine without a bridge.
        EXPECT_EQ(rows[0].status, c.reached ? DiagnosticStatus::Warn : DiagnosticStatus::Fail)
            << c.line;
        // An empty target equals neither address, so both counts are expected to be 0 in those
        // cases.
        EXPECT_EQ(system.tcpRequests(kV4).size(), c.reached == kV4 ? 1u : 0u) << c.line;
        EXPECT_EQ(system.tcpRequests(kV6).size(), c.reached == kV6 ? 1u : 0u) << c.line;
    }
}

// lc2e listens on [::]:20001 with IPV6_V6ONLY, which the table does not show, and another
// program on 127.0.0.1:20001: the CAOS goes to [::1] alone, and when [::1] cannot be
// reached nothing goes anywhere.
TEST(CheckHostEngines, AProgramBesideLc2eOnTheOtherAddressReceivesNothing) {
    constexpr TcpTarget kV4{LoopbackAddress::Ipv4, 20001};
    constexpr TcpTarget kV6{LoopbackAddress::Ipv6, 20001};
    for (const bool ipv6 : {true, false}) {
        EmulatedSystem system;
        setUpWine(system);
        addLinuxEngine(system, 20001);
        // This replaces the line that addLinuxEngine wrote: the IPv4 listener now belongs to inode
        // 777, and lc2e's own socket stands in the IPv6 table alone.
        system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 777));
        system.addHostFile("/proc/net/tcp6",
                           kTcpHeading + tcpLine("00000000000000000000000000000000", "4E21", 555));
        system.addHostFile(std::string(kHome) + "/.creaturesengine/port", "20001\n");
        system.listenOnTcp(kV4, {Behaviour::Answer, "Another program", 0});
        system.listenOnTcp(kV6, {Behaviour::Answer, "DiagnosticTest", 0});
        system.setIpv6Reachable(ipv6);

        // Both rows give the advice with the port, since the port is known to be lc2e's own even
        // when it cannot be reached.
        const DiagnosticResult expected =
            ipv6 ? linuxEngine(DiagnosticStatus::Warn, "lc2e (PID 4242) answered on port 20001",
                               adviceFor("20001"))
                 : linuxEngine(DiagnosticStatus::Fail,
                               "lc2e (PID 4242): its socket on port 20001 is reached only at "
                               "[::1], which cannot be reached from here; no CAOS sent",
                               adviceFor("20001"));
        EXPECT_EQ(scan(system), std::vector<DiagnosticResult>{expected}) << ipv6;
        // Checked in both rounds: the port number agrees, but the address is the other program's.
        EXPECT_EQ(system.tcpRequests(kV4), std::vector<std::string>{}) << ipv6;
        EXPECT_EQ(system.tcpRequests(kV6).size(), ipv6 ? 1u : 0u);
    }
}

// lc2e holds every IPv4 address and another program 127.0.0.1 itself, on the same port
// (both with SO_REUSEPORT): a connection to 127.0.0.1 would reach the other program.
TEST(CheckHostEngines, APortThatAnotherProgramHoldsMoreCloselyGetsNoCaos) {
    EmulatedSystem system;
    setUpWine(system);
    addLinuxEngine(system, 20001);
    // Both lines are on port 20001. The kernel gives a connection to the listener bound to the
    // exact address before one bound to all addresses, so 777 would receive it although 555 is
    // lc2e's.
    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("00000000", "4E21", 555) +
                                            tcpLine("0100007F", "4E21", 777));
    system.addHostFile(std::string(kHome) + "/.creaturesengine/port", "20001\n");
    system.listenOnTcp(20001, {Behaviour::Answer, "Another program", 0});

    EXPECT_EQ(scan(system),
              std::vector<DiagnosticResult>{linuxEngine(
                  DiagnosticStatus::Fail,
                  "lc2e (PID 4242): another program also listens on port 20001 and could take "
                  "the connection; no CAOS sent",
                  kFailAdvice)});
    // lc2e does own a socket on this port, so a check of ownership alone would have let the
    // request through to the other program.
    EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
}

TEST(CheckHostEngines, EachPeerThatDoesNotAnswerGetsItsOwnClearRowWithinTheTimeOut) {
    // Views, not strings, in the table (a table of strings makes MinGW GCC 12 warn,
    // -Wmaybe-uninitialized); the peer is built from them per case.
    const std::string longerThanTheBound(1024 * 1024 + 1, 'x');
    struct Case {
        Behaviour behaviour;
        std::string_view reply;
        std::uint32_t delayMs;
        std::string_view details;
        // Where the model's clock must stand afterwards, which shows whether the row came at once
        // or after the full wait.
        std::uint64_t clockMs;
    };
    // A reply counts only when the peer closes, so the right word on a connection left open still
    // times out. A delay of 5000 ms is already too late, as the limit itself does not count. The
    // endless reply ends at the size bound with the clock at 0, so it cannot use up the time-out.
    const Case cases[] = {
        {Behaviour::Refuse, "", 0, "lc2e (PID 4242): port 20001 refused the connection", 0},
        {Behaviour::Silent, "", 0, "lc2e (PID 4242): no answer on port 20001 within 5000 ms", 5000},
        {Behaviour::AnswerWithoutClosing, "DiagnosticTest", 0,
         "lc2e (PID 4242): no answer on port 20001 within 5000 ms", 5000},
        {Behaviour::Answer, "DiagnosticTest", 5000,
         "lc2e (PID 4242): no answer on port 20001 within 5000 ms", 5000},
        {Behaviour::Endless, "DiagnosticTest", 0,
         "lc2e (PID 4242): the answer on port 20001 is longer than 1 MiB", 0},
        {Behaviour::Answer, longerThanTheBound, 10,
         "lc2e (PID 4242): the answer on port 20001 is longer than 1 MiB", 10},
        {Behaviour::Answer, "", 10, "lc2e (PID 4242): port 20001 closed without a reply", 10},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        // The peer is set up on the port lc2e owns, so each case passes the checks before the
        // exchange and fails in the exchange itself.
        setUpLc2e(system, "20001\n", {c.behaviour, std::string(c.reply), c.delayMs});

        const std::string details(c.details);
        EXPECT_EQ(scan(system), std::vector<DiagnosticResult>{linuxEngine(
                                    DiagnosticStatus::Fail, details, adviceFor("20001"))})
            << details;
        EXPECT_EQ(system.clockMs(), c.clockMs) << details;
    }
}

// Ten lc2e that never answer cost one time-out together, and each keeps its own row;
// more than can be open at once leaves the rest a row of their own.
TEST(CheckHostEngines, SilentLc2eShareOneTimeOutAndEachGetsItsRow) {
    // The second count goes past the number of exchanges open at once by two, so two engines are
    // left waiting until the time is used up.
    for (const std::size_t count : {std::size_t{10}, kTcpExchangesAtOnce + 2}) {
        EmulatedSystem system;
        setUpWine(system);
        std::string table = kTcpHeading;
        // Each engine has its own PID, HOME, port and inode, counted up together. Number 3, for
        // example, is PID 5003 with port 21003 and inode 903, so a row that mixes up two engines
        // is noticed.
        for (std::size_t i = 0; i < count; ++i) {
            const auto pid = static_cast<std::uint32_t>(5000 + i);
            const auto port = static_cast<std::uint16_t>(21000 + i);
            const std::string home = "/home/p" + std::to_string(i);
            EmulatedSystem::HostProcessSetup setup;
            setup.pid = pid;
            setup.argv0 = "/opt/creatures/lc2e";
            setup.environment = {{"HOME", home}};
            setup.sockets = {900 + i};
            system.addHostProcess(setup);
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", port);
            table += tcpLine("0100007F", hex, 900 + i);
            system.addHostFile(home + "/.creaturesengine/port", std::to_string(port));
            system.listenOnTcp(port, {Behaviour::Silent, "", 0});
        }
        // Written once after the loop, since each write replaces the table and a write per engine
        // would leave the last line alone.
        system.addHostFile("/proc/net/tcp", table);

        const std::vector<DiagnosticResult> rows = scan(system);
        ASSERT_EQ(rows.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string who = "lc2e (PID " + std::to_string(5000 + i) + ")";
            const std::string port = "port " + std::to_string(21000 + i);
            // The first kTcpExchangesAtOnce engines get the usual time-out row. Those after them
            // were not asked, and their row says so instead of blaming them for silence.
            const std::string details =
                i < kTcpExchangesAtOnce
                    ? who + ": no answer on " + port + " within 5000 ms"
                    : who + ": the exchange on " + port +
                          " could not start in time: the other engines' exchanges took the "
                          "5000 ms";
            // The rows stand in the order of the engines, whatever the order in which their
            // exchanges ended.
            EXPECT_EQ(rows[i], linuxEngine(DiagnosticStatus::Fail, details,
                                           adviceFor(std::to_string(21000 + i))));
        }
        // One after another, ten silent engines would take 50000 ms. The same 5000 for both counts
        // shows that the limit holds for the whole group, even with engines left waiting.
        EXPECT_EQ(system.clockMs(), 5000u) << count;
    }
}

TEST(CheckHostEngines, ASlowAnswerWithinTheTimeOutIsAnAnswer) {
    EmulatedSystem system;
    // One millisecond under the limit; the same reply after 5000 ms is a failure in the table of
    // peers above.
    setUpLc2e(system, "20001\n", {Behaviour::Answer, "DiagnosticTest", 4999});

    const std::vector<DiagnosticResult> rows = scan(system);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, DiagnosticStatus::Warn);
    EXPECT_EQ(system.clockMs(), 4999u);
}

TEST(CheckHostEngines, WithoutHomeOrPortFileTheRowSaysSo) {
    {
        EmulatedSystem system;
        setUpWine(system);
        // An empty environment gives another row than for a Windows engine: lc2e is still named,
        // because it needs no prefix to be worth reporting.
        addWineEngine(system, kLinuxPid, "/opt/creatures/lc2e", {});
        EXPECT_EQ(
            scan(system),
            std::vector<DiagnosticResult>{linuxEngine(
                DiagnosticStatus::Fail,
                "lc2e (PID 4242): its HOME cannot be read, so its port is unknown", kFailAdvice)});
    }
    {
        EmulatedSystem system;
        setUpWine(system);
        addLinuxEngine(system, 20001);
        // The engine listens and would answer, but without a port file its port is not taken from
        // the socket table, and the row lists the folders that were searched.
        system.listenOnTcp(20001, {Behaviour::Answer, "DiagnosticTest", 0});
        EXPECT_EQ(scan(system),
                  std::vector<DiagnosticResult>{
                      linuxEngine(DiagnosticStatus::Fail,
                                  "lc2e (PID 4242): no port file in /home/player/.creaturesengine, "
                                  "/home/player/.dockingstation or /home/player/.creatures3",
                                  kNoPortFileAdvice)});
        EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
    }
}

// Each descriptor costs reads (about 190 µs through Wine's Z: drive), and an lc2e may hold
// thousands. None is read for a port that no socket listens on, and the look ends once the
// port's listening socket is found.
TEST(CheckHostEngines, TheEnginesDescriptorsAreReadOnlyUntilThePortsSocketIsFound) {
    // Passes each call on to the model and counts the reads of descriptor details, so the cost can
    // be checked without any timing.
    class CountsDescriptors : public ForwardingSystem {
    public:
        using ForwardingSystem::ForwardingSystem;
        std::optional<HostFileRead> hostReadFile(const std::string& path,
                                                 std::size_t maxBytes) override {
            // The entries under fdinfo are the per-descriptor reads; other files of the process
            // are not counted.
            if (path.find("/fdinfo/") != std::string::npos) ++reads;
            return ForwardingSystem::hostReadFile(path, maxBytes);
        }
        int reads = 0;
    };
    struct Case {
        const char* portFile;
        // The number of descriptor reads allowed for this port file: one when the first descriptor
        // read is the right one, none when no socket listens on the port.
        int reads;
        std::string details;
    };
    // Port 20009 stands in no line of the table, so there is no inode to look for and the
    // descriptors need not be touched.
    const Case cases[] = {
        {"20001\n", 1, "lc2e (PID 4242) answered on port 20001"},
        {"20009\n", 0, "lc2e (PID 4242): port 20009 is not one of its own sockets; no CAOS sent"},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        setUpWine(system);
        EmulatedSystem::HostProcessSetup setup;
        setup.pid = kLinuxPid;
        setup.argv0 = "/opt/creatures/lc2e";
        setup.environment = {{"HOME", kHome}};
        // 2000 descriptors; the listening socket is descriptor 10, listed first.
        for (std::uint64_t i = 0; i < 2000; ++i) setup.sockets.push_back(10000 + i);
        // The model numbers descriptors from 3, so index 7 is descriptor 10. The other inodes
        // start at 10000, and none of them can be 555 by chance.
        setup.sockets[7] = 555;
        system.addHostProcess(setup);
        system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 555));
        system.addHostFile(std::string(kHome) + "/.creaturesengine/port", c.portFile);
        system.listenOnTcp(20001, {Behaviour::Answer, "DiagnosticTest", 0});

        CountsDescriptors counting(system);
        // The runner is given the counting wrapper and not the model, or the reads would go past
        // the counter.
        DiagnosticRunner runner(counting);
        runner.checkHostEngines();
        ASSERT_EQ(runner.results.size(), 1u) << c.portFile;
        // Only the beginning is compared, since the game follows in the row and is not what this
        // test is about.
        EXPECT_TRUE(runner.results[0].details.starts_with(c.details)) << runner.results[0].details;
        EXPECT_EQ(counting.reads, c.reads) << c.portFile;
    }
}

// A port file that is there but does not read (another user's, mode 000) is no missing
// file: starting lc2e again would not help. And an lc2e that ends while it is looked at
// is said to have ended, not to have a HOME that cannot be read.
TEST(CheckHostEngines, AnUnreadablePortFileAndAnEngineThatEndedAreSaidToBeSo) {
    {
        EmulatedSystem system;
        setUpWine(system);
        addLinuxEngine(system, 20001);
        // A name with an identity and no contents that read.
        system.addHostDirectory(std::string(kHome) + "/.creaturesengine/port", {2049, 900});
        system.listenOnTcp(20001, {Behaviour::Answer, "DiagnosticTest", 0});
        // The advice here is to change the user or the file's mode, while a missing file gets
        // kNoPortFileAdvice.
        EXPECT_EQ(scan(system),
                  std::vector<DiagnosticResult>{linuxEngine(
                      DiagnosticStatus::Fail,
                      "lc2e (PID 4242): /home/player/.creaturesengine/port is there but cannot "
                      "be read by this tool",
                      "Run this tool as the user who starts lc2e, or make lc2e's port file "
                      "readable to this one. Windows tools reach lc2e only through a bridge that "
                      "hosts its shared memory in their own Wine prefix: CAOSProxy's "
                      "cpxciesv.py relays its port and cpxinvrt.exe hosts it there as the game "
                      "CPXSHM (README.txt gives the steps)")});
        // lc2e's listening socket is there to see, yet a port that cannot be read from its file is
        // not tried.
        EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
    }
    {
        // The process ends between the list and the read of its environment.
        class EndsWhenRead : public ForwardingSystem {
        public:
            explicit EndsWhenRead(EmulatedSystem& system)
                : ForwardingSystem(system), system_(system) {}
            std::optional<HostFileRead> hostReadFile(const std::string& path,
                                                     std::size_t maxBytes) override {
                // The process goes before the read is passed on, so the read fails as it would for
                // one that has just ended. The process list was read earlier and still names it.
                if (path == "/proc/4242/environ") system_.removeHostProcess(kLinuxPid);
                return ForwardingSystem::hostReadFile(path, maxBytes);
            }

        private:
            // Kept beside the base class's own access because removing a process is an act on the
            // model and not part of the system interface. The model must outlive this wrapper.
            EmulatedSystem& system_;
        };
        EmulatedSystem system;
        setUpLc2e(system);
        EndsWhenRead ending(system);
        DiagnosticRunner runner(ending);
        runner.checkHostEngines();
        // HOME could not be read here either, so the row has to come from a second look at whether
        // the process still exists.
        EXPECT_EQ(runner.results,
                  std::vector<DiagnosticResult>{linuxEngine(
                      DiagnosticStatus::Fail,
                      "lc2e (PID 4242): it ended before its port could be read", kFailAdvice)});
        ASSERT_EQ(runner.linuxEngines.size(), 1u);
        // The outcome is also kept as a value of its own, so that other code need not read it out
        // of the row's text.
        EXPECT_EQ(runner.linuxEngines[0].outcome, LinuxEngineOutcome::Ended);
    }
}

// Natively the host tells who owns an unreadable port file and its mode, and the row says
// so, by name where /etc/passwd gives one; under Wine (above) the Z: drive tells neither.
TEST(CheckHostEngines, NativelyAnUnreadablePortFileIsNamedWithItsOwnerAndMode) {
    struct Case {
        std::string passwd;
        std::string owner;
    };
    // In the last case the first line has 1001x for a uid, which is not a whole number, and the
    // second has the right uid but no name. Neither may supply an owner's name.
    const Case cases[] = {
        {"root:x:0:0:root:/root:/bin/sh\nplayer2:x:1001:1001::/home/player2:/bin/bash\n",
         " (owner player2, uid 1001, mode 0600)"},
        // No line names the uid, or none whole: the uid alone.
        {"root:x:0:0:root:/root:/bin/sh\n", " (owner uid 1001, mode 0600)"},
        {"player2:x:1001x:1001::/home/player2:/bin/bash\n:x:1001:1001::/:\n",
         " (owner uid 1001, mode 0600)"},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        // setUpWine is not called, so the model has no Wine version and acts as the native build;
        // the host view and machine.cfg are therefore set up by hand.
        system.setHostViewReadable(true);
        addLinuxEngine(system, 20001);
        system.addHostFile("/opt/creatures/machine.cfg", "\"Game Name\" \"Docking Station\"\n");
        const std::string port = std::string(kHome) + "/.creaturesengine/port";
        // An identity without contents makes the file one that exists but does not read, which is
        // when owner and mode are looked up.
        system.addHostDirectory(port, {2049, 900});
        // The mode is an octal number, and the row shows it with its leading zero as 0600.
        system.setHostFileOwner(port, {1001, 0600});
        system.addHostFile("/etc/passwd", c.passwd);
        const std::vector<DiagnosticResult> rows = scan(system);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].details,
                  "lc2e (PID 4242): /home/player/.creaturesengine/port is there "
                  "but cannot be read by this tool" +
                      c.owner + kLc2eGame);
    }
}

// The last engine launched wrote ~/.creaturesengine/port; when that port is another
// engine's, this one's game folder names its own.
TEST(CheckHostEngines, ThePortFileOfItsOwnGameIsTriedWhenTheLastLaunchedIsAnothers) {
    EmulatedSystem system;
    // This engine's only socket is on 20002, so the port of the last launched engine, 20001, fails
    // the check of ownership.
    setUpLc2eOn(system, 20002);
    system.addHostFile(std::string(kHome) + "/.creaturesengine/port", "20001\n");
    // The file of the second game folder is reached because a port that is not the engine's own
    // does not end the search.
    system.addHostFile(std::string(kHome) + "/.creatures3/port", "20002\n");
    // The other engine would answer on 20001, so skipping that port must come from the socket
    // table and not from a refused connection.
    system.listenOnTcp(20001, {Behaviour::Answer, "Another", 0});

    EXPECT_EQ(scan(system), answeredOn("20002"));
    EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
}

TEST(CheckHostEngines, ThePortFileWinsOverUserCfgWhichIsOnlyTheFirstPortTried) {
    {
        EmulatedSystem system;
        setUpLc2eOn(system, 20005);
        // Both 4E21, which is 20001, and 4E25, which is 20005, belong to inode 555. Either port
        // would pass the check of ownership, so the choice rests on the order of the two files
        // alone.
        system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 555) +
                                                tcpLine("0100007F", "4E25", 555));
        system.addHostFile(std::string(kHome) + "/.dockingstation/user.cfg", "\"Port\" 20001\n");
        system.addHostFile(std::string(kHome) + "/.dockingstation/port", "20005\n");
        // Made to answer as well, so that asking the port of user.cfg first would succeed and be
        // noticed.
        system.listenOnTcp(20001, {Behaviour::Answer, "DiagnosticTest", 0});
        EXPECT_EQ(scan(system), answeredOn("20005"));
        EXPECT_EQ(system.tcpRequests(20001), std::vector<std::string>{});
    }
    // The key may stand with or without quotes, the number too, and the line may end in the
    // Windows way or not at all.
    for (const std::string userCfg : {"\"Port\" 20003\r\n", "Port 20003\n", "\"Port\" \"20003\""}) {
        EmulatedSystem system;
        setUpLc2eOn(system, 20003);
        // No port file exists here, so user.cfg is the only source. Another setting comes first to
        // show that the lines are searched for the key.
        system.addHostFile(std::string(kHome) + "/.dockingstation/user.cfg",
                           "\"Other\" 1\n" + userCfg);
        EXPECT_EQ(scan(system), answeredOn("20003")) << userCfg;
    }
}

TEST(CheckHostEngines, OneRowPerLc2eAfterTheOtherPrefixRow) {
    EmulatedSystem system;
    setUpLc2e(system);
    addWineEngine(system, 9000, "/usr/games/lc2e", {});
    // Added last and with the highest PID, and still its row comes first: engines in other
    // prefixes are reported before any lc2e.
    addWineEngine(system, 9999, "C:\\DS\\engine.exe", {{"WINEPREFIX", kGamePrefix}});

    const std::vector<DiagnosticResult> rows = scan(system);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].testName, "Engine in Another Wine Prefix");
    // The two lc2e are not merged, unlike the engines of one prefix, since each has its own port
    // and its own outcome.
    EXPECT_EQ(rows[1].details, "lc2e (PID 4242) answered on port 20001" + kLc2eGame);
    EXPECT_EQ(rows[2].details,
              "lc2e (PID 9000): its HOME cannot be read, so its port is unknown; it runs a game "
              "that cannot be told (/usr/games/machine.cfg cannot be read)");
}

// In a whole run the rows stand right after "Engine Process Detection", whose own row
// and the skipped connection test stay as they are.
TEST(CheckHostEngines, InARunTheRowsFollowEngineProcessDetection) {
    EmulatedSystem system;
    setUpWine(system);
    // A process of the host and not of the emulated session, so the session's own check finds
    // nothing and the scan goes on.
    addWineEngine(system, kEnginePid, "C:\\DS\\engine.exe", {{"WINEPREFIX", kGamePrefix}});
    DiagnosticRunner runner(system);

    runner.runAll();

    // Guards the reads of rows 1 to 3 below, which would run past the end of a shorter list.
    ASSERT_GE(runner.results.size(), 4u);
    EXPECT_EQ(runner.results[1].testName, "Engine Process Detection");
    // Finding an engine elsewhere must not turn this row into a success: the tool still has no
    // engine in its own session.
    EXPECT_EQ(runner.results[1].details, "No engine processes found");
    EXPECT_EQ(runner.results[2].testName, "Engine in Another Wine Prefix");
    EXPECT_EQ(runner.results[3].testName, "Actual Running Game Detection");
    // The scan does not add to the session's engines, so the connection test has nothing to
    // connect to and stays skipped.
    EXPECT_EQ(runner.results.back().details, "Skipped (no engine process detected)");
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace
