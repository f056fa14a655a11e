// The engine process check: every running process whose file name is an engine's,
// in snapshot order, with its image path when it can be obtained.
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/beyond_session_texts.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/engine_names.h"
#include "diagnostics/host_engine_scan.h"
#include "diagnostics/process_image.h"

void DiagnosticRunner::checkEngineProcesses() {
    processes.clear();

    // The snapshot is taken, walked and closed by the system call; the run keeps the
    // entries for the engine directory search, and no handle is held.
    if (const std::vector<ProcessEntry>* entries = snapshotOnce(system_, memo)) {
        for (const ProcessEntry& entry : *entries) {
            std::string exeName = narrowLowBytes(entry.exeName);
            if (!isEngineExecutableName(exeName)) continue;
            // A process that has ended or refuses the query is still listed, without a path.
            // Both forms are asked, and kept for the engine directory search.
            std::string imagePath = imagePathsOnce(system_, memo, entry.pid).path;
            processes.push_back({std::move(exeName), entry.pid, std::move(imagePath)});
        }
    }

    DiagnosticResult result{"Engine Process Detection", "", DiagnosticStatus::Pass,
                            DiagnosticCategory::Process, ""};
    if (processes.empty()) {
        result.status = DiagnosticStatus::Fail;
        result.details = "No engine processes found";
        result.recommendation = "Start the Creatures engine (Docking Station, Creatures 3, etc.)";
        // An engine that runs where this session cannot see it is not to be started: the
        // search beyond the session is made now, and its rows follow this one.
        if (const std::optional<HostEngineScan>& scan = hostScan()) {
            const BeyondSession finding = beyondSessionFinding(
                !scan->foreign.empty() || !scan->unknown.empty(), !scan->linuxEngines.empty());
            if (finding != BeyondSession::None)
                result.recommendation = engineProcessAdvice(finding);
        }
    } else {
        result.details = "Found " + std::to_string(processes.size()) + " process(es): ";
        for (std::size_t i = 0; i < processes.size(); ++i) {
            if (i > 0) result.details += ", ";
            result.details +=
                processes[i].exeName + " (PID " + std::to_string(processes[i].pid) + ")";
        }
    }
    results.push_back(result);
}
