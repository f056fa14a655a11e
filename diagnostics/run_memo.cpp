#include "diagnostics/run_memo.h"

#include <algorithm>
#include <utility>

bool RunMemo::operator==(const RunMemo& other) const {
    const auto sameEntry = [](const ProcessEntry& a, const ProcessEntry& b) {
        return a.exeName == b.exeName && a.pid == b.pid;
    };
    if (snapshot.has_value() != other.snapshot.has_value()) return false;
    if (snapshot && !std::ranges::equal(*snapshot, *other.snapshot, sameEntry)) return false;
    return files == other.files;
}

const std::vector<ProcessEntry>* snapshotOnce(SystemApi& system, RunMemo& memo) {
    if (!memo.snapshot) memo.snapshot = system.snapshotProcesses();
    return memo.snapshot ? &*memo.snapshot : nullptr;
}

const std::string* readFileOnce(SystemApi& system, RunMemo& memo, const std::string& path) {
    if (const auto kept = memo.files.find(path); kept != memo.files.end()) return &kept->second;
    std::optional<std::string> contents = system.readFile(path);
    if (!contents) return nullptr;
    return &memo.files.emplace(path, std::move(*contents)).first->second;
}
