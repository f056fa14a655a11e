#include <exception>
#include <string>
#include <utility>

#include "connection/access_refused.h"
#include "diagnostics/beyond_session_texts.h"
#include "diagnostics/bridge.h"
#include "diagnostics/caos_round_trip.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/refused_access_texts.h"

namespace {

// The connection test's words for one exchange with Docking Station's objects; the
// engine's answer is not compared with anything.
void judge(const CaosRoundTrip& trip, DiagnosticResult& result) {
    using CreatureConnection::namesRefusedAccess;
    using Outcome = CaosRoundTrip::Outcome;
    switch (trip.outcome) {
        case Outcome::NoConnection:
            result.status = DiagnosticStatus::Fail;
            result.details = "Failed to create connection object";
            return;
        case Outcome::ConnectFailed:
            result.status = DiagnosticStatus::Fail;
            result.details = "Connection failed: " + trip.lastError;
            result.recommendation =
                namesRefusedAccess(trip.lastError)
                    ? kSameRightsAdvice
                    : "Check that the engine is running and IPC is set up correctly";
            return;
        case Outcome::ExecuteFailed:
            result.status = DiagnosticStatus::Fail;
            result.details = "Failed to execute: " + trip.lastError;
            result.recommendation = namesRefusedAccess(trip.lastError)
                                        ? kSameRightsAdvice
                                        : "Engine connection failed - check IPC setup";
            return;
        case Outcome::Answered:
            if (trip.resultCode != 0) {
                result.status = DiagnosticStatus::Fail;
                result.details =
                    "CAOS error (code " + std::to_string(trip.resultCode) + "): " + trip.reply;
                result.recommendation = "Connection works but CAOS execution failed";
            } else {
                result.status = DiagnosticStatus::Pass;
                result.details = "Successfully executed test command";
            }
            return;
    }
}

}  // namespace

void DiagnosticRunner::checkConnection() {
    DiagnosticResult result;
    result.testName = "Connection Test";
    result.category = DiagnosticCategory::Connection;

    if (processes.empty()) {
        result.status = DiagnosticStatus::Info;
        result.details = "Skipped (no engine process detected)";
        if (const BeyondSession finding = beyondSessionFinding(state());
            finding != BeyondSession::None) {
            result.recommendation =
                skippedConnectionAdvice(finding, linuxEngineBridge().has_value());
        }
    } else {
        // The one place that catches: whatever goes wrong becomes this check's result.
        try {
            judge(caosRoundTrip(system()), result);
        } catch (const std::exception& error) {
            result.status = DiagnosticStatus::Fail;
            result.details = std::string("Exception during connection test: ") + error.what();
        } catch (...) {
            result.status = DiagnosticStatus::Fail;
            result.details = "Unknown exception during connection test";
        }
    }
    results.push_back(std::move(result));
}
