// Whether the tools reach lc2e through a bridge: the connection test's exchange, made with
// the objects of the game that a bridge hosts. A bridge serves lc2e, so it is looked for
// only when the run found lc2e beyond the session; without lc2e, or without a bridge, the
// run is as it always was, with no exchange but the connection test's.
#include <string>
#include <utility>

#include "connection/access_refused.h"
#include "diagnostics/bridge_texts.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/refused_access_texts.h"

namespace {

DiagnosticResult bridgeRow(const BridgeFinding& bridge) {
    using Outcome = CaosRoundTrip::Outcome;
    DiagnosticResult row{kBridgeRowName, "", DiagnosticStatus::Fail, DiagnosticCategory::Connection,
                         ""};
    const std::string name = bridgeNameText(bridge);
    const CaosRoundTrip& trip = bridge.trip;
    if (!bridge.exception.empty()) {
        row.details = name + ": exception during the exchange: " + bridge.exception;
        return row;
    }
    switch (trip.outcome) {
        case Outcome::NoConnection:
            row.details = name + ": Failed to create connection object";
            break;
        case Outcome::ConnectFailed:
            row.details = name + ": Connection failed: " + trip.lastError;
            row.recommendation = CreatureConnection::namesRefusedAccess(trip.lastError)
                                     ? std::string(kSameRightsAdvice)
                                     : "Restart the program that hosts " + bridge.game +
                                           "'s shared memory (for lc2e, cpxinvrt.exe)";
            break;
        case Outcome::ExecuteFailed:
            row.details = name + ": Failed to execute: " + trip.lastError;
            row.recommendation = CreatureConnection::namesRefusedAccess(trip.lastError)
                                     ? std::string(kSameRightsAdvice)
                                     : "The program that hosts " + bridge.game +
                                           " took the request but did not answer: restart it "
                                           "(for lc2e, cpxinvrt.exe)";
            break;
        case Outcome::Answered:
            if (trip.resultCode == 0) {
                row.status = DiagnosticStatus::Pass;
                row.details = name + ", answered: " + shownReply(trip.reply);
            } else {
                row.details = name + ": CAOS error (code " + std::to_string(trip.resultCode) +
                              "): " + shownReply(trip.reply);
                row.recommendation =
                    "The bridge answers, but the engine behind it does not: check that its "
                    "relay runs and reaches the engine (for lc2e, cpxciesv.py on lc2e's port)";
            }
            break;
    }
    return row;
}

}  // namespace

void DiagnosticRunner::checkBridge() {
    bridge = linuxEngineBridge();
    if (bridge) results.push_back(bridgeRow(*bridge));
}
