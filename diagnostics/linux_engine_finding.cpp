#include "diagnostics/linux_engine_finding.h"

const char* linuxEngineOutcomeWord(LinuxEngineOutcome outcome) {
    switch (outcome) {
        case LinuxEngineOutcome::Answered: return "answered";
        case LinuxEngineOutcome::HomeUnreadable: return "home-unreadable";
        case LinuxEngineOutcome::Ended: return "ended";
        case LinuxEngineOutcome::EnvironmentTooLong: return "environment-too-long";
        case LinuxEngineOutcome::NoPortFile: return "no-port-file";
        case LinuxEngineOutcome::UnreadablePortFile: return "unreadable-port-file";
        case LinuxEngineOutcome::InvalidPortFile: return "invalid-port-file";
        case LinuxEngineOutcome::NotItsSocket: return "not-its-socket";
        case LinuxEngineOutcome::SharedPort: return "shared-port";
        case LinuxEngineOutcome::Unreachable: return "unreachable";
        case LinuxEngineOutcome::Refused: return "refused";
        case LinuxEngineOutcome::NotStarted: return "not-started";
        case LinuxEngineOutcome::TimedOut: return "timed-out";
        case LinuxEngineOutcome::TooLong: return "too-long";
        case LinuxEngineOutcome::ClosedWithoutReply: return "closed-without-reply";
        case LinuxEngineOutcome::ExchangeFailed: return "exchange-failed";
    }
    return "";
}
