// The seven checks in the order a run makes them, and what the checks before one check
// leave in the runner: taken once, put back before each timed call, so that a benchmark
// times that one check alone over the state a whole run would give it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"

using RunnerCheck = void (DiagnosticRunner::*)();

struct NamedCheck {
    const char* name;
    RunnerCheck check;
};

inline constexpr NamedCheck kChecksInOrder[] = {
    {"checkPlatform", &DiagnosticRunner::checkPlatform},
    {"checkEngineProcesses", &DiagnosticRunner::checkEngineProcesses},
    {"detectRunningGame", &DiagnosticRunner::detectRunningGame},
    {"checkDefaultGame", &DiagnosticRunner::checkDefaultGame},
    {"analyzeRegistryMismatches", &DiagnosticRunner::analyzeRegistryMismatches},
    {"checkSharedMemory", &DiagnosticRunner::checkSharedMemory},
    {"checkConnection", &DiagnosticRunner::checkConnection},
};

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
};

// The state before check number `index` of a run, the earlier checks made on an empty
// runner.
inline RunnerState stateBeforeCheck(DiagnosticRunner& runner, std::size_t index) {
    RunnerState{}.restore(runner);
    for (std::size_t i = 0; i < index; ++i) (runner.*kChecksInOrder[i].check)();
    return RunnerState::of(runner);
}
