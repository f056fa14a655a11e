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
    return hostEngineScanOnce(system_, memo, processes, search_);
}

std::optional<BridgeFinding> DiagnosticRunner::linuxEngineBridge() {
    const std::optional<HostEngineScan>& scan = hostScan();
    if (!scan || scan->linuxEngines.empty()) return std::nullopt;
    return bridgeOnce(system_, memo, search_);
}
