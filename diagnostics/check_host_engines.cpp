// Engines that this session cannot see: an engine under Wine in another prefix (each
// prefix has its own wineserver, so its processes and objects are invisible here), and
// the Linux engine lc2e, which takes CAOS on a TCP port of localhost instead of shared
// memory. Both are found in the host's process list, searched once a run (the process
// check may have made the search already). Under Wine the list is read only when this
// session holds no engine process, so a healthy run costs nothing; the native build has
// no session and always looks. The search reads the host under one deadline; what it
// cut is said in a row of its own, after the engines' rows.
#include <utility>
#include <vector>

#include "diagnostics/bridge.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/host_engine_scan.h"
#include "diagnostics/linux_engines.h"
#include "diagnostics/other_prefix_engines.h"
#include "diagnostics/search_deadline.h"

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

DiagnosticResult searchCutRow(const SearchCut& cut) {
    std::vector<std::string> parts = cut.engines;
    if (cut.unreadProcesses > 0) {
        parts.push_back(std::to_string(cut.unreadProcesses) + " of the host's processes");
    }
    return {kSearchCutRowName,
            "stopped at its deadline of " + std::to_string(kSearchDeadlineMs) +
                " ms before it had looked at " + listed(parts),
            DiagnosticStatus::Warn, DiagnosticCategory::Process,
            "The host's files were slow to read (a busy system, or processes with very many "
            "open files): run the check again once the host is less busy"};
}

}  // namespace

void DiagnosticRunner::checkHostEngines() {
    const std::optional<HostEngineScan>& scan = hostScan();
    if (!scan) return;
    SearchDeadlineSystem deadline(system_, memo.searchTime);
    SearchCut cut = scan->cut;
    reportOtherPrefixEngines(deadline, scan->foreign, scan->ownPrefix, results, otherPrefixEngines,
                             cut.engines);
    reportUnknownPrefixEngines(scan->unknown, scan->ownPrefix, results);
    unknownPrefixEngines = scan->unknown;

    if (!scan->linuxEngines.empty()) {
        // The bridge is looked for before the rows are made, since a working one changes
        // their advice; its own row comes at the end of the run.
        const std::optional<BridgeFinding>& runBridge = linuxEngineBridge();
        std::vector<const HostProcess*> engines;
        for (const HostProcess& process : scan->linuxEngines) engines.push_back(&process);
        for (DiagnosticResult& row :
             linuxEngineRows(deadline, engines, runBridge, linuxEngines, cut.engines)) {
            results.push_back(std::move(row));
        }
    }
    if (!cut.empty()) results.push_back(searchCutRow(cut));
}
