#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "connection/access_refused.h"
#include "connection/create_connection.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/refused_access_texts.h"

namespace {

// A CAOS script that prints one word; the engine's answer is not compared with anything.
const std::string kTestScript = "execute\nouts \"DiagnosticTest\"";

void exchange(SystemApi& system, DiagnosticResult& result) {
    using namespace CreatureConnection;
    const std::unique_ptr<IConnection> connection = createConnection(0, system);
    if (!connection) {
        result.status = DiagnosticStatus::Fail;
        result.details = "Failed to create connection object";
        return;
    }
    if (!connection->connect()) {
        const std::string lastError = connection->getStatus().lastError;
        result.status = DiagnosticStatus::Fail;
        result.details = "Connection failed: " + lastError;
        result.recommendation =
            namesRefusedAccess(lastError)
                ? kSameRightsAdvice
                : "Check that the engine is running and IPC is set up correctly";
        return;
    }

    std::string reply;
    std::int32_t resultCode = 0;
    const bool answered = connection->execute(kTestScript, reply, resultCode);
    connection->disconnect();
    if (!answered) {
        const std::string lastError = connection->getStatus().lastError;
        result.status = DiagnosticStatus::Fail;
        result.details = "Failed to execute: " + lastError;
        result.recommendation = namesRefusedAccess(lastError)
                                    ? kSameRightsAdvice
                                    : "Engine connection failed - check IPC setup";
    } else if (resultCode != 0) {
        result.status = DiagnosticStatus::Fail;
        result.details = "CAOS error (code " + std::to_string(resultCode) + "): " + reply;
        result.recommendation = "Connection works but CAOS execution failed";
    } else {
        result.status = DiagnosticStatus::Pass;
        result.details = "Successfully executed test command";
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
    } else {
        // The one place that catches: whatever goes wrong becomes this check's result.
        // The connection is destroyed inside exchange() on every path, unwinding included.
        try {
            exchange(system(), result);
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
