#include "diagnostics/engine_locator.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "connection/block_view.h"
#include "diagnostics/engine_names.h"
#include "diagnostics/known_games.h"
#include "diagnostics/machine_cfg.h"
#include "wire/shared_memory_block.h"

namespace {

// The image's folder in its ANSI form, which the run shows. When that form does not
// name the folder (the code page cannot spell it), the run keeps the UTF-16 form, by
// which machine.cfg in there is read.
std::string folderOf(SystemApi& system, RunMemo& memo, const ProcessImagePaths& image) {
    std::string folder = folderOfPath(image.path);
    const std::size_t separator = image.widePath.find_last_of(u"\\/");
    if (folder.empty() || separator == std::u16string::npos) return folder;
    std::u16string wideFolder = image.widePath.substr(0, separator);
    if (system.ansiToWide(folder) != wideFolder) memo.wideFolders[folder] = std::move(wideFolder);
    return folder;
}

// The engine directory named by one game's shared block: the block must start with the
// magic, and the process whose id it holds must yield its image path. Only the header is
// read; no lock is taken.
std::string directoryFromBlock(SystemApi& system, RunMemo& memo, std::string_view gameName) {
    const std::string name = CreatureConnection::objectNamesFor(std::string(gameName)).memory;
    const Handle mapping = system.openFileMapping(win::kFileMapAllAccess, false, name);
    if (mapping == Handle::Null) return {};

    std::string folder;
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    if (view) {
        // A header that cannot be read counts as a wrong magic.
        if (const std::optional<std::uint32_t> pid =
                CreatureConnection::validBlockProcessId(system, view)) {
            folder = folderOf(system, memo, imagePathsOnce(system, memo, *pid));
        }
        system.unmapViewOfFile(view.address);
    }
    system.closeHandle(mapping);
    return folder;
}

// The engine directory from the first engine process in snapshot order; no later one is
// tried once a name has matched.
std::string directoryFromProcessList(SystemApi& system, RunMemo& memo) {
    const std::vector<ProcessEntry>* entries = snapshotOnce(system, memo);
    if (entries == nullptr) return {};
    for (const ProcessEntry& entry : *entries) {
        // A name that cannot be converted is taken as not matching.
        const std::optional<std::string> name = system.wideToUtf8(entry.exeName);
        if (name && isEngineExecutableName(*name)) {
            return folderOf(system, memo, imagePathsOnce(system, memo, entry.pid));
        }
    }
    return {};
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// "Docking Station" or "Creatures 3" when the value names one (case-sensitive, Docking
// Station first); nothing otherwise.
std::optional<std::string> gameInDirectory(const std::string& value) {
    if (contains(value, "Docking Station")) return std::string("Docking Station");
    if (contains(value, "Creatures 3")) return std::string("Creatures 3");
    return std::nullopt;
}

}  // namespace

std::string folderOfPath(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string findEngineDirectory(SystemApi& system) {
    RunMemo memo;
    return findEngineDirectory(system, memo);
}

std::string findEngineDirectory(SystemApi& system, RunMemo& memo) {
    if (!memo.engineDirectory.empty()) return memo.engineDirectory;
    std::string folder;
    for (std::string_view game : knownGameNames) {
        folder = directoryFromBlock(system, memo, game);
        if (!folder.empty()) break;
    }
    if (folder.empty()) folder = directoryFromProcessList(system, memo);
    memo.engineDirectory = folder;
    return folder;
}

std::string machineCfgPath(SystemApi& system, const std::string& directory) {
    RunMemo memo;
    return machineCfgPath(system, memo, directory);
}

std::string machineCfgPath(SystemApi& system, RunMemo& memo, const std::string& directory) {
    const std::string folder = directory.empty() ? findEngineDirectory(system, memo) : directory;
    if (folder.empty()) return {};
    return folder + "\\machine.cfg";
}

std::string identifyGame(SystemApi& system, const std::string& cfgPath) {
    RunMemo memo;
    return identifyGame(system, memo, cfgPath);
}

std::string identifyGameIn(const std::map<std::string, std::string>& pairs) {
    const auto value = [&](const char* key) {
        const auto found = pairs.find(key);
        return found == pairs.end() ? std::string() : found->second;
    };
    std::string gameName = value("Game Name");
    if (!gameName.empty()) return gameName;
    for (const char* key : {"Main Directory", "Game Directory"}) {
        if (std::optional<std::string> game = gameInDirectory(value(key))) return *game;
    }
    return std::string(kGenericEngineName);
}

std::string identifyGame(SystemApi& system, RunMemo& memo, const std::string& cfgPath) {
    std::string gameName = readCfgValue(system, memo, "Game Name", cfgPath);
    if (!gameName.empty()) return gameName;
    for (const char* key : {"Main Directory", "Game Directory"}) {
        if (std::optional<std::string> game =
                gameInDirectory(readCfgValue(system, memo, key, cfgPath))) {
            return *game;
        }
    }
    return std::string(kGenericEngineName);
}
