#include "cli/check_verdict.h"

#include <algorithm>

#include "connection/connection.h"
#include "diagnostics/control_bytes.h"

namespace {

const DiagnosticResult* connectionTest(const RunnerState& state) {
    const auto found =
        std::find_if(state.results.begin(), state.results.end(), [](const DiagnosticResult& r) {
            return r.category == DiagnosticCategory::Connection && r.testName == "Connection Test";
        });
    return found == state.results.end() ? nullptr : &*found;
}

std::string valuesNeedFixing(std::size_t count) {
    return std::to_string(count) +
           (count == 1 ? " registry value needs" : " registry values need") +
           " fixing (Fix Registry in quenlark.exe writes them)";
}

}  // namespace

CheckVerdict judgeForScripts(const RunnerState& state) {
    CheckVerdict verdict;
    // The connection test always speaks to this game's objects.
    const std::string game = CreatureConnection::ConnectionConfig{}.gameName;
    const DiagnosticResult* test = connectionTest(state);
    verdict.engineAnswered = test != nullptr && test->status == DiagnosticStatus::Pass;
    verdict.fixesNeeded = static_cast<std::size_t>(
        std::count_if(state.registryFixes.begin(), state.registryFixes.end(),
                      [](const RegistryFix& fix) { return fix.needsUpdate; }));

    if (verdict.engineAnswered) {
        verdict.message = game + " is reachable";
        verdict.message += verdict.fixesNeeded == 0
                               ? " and no registry fix is needed"
                               : ", but " + valuesNeedFixing(verdict.fixesNeeded);
    } else {
        verdict.message = game + " is not reachable: ";
        verdict.message +=
            test == nullptr ? "no connection test was run" : escapeControlBytes(test->details);
        if (verdict.fixesNeeded != 0)
            verdict.message += "; " + valuesNeedFixing(verdict.fixesNeeded);
    }
    return verdict;
}
