// Everything one run leaves in a DiagnosticRunner, as one value: the records and what the
// checks found. The runner is this value plus its system; a test or a benchmark can take
// it, compare it, and put it back.
#pragma once

#include <string>
#include <vector>

#include "diagnostics/diagnostic_types.h"

struct RunnerState {
    std::vector<DiagnosticResult> results;
    std::vector<EngineProcessInfo> processes;
    std::vector<RegistryFix> registryFixes;
    std::string detectedGame;
    std::string mainDirectory;
    std::string catalogueDirectory;

    bool operator==(const RunnerState&) const = default;
};
