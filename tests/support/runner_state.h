// Everything a run leaves in a DiagnosticRunner, as one value: taken from a runner,
// compared, and put back into it (so a benchmark can time one check over the state the
// checks before it leave).
#pragma once

#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"

struct RunnerState {
    std::vector<DiagnosticResult> results;
    std::vector<EngineProcessInfo> processes;
    std::vector<RegistryFix> registryFixes;
    std::string detectedGame;
    std::string mainDirectory;
    std::string catalogueDirectory;

    static RunnerState of(const DiagnosticRunner& runner) {
        return {runner.results,      runner.processes,     runner.registryFixes,
                runner.detectedGame, runner.mainDirectory, runner.catalogueDirectory};
    }

    void restore(DiagnosticRunner& runner) const {
        runner.results = results;
        runner.processes = processes;
        runner.registryFixes = registryFixes;
        runner.detectedGame = detectedGame;
        runner.mainDirectory = mainDirectory;
        runner.catalogueDirectory = catalogueDirectory;
    }

    bool operator==(const RunnerState&) const = default;
};
