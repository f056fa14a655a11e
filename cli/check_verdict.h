// The verdict for scripts: whether the engine's tools can work as things are. A healthy
// machine always has failing rows (the shared memory of the games that do not run), so
// the verdict looks at the two things that matter: the connection test and the fix list.
#pragma once

#include <cstddef>
#include <string>

#include "diagnostics/runner_state.h"

struct CheckVerdict {
    bool engineAnswered = false;  // the connection test passed
    std::size_t fixesNeeded = 0;  // registry values the fix list would write
    std::string message;          // one line, no line feed, control bytes escaped

    bool ok() const { return engineAnswered && fixesNeeded == 0; }
};

CheckVerdict judgeForScripts(const RunnerState& state);
