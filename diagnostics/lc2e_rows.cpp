#include "diagnostics/lc2e_rows.h"

namespace lc2e_rows {
namespace {

constexpr const char* kName = "Linux Engine (lc2e)";

std::string advice(const std::string& portText) {
    return "Windows tools reach the Linux engine only through a bridge that hosts its "
           "shared memory in their own Wine prefix; native tools use " +
           portText;
}

std::string portText(std::uint16_t port) {
    return "port " + std::to_string(port);
}

// A row whose port is not known to be the engine's: the advice names the port file.
DiagnosticResult failed(std::string details) {
    return {kName, std::move(details), DiagnosticStatus::Fail, DiagnosticCategory::Process,
            advice("the port in ~/.creaturesengine/port")};
}

// A row about the engine's own port: the advice names it.
DiagnosticResult failedOn(std::string details, std::uint16_t port) {
    return {kName, std::move(details), DiagnosticStatus::Fail, DiagnosticCategory::Process,
            advice(portText(port))};
}

}  // namespace

std::string who(std::uint32_t pid) {
    return "lc2e (PID " + std::to_string(pid) + ")";
}

DiagnosticResult answered(const std::string& who, std::uint16_t port) {
    return {kName, who + " answered on " + portText(port), DiagnosticStatus::Warn,
            DiagnosticCategory::Process, advice(portText(port))};
}

DiagnosticResult homeUnknown(const std::string& who) {
    return failed(who + ": its HOME cannot be read, so its port is unknown");
}

DiagnosticResult ended(const std::string& who) {
    return failed(who + ": it ended before its port could be read");
}

DiagnosticResult environmentTooLong(const std::string& who) {
    return failed(who + ": its environment is longer than can be read, so its port is unknown");
}

DiagnosticResult noPortFile(const std::string& who, const std::string& home) {
    return failed(who + ": no port file in " + home + "/.creaturesengine, " + home +
                  "/.dockingstation or " + home + "/.creatures3");
}

DiagnosticResult badPortFile(const std::string& who, const std::string& path) {
    return failed(who + ": " + path + " holds no valid port");
}

DiagnosticResult unreadablePortFile(const std::string& who, const std::string& path,
                                    const std::optional<std::string>& owner) {
    return failed(who + ": " + path + " is there but cannot be read by this tool" +
                  (owner ? " (" + *owner + ")" : std::string()));
}

DiagnosticResult notItsOwnSocket(const std::string& who, std::uint16_t port) {
    return failed(who + ": " + portText(port) + " is not one of its own sockets; no CAOS sent");
}

DiagnosticResult sharedPort(const std::string& who, std::uint16_t port) {
    return failed(who + ": another program also listens on " + portText(port) +
                  " and could take the connection; no CAOS sent");
}

DiagnosticResult exchangeEnded(const std::string& who, const TcpTarget& target,
                               TcpOutcome outcome) {
    const std::string port = portText(target.port);
    switch (outcome) {
        case TcpOutcome::Closed:
            return failedOn(who + ": " + port + " closed without a reply", target.port);
        case TcpOutcome::Refused:
            return failedOn(who + ": " + port + " refused the connection", target.port);
        case TcpOutcome::Unreachable: {
            const char* address = target.address == LoopbackAddress::Ipv6 ? "[::1]" : "127.0.0.1";
            return failedOn(who + ": its socket on " + port + " is reached only at " + address +
                                ", which cannot be reached from here; no CAOS sent",
                            target.port);
        }
        case TcpOutcome::TimedOut:
            return failedOn(who + ": no answer on " + port + " within 5000 ms", target.port);
        case TcpOutcome::TooLong:
            return failedOn(who + ": the answer on " + port + " is longer than 1 MiB", target.port);
        case TcpOutcome::NotStarted:
            return failedOn(who + ": the exchange on " + port +
                                " could not start in time: the other engines' exchanges took "
                                "the 5000 ms",
                            target.port);
        case TcpOutcome::Failed: break;
    }
    return failedOn(who + ": the exchange on " + port + " failed", target.port);
}

}  // namespace lc2e_rows
