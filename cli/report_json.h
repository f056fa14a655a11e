// The report as one JSON document (schema 1) for scripts and support threads: the same
// run as the text report, with the records' fields apart, the fix list, the detected game
// and the verdict. docs/report-json.md describes every field.
#pragma once

#include <string>

#include "cli/check_verdict.h"
#include "diagnostics/runner_state.h"
#include "platform/system_api.h"

// Pretty-printed, UTF-8, ending in one line feed. `system` converts the runner's text
// and tells which Wine, if any, runs the program.
std::string reportJson(const RunnerState& state, SystemApi& system, const CheckVerdict& verdict);
