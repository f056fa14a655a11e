// The state the checks before one of them leave: taken once, put back before each timed
// call, so that a benchmark times that one check alone over the state a whole run would
// give it.
#pragma once

#include <cstddef>

#include "diagnostics/diagnostic_runner.h"

// The state before check number `index` of DiagnosticRunner::checks(), the earlier checks
// made on an empty runner.
inline RunnerState stateBeforeCheck(DiagnosticRunner& runner, std::size_t index) {
    runner.state() = RunnerState{};
    for (std::size_t i = 0; i < index; ++i) (runner.*DiagnosticRunner::checks()[i].run)();
    return runner.state();
}
