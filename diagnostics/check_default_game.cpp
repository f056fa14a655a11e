// Whether the engine has published its running game as "Default Game" under the
// Gameware Development key, and which of the known games have a key of their own there.
#include <string>

#include "diagnostics/beyond_session_texts.h"
#include "diagnostics/bridge_default_game.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "diagnostics/registry_keys.h"
#include "diagnostics/registry_value.h"

namespace {

constexpr std::string_view kCompany = "Gameware Development";

}  // namespace

void DiagnosticRunner::checkDefaultGame() {
    DiagnosticResult defaultGame{"Registry: Default Game", "", DiagnosticStatus::Pass,
                                 DiagnosticCategory::Registry, ""};
    std::string value;
    if (readRegistryValue(system_, engineKeyPath(kCompany), "Default Game", value)) {
        defaultGame.details = "Found: " + value;
    } else if (const std::optional<BridgeDefaultGame> published =
                   bridgeDefaultGame(system_, state(), search_)) {
        defaultGame = bridgeDefaultGameRow(*published);
    } else {
        defaultGame.status = DiagnosticStatus::Fail;
        defaultGame.details =
            "Not found: HKCU\\Software\\Gameware Development\\Creatures Engine\\Default Game";
        const BeyondSession finding = beyondSessionFinding(state());
        defaultGame.recommendation =
            finding == BeyondSession::None
                ? "This registry key is set when a game is running. Start the engine."
                : defaultGameAdvice(finding);
    }
    results.push_back(defaultGame);

    for (const std::string_view game : knownGameNames) {
        DiagnosticResult record{"Registry: " + std::string(game), "", DiagnosticStatus::Info,
                                DiagnosticCategory::Registry, ""};
        RegKey key = RegKey::Null;
        if (system_.regOpenKey(gameKeyPath(kCompany, game), 0, win::kKeyRead, key) !=
            win::kSuccess) {
            record.details = "Registry key not found";
            results.push_back(record);
            continue;
        }
        record.status = DiagnosticStatus::Pass;
        record.details = "Registry key exists";
        std::string directory;
        if (queryRegistryText(system_, key, "Main Directory", directory)) {
            record.details += " | Main Directory: " + directory;
        }
        system_.regCloseKey(key);
        results.push_back(record);
    }
}
