// One check's row in a whole run, for tests that look at that row alone.
#pragma once

#include <algorithm>
#include <string>

#include "diagnostics/diagnostic_runner.h"

// The first row of the run named `name`, or null when the run has none.
inline const DiagnosticResult* resultNamed(const DiagnosticRunner& runner,
                                           const std::string& name) {
    const auto found =
        std::find_if(runner.results.begin(), runner.results.end(),
                     [&name](const DiagnosticResult& result) { return result.testName == name; });
    return found == runner.results.end() ? nullptr : &*found;
}
