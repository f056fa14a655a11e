#include "diagnostics/host_engine_scan.h"

#include <algorithm>
#include <string_view>

#include "diagnostics/engine_names.h"
#include "diagnostics/run_memo.h"
#include "platform/utf_text.h"

namespace {

std::string_view fileNameOf(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// A Wine engine's prefix: WINEPREFIX from its environment, else Wine's default. Unknown
// where the environment was cut before WINEPREFIX was found: HOME cannot tell then.
struct HostPrefix {
    bool known = true;
    std::string path;
};
std::optional<HostPrefix> prefixOf(SystemApi& system, std::uint32_t pid) {
    const std::optional<HostFileRead> environment = hostProcessEnvironment(system, pid);
    if (!environment) return std::nullopt;
    const EnvironmentValue prefix = environmentValue(*environment, "WINEPREFIX");
    if (prefix.state == EnvironmentValue::State::Set && !prefix.value.empty()) {
        return HostPrefix{true, prefix.value};
    }
    if (prefix.state == EnvironmentValue::State::Unknown) return HostPrefix{false, ""};
    const EnvironmentValue home = environmentValue(*environment, "HOME");
    if (home.state != EnvironmentValue::State::Set || home.value.empty()) return std::nullopt;
    return HostPrefix{true, home.value + "/.wine"};
}

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// Whether `prefix` is this program's own prefix. The same directory, however it is
// spelled, is the same prefix; where either has no identity to compare (Wine reaches no
// name that is not UTF-8), the same bytes are.
bool ownPrefix(SystemApi& system, const std::string& prefix, const std::optional<std::string>& own,
               const std::optional<HostFileId>& ownId) {
    if (!own) return false;
    if (ownId) {
        if (const std::optional<HostFileId> id = system.hostFileId(prefix)) return id == ownId;
    }
    return withoutTrailingSlashes(prefix) == withoutTrailingSlashes(*own);
}

std::string engineWho(std::string_view name, std::uint32_t pid) {
    return std::string(name) + " (PID " + std::to_string(pid) + ")";
}

std::optional<HostEngineScan> scanHost(SearchDeadlineSystem& system,
                                       const std::vector<EngineProcessInfo>& sessionEngines) {
    const bool underWine = system.wineVersion().has_value();
    if (underWine && !sessionEngines.empty()) return std::nullopt;
    const RefusalWatch listing(system);
    const std::optional<std::vector<HostProcess>> host = hostProcesses(system);
    if (!host) return std::nullopt;

    HostEngineScan scan;
    // Each command line the deadline refused is a process not looked at.
    scan.cut.unreadProcesses = listing.refused();
    // Under Wine, this tool's own prefix; a native build runs in none.
    std::optional<HostFileId> ownPrefixId;
    const RefusalWatch ownReads(system);
    if (underWine) {
        scan.ownPrefix = system.ownWinePrefix();
        if (scan.ownPrefix) ownPrefixId = system.hostFileId(*scan.ownPrefix);
    }
    // Without its own prefix's identity no engine can be told apart from this session's.
    const bool ownCut = ownReads.cut();
    // Wine reaches no host name that is not UTF-8, so such a prefix of its own is told by
    // its bytes; one that cannot be reached otherwise leaves nothing to compare with.
    const bool comparable = !underWine || ownPrefixId.has_value() ||
                            (scan.ownPrefix && !isWellFormedUtf8(*scan.ownPrefix));

    for (const HostProcess& process : *host) {
        const std::string_view name = fileNameOf(process.argv0);
        if (name == "lc2e") {
            scan.linuxEngines.push_back(process);
            continue;
        }
        if (!isEngineExecutableName(name)) continue;
        if (ownCut) {
            scan.cut.engines.push_back(engineWho(name, process.pid));
            continue;
        }
        if (!comparable) continue;
        // In the native build the host's processes are this session's too: an engine that
        // Engine Process Detection lists is told of there, and not a second time here.
        const bool listed = std::any_of(sessionEngines.begin(), sessionEngines.end(),
                                        [&](const auto& p) { return p.pid == process.pid; });
        if (listed) continue;
        const RefusalWatch engine(system);
        const std::optional<HostPrefix> prefix = prefixOf(system, process.pid);
        const bool own =
            prefix && prefix->known && ownPrefix(system, prefix->path, scan.ownPrefix, ownPrefixId);
        if (engine.cut()) {
            scan.cut.engines.push_back(engineWho(name, process.pid));
            continue;
        }
        if (!prefix) continue;  // ended, or no prefix to name
        if (!prefix->known) {
            scan.unknown.push_back({std::string(name), process.pid});
            continue;
        }
        if (own) continue;
        scan.foreign.push_back({std::string(name), process.pid, prefix->path, process.argv0});
    }
    return scan;
}

}  // namespace

bool HostEngineScan::operator==(const HostEngineScan& other) const {
    const auto sameEngine = [](const ForeignEngine& a, const ForeignEngine& b) {
        return a.name == b.name && a.pid == b.pid && a.prefix == b.prefix && a.program == b.program;
    };
    const auto sameUnknown = [](const UnknownPrefixEngine& a, const UnknownPrefixEngine& b) {
        return a.name == b.name && a.pid == b.pid;
    };
    return ownPrefix == other.ownPrefix && std::ranges::equal(foreign, other.foreign, sameEngine) &&
           std::ranges::equal(unknown, other.unknown, sameUnknown) &&
           linuxEngines == other.linuxEngines && cut == other.cut;
}

const std::optional<HostEngineScan>& hostEngineScanOnce(
    SearchDeadlineSystem& system, RunMemo& memo,
    const std::vector<EngineProcessInfo>& sessionEngines, BeyondSessionSearch search) {
    if (!memo.hostScan) {
        memo.hostScan = HostScanLookup{
            search == BeyondSessionSearch::On ? scanHost(system, sessionEngines) : std::nullopt};
    }
    return memo.hostScan->found;
}
