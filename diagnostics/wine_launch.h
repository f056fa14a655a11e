// How a player runs a Windows program in the prefix of a game that runs outside this
// session: with the game's own launcher, or its own Wine, as its process shows them.
// Plain inputs in, one shell command out; nothing here asks the system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the engine's host process shows about the Wine it runs under.
struct EngineWine {
    std::string prefix;                 // its prefix, as a host path
    std::optional<std::string> loader;  // its Wine (engineLoader), when known
    bool loaderIsOwn = false;           // that Wine is the one this program runs under
    // From its environment, each when set and not empty.
    std::optional<std::string> steamAppId;        // SteamAppId
    std::optional<std::string> steamCompatAppId;  // STEAM_COMPAT_APP_ID
    std::optional<std::string> protonPath;        // PROTONPATH
    std::optional<std::string> umuId;             // UMU_ID
    // The sync options a client must share with the engine's wineserver: a Wine run
    // directly needs WINEESYNC and WINEFSYNC as the engine has them; Proton sets those
    // itself from PROTON_NO_ESYNC, PROTON_NO_FSYNC and PROTON_USE_NTSYNC.
    std::optional<std::string> wineEsync;        // WINEESYNC
    std::optional<std::string> wineFsync;        // WINEFSYNC
    std::optional<std::string> protonNoEsync;    // PROTON_NO_ESYNC
    std::optional<std::string> protonNoFsync;    // PROTON_NO_FSYNC
    std::optional<std::string> protonUseNtsync;  // PROTON_USE_NTSYNC

    // A bottle of Bottles: its name as bottles-cli knows it (the `Name:` of its
    // bottle.yml), or, when that cannot be read, why not.
    std::optional<std::string> bottleName;
    std::string bottleNameFault;
    // Whether the Flatpak of Bottles reaches the folder of the program to run; nothing
    // when that cannot be told.
    std::optional<bool> flatpakReachesProgram;
    // The umu-run that started the engine, as a host path, or "umu-run" when none can be
    // told (the one on the player's PATH).
    std::string umuRun = "umu-run";
};

enum class WineLauncher {
    SystemWine,      // the Wine this program runs under, or none known: `wine`
    WineBuild,       // another Wine build, named by its path
    Lutris,          // a Lutris runner's own Wine, named by its path
    Steam,           // Steam's Proton: protontricks-launch
    Bottles,         // bottles-cli
    BottlesFlatpak,  // bottles-cli of the Flatpak
    Umu,             // umu-run with the Proton it runs under
};

struct LaunchCommand {
    WineLauncher launcher = WineLauncher::SystemWine;
    std::string command;  // one line for bash, each outside word quoted by shellWord
    // What the player must know or do before the command works, as sentences that end
    // in a blank; empty when nothing.
    std::string before;
};

// The Wine loader of a process: its WINELOADER when that is an absolute path, else the
// program it runs (/proc/PID/exe) when that is Wine's, a preloader named by the loader
// beside it ("wine64-preloader" -> "wine64"). Nothing when neither says.
std::optional<std::string> engineLoader(const std::optional<std::string>& wineLoaderVariable,
                                        const std::optional<std::string>& runningProgram);

// Whether a prefix is a bottle of Bottles: its own folder right below "bottles/bottles/".
bool isBottle(std::string_view prefix);
// The home of a bottle of Bottles' Flatpak, the folder that holds its
// ".var/app/com.usebottles.bottles/"; nothing for any other prefix.
std::optional<std::string> bottlesFlatpakHome(std::string_view prefix);

// The command that runs `exeHostPath` in the engine's prefix under the engine's Wine or
// launcher, with what the engine's wineserver needs of a client.
LaunchCommand launchCommand(const EngineWine& wine, const std::string& exeHostPath);

// The command with `arguments` (bash words already) for the program it runs. bottles-cli
// takes the program's arguments only after "--", since it would read an option-like one
// (--output) as its own; the others hand on whatever follows the program.
std::string withArguments(const LaunchCommand& command, const std::string& arguments);

// "wine", "wine-build", "lutris", "steam", "bottles", "bottles-flatpak", "umu".
const char* launcherWord(WineLauncher launcher);
