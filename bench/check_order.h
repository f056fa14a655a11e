// The seven checks in the order a run makes them, and the state the checks before one of
// them leave: taken once, put back before each timed call, so that a benchmark times that
// one check alone over the state a whole run would give it.
#pragma once

#include <cstddef>

#include "diagnostics/diagnostic_runner.h"
#include "tests/support/runner_state.h"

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

// The state before check number `index` of a run, the earlier checks made on an empty
// runner.
inline RunnerState stateBeforeCheck(DiagnosticRunner& runner, std::size_t index) {
    RunnerState{}.restore(runner);
    for (std::size_t i = 0; i < index; ++i) (runner.*kChecksInOrder[i].check)();
    return RunnerState::of(runner);
}
