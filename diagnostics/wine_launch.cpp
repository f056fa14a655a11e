#include "diagnostics/wine_launch.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "diagnostics/shell_word.h"

namespace {

constexpr std::string_view kPreloaderSuffix = "-preloader";
// Where Lutris keeps the Wine builds it downloads ("runners").
constexpr std::string_view kLutrisRunners = "/lutris/runners/wine/";
// Where Bottles keeps its bottles, natively and in its Flatpak's home.
constexpr std::string_view kBottlesFolder = "/bottles/bottles/";
constexpr std::string_view kBottlesFlatpak = "/.var/app/com.usebottles.bottles/";
// A Proton build keeps its Wine in files/bin (dist/bin in old ones).
constexpr std::string_view kProtonBins[] = {"/files/bin/", "/dist/bin/"};

std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The app id of a Steam game's prefix, ".../compatdata/APPID/pfx".
std::optional<std::string> compatDataAppId(std::string_view prefix) {
    while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
    constexpr std::string_view kPfx = "/pfx";
    if (!prefix.ends_with(kPfx)) return std::nullopt;
    prefix.remove_suffix(kPfx.size());
    const std::size_t slash = prefix.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view appId = prefix.substr(slash + 1);
    if (!allDigits(appId) || !prefix.substr(0, slash).ends_with("/compatdata")) {
        return std::nullopt;
    }
    return std::string(appId);
}

// The Proton build a loader belongs to: the folder that holds files/bin.
std::optional<std::string> protonOfLoader(const std::optional<std::string>& loader) {
    if (!loader) return std::nullopt;
    for (const std::string_view bin : kProtonBins) {
        const std::size_t at = loader->rfind(bin);
        if (at != std::string::npos && at > 0) return loader->substr(0, at);
    }
    return std::nullopt;
}

std::string inPrefix(const EngineWine& wine) {
    return "WINEPREFIX=" + shellWord(wine.prefix) + " ";
}

// NAME=VALUE, the value quoted, and a blank, for each variable the engine has.
std::string assignments(
    std::initializer_list<std::pair<const char*, const std::optional<std::string>*>> variables) {
    std::string words;
    for (const auto& [name, value] : variables) {
        if (*value) words += std::string(name) + "=" + shellWord(**value) + " ";
    }
    return words;
}

// A Wine run directly joins the engine's wineserver only with the same sync options.
std::string wineSync(const EngineWine& wine) {
    return assignments({{"WINEESYNC", &wine.wineEsync}, {"WINEFSYNC", &wine.wineFsync}});
}

// Proton sets WINEESYNC and WINEFSYNC itself, from these.
std::string protonSync(const EngineWine& wine) {
    return assignments({{"PROTON_NO_ESYNC", &wine.protonNoEsync},
                        {"PROTON_NO_FSYNC", &wine.protonNoFsync},
                        {"PROTON_USE_NTSYNC", &wine.protonUseNtsync}});
}

// The engine's own Wine, run directly in its prefix.
LaunchCommand directWine(const EngineWine& wine, const std::string& exe) {
    const std::string head = inPrefix(wine) + wineSync(wine);
    if (wine.loaderIsOwn || !wine.loader)
        return {WineLauncher::SystemWine, head + "wine " + exe, ""};
    const WineLauncher launcher = wine.loader->find(kLutrisRunners) != std::string::npos
                                      ? WineLauncher::Lutris
                                      : WineLauncher::WineBuild;
    return {launcher, head + shellWord(*wine.loader) + " " + exe, ""};
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? path : path.substr(0, slash);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

bool isBottle(std::string_view prefix) {
    while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
    const std::size_t at = prefix.rfind(kBottlesFolder);
    if (at == std::string_view::npos) return false;
    const std::string_view name = prefix.substr(at + kBottlesFolder.size());
    return !name.empty() && name.find('/') == std::string_view::npos;
}

std::optional<std::string> bottlesFlatpakHome(std::string_view prefix) {
    if (!isBottle(prefix)) return std::nullopt;
    const std::size_t at = prefix.find(kBottlesFlatpak);
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    return std::string(prefix.substr(0, at));
}

std::optional<std::string> engineLoader(const std::optional<std::string>& wineLoaderVariable,
                                        const std::optional<std::string>& runningProgram) {
    if (wineLoaderVariable && wineLoaderVariable->starts_with('/')) return wineLoaderVariable;
    if (!runningProgram || !runningProgram->starts_with('/')) return std::nullopt;
    std::string program = *runningProgram;
    if (!fileNameOf(program).starts_with("wine")) return std::nullopt;
    if (program.ends_with(kPreloaderSuffix))
        program.resize(program.size() - kPreloaderSuffix.size());
    return program;
}

LaunchCommand launchCommand(const EngineWine& wine, const std::string& exeHostPath) {
    const std::string exe = shellWord(exeHostPath);
    // umu runs Proton outside Steam and sets Steam's variables too, so it comes first.
    if (wine.umuId || wine.protonPath) {
        const std::optional<std::string> proton =
            wine.protonPath ? wine.protonPath : protonOfLoader(wine.loader);
        std::string command = inPrefix(wine);
        if (proton) command += "PROTONPATH=" + shellWord(*proton) + " ";
        // umu's default verb waits for every program of the prefix to end first.
        command += "PROTON_VERB=runinprefix " + protonSync(wine);
        return {WineLauncher::Umu, command + shellWord(wine.umuRun) + " " + exe, ""};
    }
    std::optional<std::string> appId;
    for (const std::optional<std::string>& id : {wine.steamAppId, wine.steamCompatAppId}) {
        if (!appId && id && allDigits(*id)) appId = id;
    }
    if (!appId) appId = compatDataAppId(wine.prefix);
    if (appId) {
        // Outside its container, which would have a process namespace of its own.
        return {WineLauncher::Steam,
                protonSync(wine) + "protontricks-launch --no-bwrap --appid " + *appId + " " + exe,
                "Use the native protontricks: its Flatpak runs in a sandbox of its own and "
                "cannot reach a running game. "};
    }
    if (isBottle(wine.prefix)) {
        if (!wine.bottleName) {
            LaunchCommand command = directWine(wine, exe);
            command.before = "The bottle's name cannot be read (" + wine.bottleNameFault +
                             "), so this runs the bottle's own Wine in its prefix. ";
            return command;
        }
        // Joined to its option, so that no name is read as an option of its own.
        const std::string run = "run --bottle=" + shellWord(*wine.bottleName) + " -e " + exe;
        if (!bottlesFlatpakHome(wine.prefix)) {
            return {WineLauncher::Bottles, "bottles-cli " + run, ""};
        }
        LaunchCommand command{WineLauncher::BottlesFlatpak,
                              "flatpak run --command=bottles-cli com.usebottles.bottles " + run,
                              ""};
        if (wine.flatpakReachesProgram == false) {
            command.before =
                "The Flatpak of Bottles reaches only its own folders and those "
                "granted to it: first run flatpak override --user --filesystem=" +
                shellWord(folderOf(exeHostPath)) +
                " com.usebottles.bottles and restart the game, or copy Quenlark "
                "into the bottle's drive_c (" +
                withoutTrailingSlashes(wine.prefix) + "/drive_c) and run it from there. ";
        }
        return command;
    }
    return directWine(wine, exe);
}

std::string withArguments(const LaunchCommand& command, const std::string& arguments) {
    const bool bottles = command.launcher == WineLauncher::Bottles ||
                         command.launcher == WineLauncher::BottlesFlatpak;
    return command.command + (bottles ? " -- " : " ") + arguments;
}

const char* launcherWord(WineLauncher launcher) {
    switch (launcher) {
        case WineLauncher::SystemWine: return "wine";
        case WineLauncher::WineBuild: return "wine-build";
        case WineLauncher::Lutris: return "lutris";
        case WineLauncher::Steam: return "steam";
        case WineLauncher::Bottles: return "bottles";
        case WineLauncher::BottlesFlatpak: return "bottles-flatpak";
        case WineLauncher::Umu: return "umu";
    }
    return "wine";
}
