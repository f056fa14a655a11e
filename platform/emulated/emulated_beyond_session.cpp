// The emulated host beyond the session: whether the session runs under Wine and in
// which prefix, and the host's files (its processes among them, as /proc shows them).
#include <algorithm>
#include <set>
#include <vector>

#include "platform/emulated/emulated_state.h"
#include "platform/utf_text.h"

namespace {

// A host path as the host's file system reads it: runs of '/' as one, no trailing '/'.
// Empty for a path that is not absolute, which names nothing on the host.
std::string hostKey(const std::string& path) {
    if (path.empty() || path.front() != '/') return {};
    std::string key;
    for (const char c : path) {
        if (c == '/' && !key.empty() && key.back() == '/') continue;
        key += c;
    }
    if (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

// An absolute host path with its "." and ".." parts taken away, as a link's target
// written relative to its folder is read.
std::string withoutDots(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string joined;
    for (const std::string& part : parts) joined += "/" + part;
    return joined.empty() ? "/" : joined;
}

// Links followed before a path counts as unreachable, as the kernel's ELOOP limit.
constexpr int kMaxLinksFollowed = 40;

}  // namespace

// ---- Set-up ----

void EmulatedSystem::setWineVersion(std::optional<std::string> version) {
    state_->wineVersion = std::move(version);
}

void EmulatedSystem::setOwnWinePrefix(std::optional<std::string> hostPath) {
    state_->ownWinePrefix = std::move(hostPath);
}

void EmulatedSystem::setHostViewReadable(bool readable) {
    state_->hostViewReadable = readable;
}

void EmulatedSystem::addHostFile(const std::string& hostPath, std::string contents) {
    state_->hostFiles[hostKey(hostPath)] = std::move(contents);
}

void EmulatedSystem::removeHostFile(const std::string& hostPath) {
    state_->hostFiles.erase(hostKey(hostPath));
}

void EmulatedSystem::addHostFolder(const std::string& hostPath) {
    state_->hostFolders.insert(hostKey(hostPath));
}

void EmulatedSystem::addHostDirectory(const std::string& hostPath, HostFileId id) {
    state_->hostDirectories[hostKey(hostPath)] = id;
}

void EmulatedSystem::addHostProcess(const HostProcessSetup& setup) {
    removeHostProcess(setup.pid);
    const std::string folder = "/proc/" + std::to_string(setup.pid);
    addHostFile(folder + "/cmdline", setup.argv0.empty() ? std::string() : setup.argv0 + '\0');
    if (setup.environmentReadable) {
        std::string environment;
        for (const auto& [name, value] : setup.environment)
            environment += name + "=" + value + '\0';
        addHostFile(folder + "/environ", std::move(environment));
    }
    if (setup.socketsReadable) {
        addHostFolder(folder + "/fd");
        addHostFolder(folder + "/fdinfo");
        for (std::size_t i = 0; i < setup.sockets.size(); ++i) {
            const std::string descriptor = std::to_string(i + 3);
            // A socket's link leads to no file: it has a name in fd, and nothing else.
            state_->hostDanglingLinks.insert(hostKey(folder + "/fd/" + descriptor));
            addHostFile(folder + "/fdinfo/" + descriptor,
                        "pos:\t0\nflags:\t02000002\nmnt_id:\t8\nino:\t" +
                            std::to_string(setup.sockets[i]) + "\n");
        }
    }
}

void EmulatedSystem::removeHostProcess(std::uint32_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const auto below = [&](const std::string& key) {
        return key == folder || key.starts_with(folder + "/");
    };
    std::erase_if(state_->hostFiles, [&](const auto& entry) { return below(entry.first); });
    std::erase_if(state_->hostFolders, below);
    std::erase_if(state_->hostDanglingLinks, below);
    std::erase_if(state_->hostLinks, [&](const auto& entry) { return below(entry.first); });
    std::erase_if(state_->hostDirectories, [&](const auto& entry) { return below(entry.first); });
}

void EmulatedSystem::addHostLink(const std::string& linkPath, const std::string& target) {
    state_->hostLinks[hostKey(linkPath)] = target;
}

void EmulatedSystem::setHostFileOwner(const std::string& hostPath, HostFileOwner owner) {
    state_->hostOwners[hostKey(hostPath)] = owner;
}

void EmulatedSystem::setHostReadCostMs(std::uint32_t milliseconds) {
    state_->hostReadCostMs = milliseconds;
}

void EmulatedSystem::setOwnProgramHostPath(std::optional<std::string> hostPath) {
    state_->ownProgramHostPath = std::move(hostPath);
}

std::optional<std::string> EmulatedSystem::wineVersion() {
    return state_->wineVersion;
}

std::optional<std::string> EmulatedSystem::ownWinePrefix() {
    return state_->ownWinePrefix;
}

// Under Wine a host path is reached through its Windows name, which holds no byte that is
// not UTF-8: such a path is not reached at all.
bool EmulatedSystem::hostPathReachable(const std::string& hostPath) const {
    return state_->hostViewReadable && (!state_->wineVersion || isWellFormedUtf8(hostPath));
}

std::optional<HostFileId> EmulatedSystem::hostFileId(const std::string& hostPath) {
    state_->clock += state_->hostReadCostMs;
    if (!hostPathReachable(hostPath)) return std::nullopt;
    const auto found = state_->hostDirectories.find(hostKey(hostPath));
    if (found == state_->hostDirectories.end()) return std::nullopt;
    return found->second;
}

std::optional<HostFileOwner> EmulatedSystem::hostFileOwner(const std::string& hostPath) {
    state_->clock += state_->hostReadCostMs;
    if (!hostPathReachable(hostPath)) return std::nullopt;
    const auto found = state_->hostOwners.find(hostKey(hostPath));
    if (found == state_->hostOwners.end()) return std::nullopt;
    return found->second;
}

std::optional<HostFileRead> EmulatedSystem::hostReadFile(const std::string& hostPath,
                                                         std::size_t maxBytes) {
    state_->clock += state_->hostReadCostMs;
    if (!hostPathReachable(hostPath)) return std::nullopt;
    const auto found = state_->hostFiles.find(hostKey(hostPath));
    if (found == state_->hostFiles.end()) return std::nullopt;
    return HostFileRead{found->second.substr(0, maxBytes), found->second.size() > maxBytes};
}

std::optional<std::vector<std::string>> EmulatedSystem::hostListFolder(
    const std::string& hostPath) {
    state_->clock += state_->hostReadCostMs;
    if (!hostPathReachable(hostPath)) return std::nullopt;
    const std::string folder = hostKey(hostPath);
    if (folder.empty() || state_->hostFiles.contains(folder)) return std::nullopt;
    const std::string start = folder == "/" ? folder : folder + "/";
    std::set<std::string> names;
    bool exists = folder == "/" || state_->hostFolders.contains(folder) ||
                  state_->hostDirectories.contains(folder);
    const auto take = [&](const std::string& key) {
        if (key.size() <= start.size() || !key.starts_with(start)) return;
        exists = true;
        const std::size_t end = key.find('/', start.size());
        names.insert(key.substr(start.size(), end - start.size()));
    };
    for (const auto& entry : state_->hostFiles) take(entry.first);
    for (const std::string& key : state_->hostFolders) take(key);
    for (const std::string& key : state_->hostDanglingLinks) take(key);
    for (const auto& entry : state_->hostLinks) take(entry.first);
    for (const auto& entry : state_->hostDirectories) take(entry.first);
    if (!exists) return std::nullopt;
    return std::vector<std::string>(names.begin(), names.end());
}

std::optional<std::string> EmulatedSystem::hostLinkTarget(const std::string& hostPath) {
    state_->clock += state_->hostReadCostMs;
    if (!hostPathReachable(hostPath)) return std::nullopt;
    std::string path = hostKey(hostPath);
    if (path.empty()) return std::nullopt;
    for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
        bool replaced = false;
        for (std::size_t end = 1; end <= path.size(); ++end) {
            if (end < path.size() && path[end] != '/') continue;
            const auto link = state_->hostLinks.find(path.substr(0, end));
            if (link == state_->hostLinks.end()) continue;
            const std::string parent = path.substr(0, path.rfind('/', end - 1));
            const std::string& target = link->second;
            const std::string resolved = target.starts_with('/') ? target : parent + "/" + target;
            path = hostKey(withoutDots(resolved + path.substr(end)));
            replaced = true;
            break;
        }
        if (!replaced) {
            const bool known =
                state_->hostFiles.contains(path) || state_->hostDirectories.contains(path);
            return known ? std::optional<std::string>(path) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> EmulatedSystem::ownProgramHostPath() {
    return state_->ownProgramHostPath;
}
