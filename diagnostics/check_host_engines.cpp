// Engines that this session cannot see: an engine under Wine in another prefix (each
// prefix has its own wineserver, so its processes and objects are invisible here), and
// the Linux engine lc2e, which takes CAOS on a TCP port of localhost instead of shared
// memory. Both are found in the host's process list, searched once a run (the process
// check may have made the search already). Under Wine the list is read only when this
// session holds no engine process, so a healthy run costs nothing; the native build has
// no session and always looks.
#include <utility>
#include <vector>

#include "diagnostics/bridge.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/engine_game.h"
#include "diagnostics/host_engine_scan.h"
#include "diagnostics/linux_engines.h"
#include "diagnostics/other_prefix_engines.h"

void DiagnosticRunner::checkHostEngines() {
    const std::optional<HostEngineScan>& scan = hostScan();
    if (!scan) return;
    reportOtherPrefixEngines(system_, scan->foreign, scan->ownPrefix, results, otherPrefixEngines);
    reportUnknownPrefixEngines(scan->unknown, scan->ownPrefix, results);
    unknownPrefixEngines = scan->unknown;

    if (scan->linuxEngines.empty()) return;
    // The bridge is looked for before the rows are made, since a working one changes their
    // advice; its own row comes at the end of the run.
    const std::optional<BridgeFinding>& runBridge = linuxEngineBridge();
    std::vector<const HostProcess*> engines;
    for (const HostProcess& process : scan->linuxEngines) engines.push_back(&process);
    std::vector<DiagnosticResult> rows = linuxEngineRows(system_, engines, runBridge, linuxEngines);
    for (std::size_t i = 0; i < rows.size() && i < engines.size(); ++i) {
        // Each names its game too, so that engines of two games are told apart.
        const HostProcess& engine = *engines[i];
        rows[i].details +=
            "; it" + engineGamePart(system_, linuxMachineCfg(system_, engine.pid, engine.argv0),
                                    "the path of its program cannot be read", GameNameBytes::Host);
        results.push_back(std::move(rows[i]));
    }
}
