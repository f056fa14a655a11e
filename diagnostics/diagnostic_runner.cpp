#include "diagnostics/diagnostic_runner.h"

#include "diagnostics/run_memo.h"

namespace {

constexpr DiagnosticRunner::NamedCheck kChecks[] = {
#define QUENLARK_CHECK_ROW(member, rows) {#member, &DiagnosticRunner::member, TextKind::rows},
    QUENLARK_CHECKS(QUENLARK_CHECK_ROW)
#undef QUENLARK_CHECK_ROW
};

}  // namespace

DiagnosticRunner::DiagnosticRunner(SystemApi& system, BeyondSessionSearch search)
    : system_(system), search_(search) {}

std::span<const DiagnosticRunner::NamedCheck> DiagnosticRunner::checks() {
    return kChecks;
}

void DiagnosticRunner::runAll() {
    state() = RunnerState{};
    for (const NamedCheck& check : checks()) {
        const std::size_t before = results.size();
        (this->*check.run)();
        for (std::size_t i = before; i < results.size(); ++i) results[i].textKind = check.rows;
    }
}

void DiagnosticRunner::checkPlatform() {
    results.push_back({"Platform Detection", "Windows", DiagnosticStatus::Pass,
                       DiagnosticCategory::Platform, ""});
}

const std::optional<HostEngineScan>& DiagnosticRunner::hostScan() {
    SearchDeadlineSystem deadline(system_, memo.searchTime);
    return hostEngineScanOnce(deadline, memo, processes, search_);
}

std::optional<BridgeFinding> DiagnosticRunner::linuxEngineBridge() {
    const std::optional<HostEngineScan>& scan = hostScan();
    if (!scan || scan->linuxEngines.empty()) return std::nullopt;
    // Through the search's deadline, which leaves the exchange's own waits out.
    SearchDeadlineSystem deadline(system_, memo.searchTime);
    return bridgeOnce(deadline, memo, search_);
}
