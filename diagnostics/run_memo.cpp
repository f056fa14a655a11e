#include "diagnostics/run_memo.h"

#include <algorithm>
#include <utility>

namespace {

// The ANSI form of a path cannot name a file inside a folder whose name the code page
// cannot spell; the folder's UTF-16 form, with the rest of the path, does.
std::optional<std::string> readByBestForm(SystemApi& system, const RunMemo& memo,
                                          const std::string& path) {
    for (const auto& [folder, wide] : memo.wideFolders) {
        const bool inside = path.size() > folder.size() &&
                            path.compare(0, folder.size(), folder) == 0 &&
                            (path[folder.size()] == '\\' || path[folder.size()] == '/');
        if (!inside) continue;
        const std::optional<std::u16string> rest = system.ansiToWide(path.substr(folder.size()));
        if (rest) return system.readFileWide(wide + *rest);
    }
    return system.readFile(path);
}

}  // namespace

bool RunMemo::operator==(const RunMemo& other) const {
    const auto sameEntry = [](const ProcessEntry& a, const ProcessEntry& b) {
        return a.exeName == b.exeName && a.pid == b.pid;
    };
    if (snapshot.has_value() != other.snapshot.has_value()) return false;
    if (snapshot && !std::ranges::equal(*snapshot, *other.snapshot, sameEntry)) return false;
    return files == other.files && images == other.images &&
           engineDirectory == other.engineDirectory && wideFolders == other.wideFolders &&
           bridge == other.bridge && hostScan == other.hostScan && searchTime == other.searchTime;
}

const std::vector<ProcessEntry>* snapshotOnce(SystemApi& system, RunMemo& memo) {
    if (!memo.snapshot) memo.snapshot = system.snapshotProcesses();
    return memo.snapshot ? &*memo.snapshot : nullptr;
}

ProcessImagePaths imagePathsOnce(SystemApi& system, RunMemo& memo, std::uint32_t pid) {
    if (const auto kept = memo.images.find(pid); kept != memo.images.end()) return kept->second;
    ProcessImagePaths paths = queryProcessImagePaths(system, pid);
    if (!paths.path.empty() && !paths.widePath.empty()) memo.images.emplace(pid, paths);
    return paths;
}

const std::string* readFileOnce(SystemApi& system, RunMemo& memo, const std::string& path) {
    if (const auto kept = memo.files.find(path); kept != memo.files.end()) return &kept->second;
    std::optional<std::string> contents = readByBestForm(system, memo, path);
    if (!contents) return nullptr;
    return &memo.files.emplace(path, std::move(*contents)).first->second;
}
