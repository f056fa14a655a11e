/*
 * Fills one EngineWine record for a running engine from what the host's files say. readEngineWine
 * drives the rest: it takes the environment and the exe link first, walks up the engine's
 * ancestors for a umu-run only when a umu variable is set, and reads the bottle's and the
 * Flatpak's files only for a bottle prefix. Nothing is kept between calls. What cannot be read
 * leaves its field unset, or, for the bottle's name, a fault text in its place.
 */
#include "diagnostics/engine_wine.h"

#include <string_view>
#include <vector>

#include "diagnostics/host_proc.h"
#include "diagnostics/launcher_files.h"

namespace {

constexpr std::string_view kBottlesApp = "com.usebottles.bottles";
// A Flatpak keyfile (metadata, overrides) is a few hundred bytes.
constexpr std::size_t kKeyfileBytes = 64 * 1024;
// Where Lutris keeps the umu-run it downloads, below its user's HOME.
constexpr std::string_view kLutrisUmuRun = "/.local/share/lutris/runtime/umu/umu-run";

std::string procPath(std::uint32_t pid, std::string_view leaf) {
    return "/proc/" + std::to_string(pid) + "/" + std::string(leaf);
}

// Looks for the server's file name in the loader's folder and compares file identities, not
// spellings. With loader /opt/w/bin/wine and server /usr/bin/wineserver it asks for
// /opt/w/bin/wineserver, and answers yes only when that is the same file as the server. A path
// without a slash works too, since npos + 1 is 0.
bool isOwnWine(SystemApi& system, const std::string& loader, const std::string& server) {
    const std::string besideLoader =
        loader.substr(0, loader.rfind('/') + 1) + server.substr(server.rfind('/') + 1);
    const std::optional<HostFileId> id = system.hostFileId(besideLoader);
    // The first test matters: two files that both lack an identity would otherwise compare equal.
    return id && id == system.hostFileId(server);
}

void readBottleName(SystemApi& system, EngineWine& wine) {
    std::string folder = wine.prefix;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string path = folder + "/bottle.yml";
    const std::optional<HostFileRead> config = system.hostReadFile(path, kBottleConfigBytes);
    if (!config) {
        wine.bottleNameFault = path + " cannot be read";
        return;
    }
    BottleName name = bottleConfigName(*config);
    wine.bottleName = std::move(name.name);
    if (!wine.bottleName) wine.bottleNameFault = path + " " + name.fault;
}

// The Flatpak grants its app's own data folder, what its installation's metadata names,
// and what the overrides add or take away: the system's first, then the user's.
bool flatpakReaches(SystemApi& system, const std::string& home, const std::string& folder) {
    const std::string app(kBottlesApp);
    std::vector<std::string> granted = {home + "/.var/app/" + app};
    // An unreadable keyfile counts as one without entries, so a missing override changes nothing.
    const auto entries = [&](const std::string& path) {
        const std::optional<HostFileRead> keyfile = system.hostReadFile(path, kKeyfileBytes);
        return keyfile ? flatpakFilesystems(keyfile->bytes) : std::vector<std::string>{};
    };
    const std::string user = home + "/.local/share/flatpak/";
    const std::string systemWide = "/var/lib/flatpak/";
    // The user's installation is tried before the system's, and the first whose metadata can be
    // read is the only one that counts.
    for (const std::string& installation : {user, systemWide}) {
        const std::string metadata = installation + "app/" + app + "/current/active/metadata";
        if (system.hostReadFile(metadata, kKeyfileBytes)) {
            applyFlatpakFilesystems(granted, entries(metadata));
            break;
        }
    }
    // Each call works on the list the one before left, so the order decides: the system's before
    // the user's, and in each the global file before the app's own.
    for (const std::string& installation : {systemWide, user}) {
        applyFlatpakFilesystems(granted, entries(installation + "overrides/global"));
        applyFlatpakFilesystems(granted, entries(installation + "overrides/" + app));
    }
    return flatpakGrants(granted, home, folder);
}

// The umu-run on the command line of the nearest ancestor that runs one; else Lutris'
// own under the engine's HOME, when it is there; else the one on the player's PATH.
std::string umuRunOfEngine(SystemApi& system, std::uint32_t pid,
                           const std::optional<std::string>& home) {
    std::uint32_t at = pid;
    // Each step reads the parent's pid from the status of `at`, then the parent's command line, so
    // the engine's own command line is not examined. For engine 500 with parent 420, itself a
    // child of 1, the command lines of 420 and 1 are read. The bound ends the walk even if the
    // chain changes meanwhile.
    for (int step = 0; step < kMaxAncestors; ++step) {
        const std::optional<HostFileRead> status =
            system.hostReadFile(procPath(at, "status"), 4096);
        if (!status) break;
        const std::optional<std::uint32_t> parent = statusParentPid(status->bytes);
        if (!parent || *parent == at) break;
        at = *parent;
        const std::optional<HostFileRead> commandLine =
            system.hostReadFile(procPath(at, "cmdline"), kCommandLineBytes);
        // An unreadable command line passes over this ancestor only; the walk goes on to its
        // parent.
        if (!commandLine) continue;
        if (std::optional<std::string> umuRun = umuRunOf(*commandLine)) return *umuRun;
        if (at == 1) break;
    }
    if (home) {
        const std::string lutris = *home + std::string(kLutrisUmuRun);
        // The identity serves as a test that the file is there.
        if (system.hostFileId(lutris)) return lutris;
    }
    return "umu-run";
}

}  // namespace

