#include "diagnostics/bridge_default_game.h"

#include "diagnostics/bridge.h"
#include "diagnostics/registry_keys.h"
#include "diagnostics/registry_value.h"

std::optional<BridgeDefaultGame> bridgeDefaultGame(SystemApi& system, RunnerState& state,
                                                   BeyondSessionSearch search) {
    if (state.linuxEngines.empty()) return std::nullopt;
    const std::optional<BridgeFinding>& bridge = bridgeOnce(system, state.memo, search);
    if (!bridge || !bridge->reached()) return std::nullopt;
    // The row of this state speaks of Gameware Development's key, the one tools of the
    // newer games read and the inverter leaves alone.
    const std::string gameware = engineKeyPath(registryCompanyNames[1]);
    std::string value;
    if (readRegistryValue(system, gameware, "Default Game", value)) return std::nullopt;
    const std::string cyberLife = engineKeyPath(registryCompanyNames[0]);
    if (!readRegistryValue(system, cyberLife, "Default Game", value) || value != bridge->game) {
        return std::nullopt;
    }
    return BridgeDefaultGame{bridge->game, cyberLife, std::string(registryCompanyNames[1])};
}

DiagnosticResult bridgeDefaultGameRow(const BridgeDefaultGame& bridge) {
    return {"Registry: Default Game",
            "Not found: HKCU\\Software\\Gameware Development\\Creatures Engine\\Default Game; "
            "HKCU\\" +
                bridge.foundKeyPath + "\\Default Game: " + bridge.game + ", the bridge to lc2e",
            DiagnosticStatus::Warn, DiagnosticCategory::Registry,
            "Tools that read the " + bridge.missingCompany +
                " key do not find the bridge: use 'Fix Registry' to set its Default Game to " +
                bridge.game};
}

RegistryFix bridgeDefaultGameFix(const BridgeDefaultGame& bridge) {
    return {engineKeyPath(bridge.missingCompany),
            "Default Game",
            "",
            bridge.game,
            "Key not set (" + bridge.missingCompany + " tools do not find the bridge " +
                bridge.game + ")",
            true};
}
