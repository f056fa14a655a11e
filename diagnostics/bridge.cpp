#include "diagnostics/bridge.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#include "diagnostics/known_games.h"
#include "diagnostics/registry_keys.h"
#include "diagnostics/registry_value.h"
#include "diagnostics/run_memo.h"
#include "diagnostics/shared_memory_probe.h"

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

bool isKnownGame(std::string_view name) {
    return std::any_of(knownGameNames.begin(), knownGameNames.end(),
                       [&](std::string_view game) { return sameIgnoringAsciiCase(game, name); });
}

bool anyObjectExists(const SharedMemoryProbe& probe) {
    return probe.memoryExists || probe.mutexExists || probe.requestExists || probe.resultExists ||
           probe.objectRefused;
}

}  // namespace

std::optional<BridgeFinding> findBridge(SystemApi& system) {
    std::vector<std::string> tried;
    for (const std::string_view company : registryCompanyNames) {
        std::string game;
        if (!readRegistryValue(system, engineKeyPath(company), "Default Game", game)) continue;
        if (game.empty() || isKnownGame(game)) continue;
        if (std::find(tried.begin(), tried.end(), game) != tried.end()) continue;
        tried.push_back(game);

        const SharedMemoryProbe probe = probeGameObjects(system, game);
        if (!anyObjectExists(probe)) continue;
        BridgeFinding bridge;
        bridge.game = game;
        if (probe.magicValid) {
            bridge.hostPid = probe.processId;
            bridge.hostImagePath = probe.imagePath;
        }
        try {
            bridge.trip = caosRoundTrip(system, game);
        } catch (const std::exception& error) {
            bridge.exception = error.what();
        } catch (...) {
            bridge.exception = "unknown exception";
        }
        return bridge;
    }
    return std::nullopt;
}

const std::optional<BridgeFinding>& bridgeOnce(SystemApi& system, RunMemo& memo,
                                               BeyondSessionSearch search) {
    if (!memo.bridge) {
        memo.bridge =
            BridgeLookup{search == BeyondSessionSearch::On ? findBridge(system) : std::nullopt};
    }
    return memo.bridge->found;
}
