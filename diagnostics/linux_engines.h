// The rows for the Linux engine (lc2e), which has no shared memory and takes CAOS on a
// TCP port of localhost instead. Each lc2e's port comes from its port files or its
// user.cfg; CAOS goes only to a listening socket the engine holds, at that socket's own
// address. The exchanges of every lc2e run at once, in one call, within one time-out.
#pragma once

#include <optional>
#include <vector>

#include "diagnostics/bridge.h"
#include "diagnostics/diagnostic_types.h"
#include "diagnostics/host_proc.h"
#include "diagnostics/linux_engine_finding.h"
#include "diagnostics/search_deadline.h"
#include "platform/system_api.h"

// One "Linux Engine (lc2e)" row per process of `engines`, in their order, naming its game,
// whose advice names the bridge (or the run's `bridge`, when one runs); `findings` gets
// one record per row, beside it. An engine whose reads the search's deadline cut short
// gets neither, and no exchange: it is named in `cut`.
std::vector<DiagnosticResult> linuxEngineRows(SearchDeadlineSystem& system,
                                              const std::vector<const HostProcess*>& engines,
                                              const std::optional<BridgeFinding>& bridge,
                                              std::vector<LinuxEngineFinding>& findings,
                                              std::vector<std::string>& cut);
