// The search of the host's process list for engines this session cannot see: engines
// under Wine in other prefixes, and the Linux engine lc2e. Made once a run, so that the
// process check's row, made before the rows of the search, speaks of the same findings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diagnostics/beyond_session_search.h"
#include "diagnostics/diagnostic_types.h"
#include "diagnostics/host_proc.h"
#include "diagnostics/other_prefix_engines.h"
#include "diagnostics/search_deadline.h"
#include "platform/system_api.h"

struct RunMemo;

struct HostEngineScan {
    std::optional<std::string> ownPrefix;      // this program's prefix; nothing outside Wine
    std::vector<ForeignEngine> foreign;        // engines in other prefixes, in the host's order
    std::vector<UnknownPrefixEngine> unknown;  // engines whose prefix cannot be read
    std::vector<HostProcess> linuxEngines;     // each lc2e, in the host's order
    SearchCut cut;                             // what the search's deadline left unread

    bool operator==(const HostEngineScan& other) const;
};

// The run's scan: the one made already, or made now and kept. Nothing when it does not
// apply (under Wine with an engine in this session, which is reached the usual way) or
// the host's processes cannot be read. `sessionEngines` are the engines the process
// check found in this session; in the native build they are host processes too, and are
// told of there rather than a second time here. Nothing, and nothing read, when the run
// does not search beyond the session.
const std::optional<HostEngineScan>& hostEngineScanOnce(
    SearchDeadlineSystem& system, RunMemo& memo,
    const std::vector<EngineProcessInfo>& sessionEngines, BeyondSessionSearch search);
