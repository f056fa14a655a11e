// The bridge's game under the company key it is missing from. CAOSProxy's inverter names
// CPXSHM as "Default Game" under CyberLife Technology only, so tools that read Gameware
// Development's key do not find the bridge. Where lc2e runs and the bridge answered, the
// Default Game row shows the value that names the bridge, and Fix Registry proposes the
// same value under the key that lacks it.
#pragma once

#include <optional>
#include <string>

#include "diagnostics/beyond_session_search.h"
#include "diagnostics/diagnostic_types.h"
#include "diagnostics/runner_state.h"
#include "platform/system_api.h"

struct BridgeDefaultGame {
    std::string game;            // the bridge's game, as the other key names it
    std::string foundKeyPath;    // the engine key that names it
    std::string missingCompany;  // the company whose key lacks it
};

// The bridge's Default Game to publish under the key that has none, or nothing: when no
// lc2e runs, the bridge did not answer, or both keys name a Default Game; nothing too when
// the run does not search beyond the session.
std::optional<BridgeDefaultGame> bridgeDefaultGame(SystemApi& system, RunnerState& state,
                                                   BeyondSessionSearch search);

// The Default Game row in that state: the value found, and the fix to make.
DiagnosticResult bridgeDefaultGameRow(const BridgeDefaultGame& bridge);

// The entry of the fix list that writes it.
RegistryFix bridgeDefaultGameFix(const BridgeDefaultGame& bridge);
