// The engine process check: every running process whose file name is an engine's,
// in snapshot order, with its image path when it can be obtained.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/engine_names.h"
#include "diagnostics/process_image.h"
#include "diagnostics/refused_access_texts.h"

void DiagnosticRunner::checkEngineProcesses() {
    processes.clear();
    // For each record: the process refused to be opened for its image path.
    std::vector<bool> refused;

    // The snapshot is taken, walked and closed by the system call; the run keeps the
    // entries for the engine directory search, and no handle is held.
    if (const std::vector<ProcessEntry>* entries = snapshotOnce(system_, memo)) {
        for (const ProcessEntry& entry : *entries) {
            std::string exeName = narrowLowBytes(entry.exeName);
            if (!isEngineExecutableName(exeName)) continue;
            // A process that has ended or refuses the query is still listed, without a path.
            ProcessImage image = queryProcessImage(system_, entry.pid);
            refused.push_back(image.refused);
            processes.push_back({std::move(exeName), entry.pid, std::move(image.path)});
        }
    }

    DiagnosticResult result{"Engine Process Detection", "", DiagnosticStatus::Pass,
                            DiagnosticCategory::Process, ""};
    if (processes.empty()) {
        result.status = DiagnosticStatus::Fail;
        result.details = "No engine processes found";
        result.recommendation = "Start the Creatures engine (Docking Station, Creatures 3, etc.)";
    } else {
        // A process that refused its path is still found; the row warns and says which.
        if (std::find(refused.begin(), refused.end(), true) != refused.end()) {
            result.status = DiagnosticStatus::Warn;
            result.recommendation = kSameRightsAdvice;
        }
        result.details = "Found " + std::to_string(processes.size()) + " process(es): ";
        for (std::size_t i = 0; i < processes.size(); ++i) {
            if (i > 0) result.details += ", ";
            result.details += processes[i].exeName + " (PID " + std::to_string(processes[i].pid);
            if (refused[i]) result.details += ", access refused";
            result.details += ")";
        }
    }
    results.push_back(result);
}
