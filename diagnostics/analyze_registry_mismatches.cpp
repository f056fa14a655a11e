// Compares the "Default Game" of both company keys with the game the engine runs, and
// proposes the registry changes that would make every tool find it.
#include <string>
#include <utility>

#include "diagnostics/bridge_default_game.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/registry_fixer.h"
#include "diagnostics/registry_keys.h"
#include "diagnostics/registry_value.h"

namespace {

struct CompanyLine {
    std::string_view company;
    std::string_view notSetLine;
};

// In the order of registryCompanyNames.
constexpr CompanyLine kCompanyLines[] = {
    {"CyberLife Technology", "CyberLife Technology: Key not set (old tools will fail)\n"},
    {"Gameware Development", "Gameware Development: Key not set (new tools will fail)\n"},
};

}  // namespace

void DiagnosticRunner::analyzeRegistryMismatches() {
    DiagnosticResult record{"Registry Mismatch Analysis", "", DiagnosticStatus::Info,
                            DiagnosticCategory::Registry, ""};
    if (detectedGame.empty()) {
        record.details = "Cannot analyze mismatches - actual game name unknown";
        results.push_back(record);
        // lc2e's bridge, named under one company key only, is the one fix to propose.
        const std::optional<BridgeDefaultGame> published =
            bridgeDefaultGame(system_, state(), search_);
        if (!published || RegistryFixer::proposalFault(system_, published->game, false)) return;
        registryFixes = {bridgeDefaultGameFix(*published)};
        results.push_back({"Registry Fixes Available", "1 registry key(s) need updating",
                           DiagnosticStatus::Warn, DiagnosticCategory::Registry,
                           "Click 'Fix Registry' button to apply fixes"});
        return;
    }

    // Unlike the fix list, an existing but empty value counts here as naming another game.
    std::string lines;
    int mismatches = 0;
    for (const CompanyLine& line : kCompanyLines) {
        std::string value;
        if (!readRegistryValue(system_, engineKeyPath(line.company), "Default Game", value)) {
            lines += line.notSetLine;
            ++mismatches;
        } else if (value != detectedGame) {
            lines +=
                std::string(line.company) + ": '" + value + "' should be '" + detectedGame + "'\n";
            ++mismatches;
        }
    }

    if (mismatches == 0) {
        record.status = DiagnosticStatus::Pass;
        record.details =
            "Both CyberLife Technology and Gameware Development keys correctly point to: " +
            detectedGame;
    } else {
        record.status = DiagnosticStatus::Fail;
        record.details =
            "MISMATCH detected for " + std::to_string(mismatches) + " company name(s):\n" + lines;
        record.recommendation =
            "Use 'Fix Registry' to update all registry keys to: " + detectedGame;
    }

    RegistryFixer::FixAnalysis analysis =
        RegistryFixer::analyzeFixes(system_, detectedGame, mainDirectory, catalogueDirectory);
    // A value withheld from the fixes is named on a line of its own, after the others.
    if (!analysis.withheldLines.empty()) {
        if (mismatches == 0) record.details += "\n";
        record.details += analysis.withheldLines;
    }
    results.push_back(record);
    registryFixes = std::move(analysis.fixes);
    withheldFixes = analysis.withheld;

    std::size_t flagged = 0;
    for (const RegistryFix& fix : registryFixes) {
        if (fix.needsUpdate) ++flagged;
    }
    if (flagged > 0) {
        results.push_back({"Registry Fixes Available",
                           std::to_string(flagged) + " registry key(s) need updating",
                           DiagnosticStatus::Warn, DiagnosticCategory::Registry,
                           "Click 'Fix Registry' button to apply fixes"});
    }
}
