// Each launcher's command pasted into bash as a player pastes it. The search runs on the
// model of each launcher's layout; the same layout stands on disk in a scratch folder,
// with stand-ins for the launchers (tests/unit/launcher_stand_ins) that do what each
// real one does per its documentation: bottles-cli's options and its bottles keyed by
// their bottle.yml Name, the Flatpak's reach and its overrides, umu-run's verbs,
// protontricks-launch's container, and Wine's refusal of a client whose sync options
// differ from the server's. The command must reach the engine's server.
#if !defined(_WIN32)

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/shell_word.h"
#include "platform/emulated/emulated_system.h"

namespace {

namespace fs = std::filesystem;

const std::string kAdviceHead =
    "Open Quenlark in the game's prefix, and run each CAOS tool there the same way, with its "
    "own .exe in place of quenlark.exe: ";
constexpr std::uint32_t kEnginePid = 31337;

void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct Ran {
    int status = -1;
    std::string output;
};

// `command` pasted into bash, from /, with the stand-ins first on the PATH and none of
// the engine's variables.
Ran pasted(const std::string& root, const std::string& command) {
    const std::string line =
        "cd / && env -u WINEPREFIX -u WINEESYNC -u WINEFSYNC -u PROTON_NO_ESYNC -u "
        "PROTON_NO_FSYNC -u PROTON_USE_NTSYNC -u PROTON_VERB -u PROTONPATH -u XDG_DATA_HOME "
        "HOME=" +
        shellWord(root + "/home") + " PATH=" + shellWord(root + "/bin:" + getenv("PATH")) +
        " bash -c " + shellWord(command) + " 2>&1";
    Ran ran;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return ran;
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.output.append(buffer, got);
    const int status = ::pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// One launcher's layout, on disk and on the model alike.
class Layout {
public:
    Layout() {
        std::string folder = (fs::temp_directory_path() / "quenlark-paste-XXXXXX").string();
        if (::mkdtemp(folder.data()) != nullptr) root_ = folder;
        home_ = root_ + "/home";
        const fs::path standIns = fs::path(QUENLARK_SOURCE_DIR) / "tests/unit/launcher_stand_ins";
        fs::create_directories(root_ + "/bin");
        for (const char* name :
             {"wine", "wine-client", "bottles-cli", "flatpak", "protontricks-launch"}) {
            fs::copy_file(standIns / name, root_ + "/bin/" + name);
        }
        // This tool in its own prefix, its programs side by side.
        system_.setWineVersion("8.0");
        system_.setOwnWinePrefix(home_ + "/.wine");
        system_.setHostViewReadable(true);
        system_.addHostDirectory(home_ + "/.wine", {2049, 100});
        setProgramFolder(home_ + "/Quenlark 1.0 (x)");
    }
    ~Layout() {
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    const std::string& root() const { return root_; }
    const std::string& home() const { return home_; }
    EmulatedSystem& system() { return system_; }
    std::string exe() const { return folder_ + "/quenlark.exe"; }

    void setProgramFolder(const std::string& folder) {
        folder_ = folder;
        writeFile(folder + "/quenlark.exe", "MZ");
        writeFile(folder + "/quenlark-report.exe", "MZ");
        system_.setOwnProgramHostPath(folder + "/quenlark-report.exe");
    }
    // A file on disk and on the model.
    void addFile(const std::string& path, const std::string& text) {
        writeFile(path, text);
        system_.addHostFile(path, text);
    }
    // A stand-in at a path of the launcher's own.
    void addStandIn(const std::string& name, const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(fs::path(QUENLARK_SOURCE_DIR) / "tests/unit/launcher_stand_ins" / name, path);
    }
    // The engine in `prefix`, its server started with `serverSync` (NAME=1 lines).
    void startEngine(const std::string& prefix, std::map<std::string, std::string> environment,
                     const std::string& serverSync) {
        writeFile(prefix + "/server-sync", serverSync);
        environment["WINEPREFIX"] = prefix;
        environment["HOME"] = home_;
        EmulatedSystem::HostProcessSetup engine;
        engine.pid = kEnginePid;
        engine.argv0 = "C:\\Games\\Docking Station\\engine.exe";
        engine.environment = std::move(environment);
        system_.addHostProcess(engine);
    }
    // The advice of the one row the search gives.
    std::string advice() {
        DiagnosticRunner runner(system_);
        runner.checkHostEngines();
        return runner.results.size() == 1 ? runner.results[0].recommendation : "(no one row)";
    }

private:
    std::string root_;
    std::string home_;
    std::string folder_;
    EmulatedSystem system_;
};

// The command an advice ends with, and the words before its usual head.
std::pair<std::string, std::string> split(const std::string& advice) {
    const std::size_t at = advice.find(kAdviceHead);
    if (at == std::string::npos) return {"(no head)", advice};
    return {advice.substr(0, at), advice.substr(at + kAdviceHead.size())};
}

TEST(PastedLauncherCommands, EachDirectWineCommandJoinsTheServerWithItsSyncOptions) {
    struct Case {
        std::string what;
        std::map<std::string, std::string> environment;
        std::string loader;  // below HOME; empty for the system's Wine
        std::string serverSync;
        std::string withoutSync;  // a sync word that, taken away, makes Wine refuse
    };
    const Case cases[] = {
        {"the system's Wine with esync", {{"WINEESYNC", "1"}}, "", "WINEESYNC=1\n", "WINEESYNC=1 "},
        {"Lutris' runner with esync and fsync",
         {{"WINEESYNC", "1"}, {"WINEFSYNC", "1"}},
         "/.local/share/lutris/runners/wine/wine-ge-8-26-x86_64/bin/wine",
         "WINEESYNC=1\nWINEFSYNC=1\n",
         "WINEFSYNC=1 "},
    };
    for (const Case& c : cases) {
        Layout layout;
        const std::string prefix = layout.home() + "/Games/Jo's Créatures";
        std::map<std::string, std::string> environment = c.environment;
        if (!c.loader.empty()) {
            layout.addStandIn("wine", layout.home() + c.loader);
            environment["WINELOADER"] = layout.home() + c.loader;
        }
        layout.startEngine(prefix, environment, c.serverSync);

        const auto [before, command] = split(layout.advice());
        EXPECT_EQ(before, "") << c.what;
        const Ran ran = pasted(layout.root(), command);
        EXPECT_EQ(ran.output, "wine: " + layout.exe() + " joined the server of " + prefix + "\n")
            << c.what << ": " << command;
        EXPECT_EQ(ran.status, 0) << c.what;

        // The stand-in is strict: without the engine's option, Wine refuses the client.
        std::string without = command;
        ASSERT_NE(without.find(c.withoutSync), std::string::npos) << command;
        without.erase(without.find(c.withoutSync), c.withoutSync.size());
        const std::string sync = c.withoutSync.substr(0, c.withoutSync.find('='));
        EXPECT_EQ(pasted(layout.root(), without).output,
                  "Server is running with " + sync + " but this process is not, please enable " +
                      sync + " or restart wineserver\n")
            << c.what;
    }
}

TEST(PastedLauncherCommands, ProtontricksLaunchRunsOutsideItsContainerWithProtonsSyncOptions) {
    Layout layout;
    const std::string prefix =
        layout.home() + "/.local/share/Steam/steamapps/compatdata/1818750/pfx";
    // Proton turned fsync off for the game, and runs its server with esync only.
    layout.startEngine(prefix, {{"SteamAppId", "1818750"}, {"PROTON_NO_FSYNC", "1"}},
                       "WINEESYNC=1\n");

    const auto [before, command] = split(layout.advice());
    EXPECT_EQ(before,
              "Use the native protontricks: its Flatpak runs in a sandbox of its own and cannot "
              "reach a running game. ");
    EXPECT_EQ(command, "PROTON_NO_FSYNC=1 protontricks-launch --no-bwrap --appid 1818750 " +
                           shellWord(layout.exe()));
    const Ran ran = pasted(layout.root(), command);
    EXPECT_EQ(ran.output,
              "protontricks-launch: " + layout.exe() + " joined the server of " + prefix + "\n");
    EXPECT_EQ(ran.status, 0);
}

TEST(PastedLauncherCommands, UmuRunsInThePrefixThroughTheUmuRunThatStartedTheGame) {
    Layout layout;
    const std::string prefix = layout.home() + "/Games/umu/umu-default";
    const std::string proton = layout.home() + "/.local/share/Steam/compatibilitytools.d/GE";
    const std::string umuRun = layout.home() + "/.local/share/lutris/runtime/umu/umu-run";
    fs::create_directories(proton);
    // Lutris' own umu-run, on no PATH: the game's ancestor ran it through Python.
    layout.addStandIn("umu-run", umuRun);
    layout.startEngine(prefix, {{"UMU_ID", "umu-default"}, {"PROTONPATH", proton}},
                       "WINEESYNC=1\nWINEFSYNC=1\n");
    layout.system().addHostFile("/proc/31337/status", "Name:\tengine.exe\nPPid:\t500\n");
    layout.system().addHostFile("/proc/500/status", "Name:\tpython3\nPPid:\t1\n");
    layout.system().addHostFile("/proc/500/cmdline",
                                std::string("python3\0", 8) + umuRun + std::string("\0", 1));

    const auto [before, command] = split(layout.advice());
    EXPECT_EQ(before, "");
    const Ran ran = pasted(layout.root(), command);
    EXPECT_EQ(ran.output, "umu-run: " + layout.exe() + " joined the server of " + prefix + "\n")
        << command;
    EXPECT_EQ(ran.status, 0);

    // umu's default verb would wait for the game to end.
    std::string waits = command;
    waits.erase(waits.find("PROTON_VERB=runinprefix "), 24);
    EXPECT_EQ(pasted(layout.root(), waits).output, "umu-run: waits for the game to end first\n");
}

TEST(PastedLauncherCommands, BottlesCliFindsTheBottleByTheNameItsBottleYmlGives) {
    const std::pair<std::string, std::string> bottles[] = {
        {"Creatures-Docking-Station", "Creatures Docking Station"},
        {"help", "--help"},
        {"quoted", "Jo's \"Bottle\""},
    };
    for (const auto& [folder, name] : bottles) {
        Layout layout;
        const std::string prefix = layout.home() + "/.local/share/bottles/bottles/" + folder;
        layout.addFile(prefix + "/bottle.yml",
                       "Arch: win64\nName: " + name + "\nPath: " + folder + "\nRunner: soda\n");
        layout.startEngine(prefix, {}, "");

        const auto [before, command] = split(layout.advice());
        EXPECT_EQ(before, "") << name;
        const Ran ran = pasted(layout.root(), command);
        EXPECT_EQ(ran.output,
                  "bottles-cli: " + layout.exe() + " joined the server of " + prefix + "\n")
            << command;
        EXPECT_EQ(ran.status, 0) << name;
    }
}

TEST(PastedLauncherCommands, TheFlatpakOfBottlesReachesQuenlarkOnceTheAdviceGrantsIt) {
    Layout layout;
    layout.setProgramFolder(layout.home() + "/Downloads/Quenlark 1.0");
    const std::string prefix =
        layout.home() + "/.var/app/com.usebottles.bottles/data/bottles/bottles/Docking Station";
    layout.addFile(prefix + "/bottle.yml", "Name: Docking Station\n");
    layout.startEngine(prefix, {}, "");

    const auto [before, command] = split(layout.advice());
    const std::string grant = "flatpak override --user --filesystem=" +
                              shellWord(layout.home() + "/Downloads/Quenlark 1.0") +
                              " com.usebottles.bottles";
    EXPECT_EQ(before,
              "The Flatpak of Bottles reaches only its own folders and those granted to "
              "it: first run " +
                  grant + " and restart the game, or copy Quenlark into the bottle's drive_c (" +
                  prefix + "/drive_c) and run it from there. ");
    EXPECT_EQ(pasted(layout.root(), command).output,
              "Executable file path does not exist or is not accessible by the Flatpak\n");

    const Ran granted = pasted(layout.root(), grant);
    EXPECT_EQ(granted.status, 0) << granted.output;
    const Ran ran = pasted(layout.root(), command);
    EXPECT_EQ(ran.output,
              "bottles-cli: " + layout.exe() + " joined the server of " + prefix + "\n");
    EXPECT_EQ(ran.status, 0);

    // The next run reads the override and says nothing more of the reach.
    const std::string overrides =
        layout.home() + "/.local/share/flatpak/overrides/com.usebottles.bottles";
    std::ifstream file(overrides);
    layout.system().addHostFile(overrides, std::string(std::istreambuf_iterator<char>(file), {}));
    EXPECT_EQ(split(layout.advice()), std::make_pair(std::string(), command));
}

}  // namespace

#endif
