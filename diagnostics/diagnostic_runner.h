// The diagnostic state of one run and the object that runs every check in its fixed
// order. Each check is a member defined in a file of its own beside this one, declared by
// its one row in the table of check_table.h, which checks() returns.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/beyond_session_search.h"
#include "diagnostics/bridge.h"
#include "diagnostics/check_table.h"
#include "diagnostics/diagnostic_types.h"
#include "diagnostics/host_engine_scan.h"
#include "diagnostics/runner_state.h"
#include "platform/system_api.h"

class DiagnosticRunner : public RunnerState {
public:
    using Check = void (DiagnosticRunner::*)();
    struct NamedCheck {
        std::string_view name;
        Check run;
        // The kind of text of the rows the check adds; runAll tags each of them so.
        TextKind rows = TextKind::CodePage;
    };

    explicit DiagnosticRunner(SystemApi& system = defaultSystem(),
                              BeyondSessionSearch search = BeyondSessionSearch::On);
    DiagnosticRunner(const DiagnosticRunner&) = delete;
    DiagnosticRunner& operator=(const DiagnosticRunner&) = delete;

    // Every check, in the order runAll makes them: the one list of the checks.
    static std::span<const NamedCheck> checks();

    // Empties the state and runs every check of checks(), in order.
    void runAll();
    // The plain-text report of the current state; reads only.
    std::string generateReport() const;
    // Writes the flagged entries of registryFixes; `errors` gets one text per failure.
    bool applyRegistryFixes(std::vector<std::string>& errors);

    SystemApi& system() const { return system_; }
    // The runner's fields as one value, to take or to put back whole.
    RunnerState& state() { return *this; }
    const RunnerState& state() const { return *this; }

    // The checks, one member for each row of the table in check_table.h, each defined in a
    // file of its own. Public so tests can drive one check over a state they set up; the
    // tool itself calls them only through runAll.
#define QUENLARK_DECLARE_CHECK(member, rows) void member();
    QUENLARK_CHECKS(QUENLARK_DECLARE_CHECK)
#undef QUENLARK_DECLARE_CHECK

private:
    // The run's search of the host, or nothing when this runner does not search.
    const std::optional<HostEngineScan>& hostScan();
    // The run's bridge, looked for only when the search found lc2e, whose bridge it is.
    std::optional<BridgeFinding> linuxEngineBridge();

    SystemApi& system_;
    BeyondSessionSearch search_;
};
