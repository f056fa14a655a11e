#include "diagnostics/wine_launch.h"

#include <algorithm>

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

// The bottle's name: the prefix's own folder, right below "bottles/bottles/".
std::optional<std::string> bottleName(std::string_view prefix) {
    while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
    const std::size_t at = prefix.rfind(kBottlesFolder);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view name = prefix.substr(at + kBottlesFolder.size());
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    return std::string(name);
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

}  // namespace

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
        return {WineLauncher::Umu, command + "umu-run " + exe};
    }
    std::optional<std::string> appId;
    for (const std::optional<std::string>& id : {wine.steamAppId, wine.steamCompatAppId}) {
        if (!appId && id && allDigits(*id)) appId = id;
    }
    if (!appId) appId = compatDataAppId(wine.prefix);
    if (appId) return {WineLauncher::Steam, "protontricks-launch --appid " + *appId + " " + exe};
    if (const std::optional<std::string> bottle = bottleName(wine.prefix)) {
        const std::string run = "run -b " + shellWord(*bottle) + " -e " + exe;
        if (wine.prefix.find(kBottlesFlatpak) != std::string::npos) {
            return {WineLauncher::BottlesFlatpak,
                    "flatpak run --command=bottles-cli com.usebottles.bottles " + run};
        }
        return {WineLauncher::Bottles, "bottles-cli " + run};
    }
    if (wine.loaderIsOwn || !wine.loader) {
        return {WineLauncher::SystemWine, inPrefix(wine) + "wine " + exe};
    }
    const WineLauncher launcher = wine.loader->find(kLutrisRunners) != std::string::npos
                                      ? WineLauncher::Lutris
                                      : WineLauncher::WineBuild;
    return {launcher, inPrefix(wine) + shellWord(*wine.loader) + " " + exe};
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
