// Every row the check for the Linux engine (lc2e) gives, in one place: its name, its
// details for each state, its advice. `who` is "lc2e (PID " + pid + ")".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diagnostics/diagnostic_types.h"
#include "platform/system_api.h"

namespace lc2e_rows {

std::string who(std::uint32_t pid);

// It took the CAOS and answered: reachable, but not through shared memory.
DiagnosticResult answered(const std::string& who, std::uint16_t port);

// The port could not be learned, or was not used: no CAOS was sent.
DiagnosticResult homeUnknown(const std::string& who);
DiagnosticResult ended(const std::string& who);
DiagnosticResult environmentTooLong(const std::string& who);
DiagnosticResult noPortFile(const std::string& who, const std::string& home);
DiagnosticResult badPortFile(const std::string& who, const std::string& path);
// `owner` says who owns the file and its mode, where the host tells them.
DiagnosticResult unreadablePortFile(const std::string& who, const std::string& path,
                                    const std::optional<std::string>& owner);
DiagnosticResult notItsOwnSocket(const std::string& who, std::uint16_t port);
DiagnosticResult sharedPort(const std::string& who, std::uint16_t port);

// The exchange on its own socket at `target` ended without an answer.
DiagnosticResult exchangeEnded(const std::string& who, const TcpTarget& target, TcpOutcome outcome);

}  // namespace lc2e_rows