EngineWine readEngineWine(SystemApi& system, std::uint32_t pid, const std::string& prefix,
                          const std::optional<std::string>& ownServer,
                          const std::string& programFolder) {
    const std::optional<HostFileRead> environment = hostProcessEnvironment(system, pid);
    // Each variable when it is set and not empty.
    const auto variable = [&](const char* name) -> std::optional<std::string> {
        if (!environment) return std::nullopt;
        EnvironmentValue value = environmentValue(*environment, name);
        // An empty value, and one that a cut read may have missed, both count as not set.
        if (value.state != EnvironmentValue::State::Set || value.value.empty()) return std::nullopt;
        return std::move(value.value);
    };
    EngineWine wine;
    wine.prefix = prefix;
    wine.loader = engineLoader(variable("WINELOADER"), system.hostLinkTarget(procPath(pid, "exe")));
    // Both paths must be known before they are compared; if either is missing, the answer is
    // false.
    wine.loaderIsOwn = wine.loader && ownServer && isOwnWine(system, *wine.loader, *ownServer);
    wine.steamAppId = variable("SteamAppId");
    wine.steamCompatAppId = variable("STEAM_COMPAT_APP_ID");
    wine.protonPath = variable("PROTONPATH");
    wine.umuId = variable("UMU_ID");
    wine.wineEsync = variable("WINEESYNC");
    wine.wineFsync = variable("WINEFSYNC");
    wine.protonNoEsync = variable("PROTON_NO_ESYNC");
    wine.protonNoFsync = variable("PROTON_NO_FSYNC");
    wine.protonUseNtsync = variable("PROTON_USE_NTSYNC");

    if (wine.umuId || wine.protonPath) {
        wine.umuRun = umuRunOfEngine(system, pid, variable("HOME"));
    }
    if (isBottle(prefix)) {
        readBottleName(system, wine);
        std::string folder = programFolder;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        const std::optional<std::string> home = bottlesFlatpakHome(prefix);
        // An empty or relative program folder leaves flatpakReachesProgram as it was, since grants
        // are compared with host paths.
        if (home && folder.starts_with('/')) {
            wine.flatpakReachesProgram = flatpakReaches(system, *home, folder);
        }
    }
    return wine;
}
