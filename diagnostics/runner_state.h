// Everything one run leaves in a DiagnosticRunner, as one value: the records, what the
// checks found, and what the run has already asked the system. The runner is this value
// plus its system; a test or a benchmark can take it, compare it, and put it back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/bridge.h"
#include "diagnostics/diagnostic_types.h"
#include "diagnostics/linux_engine_finding.h"
#include "diagnostics/run_memo.h"

struct RunnerState {
    std::vector<DiagnosticResult> results;
    std::vector<EngineProcessInfo> processes;
    std::vector<RegistryFix> registryFixes;
    // How many entries of registryFixes the analysis would have flagged but withheld.
    std::size_t withheldFixes = 0;
    std::string detectedGame;
    std::string mainDirectory;
    std::string catalogueDirectory;
    // Engines found in other Wine prefixes, as their rows name them.
    std::vector<OtherPrefixEngine> otherPrefixEngines;
    // Engines under Wine whose prefix cannot be told, as their row names them.
    std::vector<UnknownPrefixEngine> unknownPrefixEngines;
    // Each Linux engine (lc2e) found beyond the session, in the order of its rows.
    std::vector<LinuxEngineFinding> linuxEngines;
    // A bridge this session holds for an engine elsewhere, and what its exchange gave.
    std::optional<BridgeFinding> bridge;
    // The process snapshot and the machine.cfg of this run, asked once; runAll empties it.
    RunMemo memo;

    bool operator==(const RunnerState&) const = default;
};
