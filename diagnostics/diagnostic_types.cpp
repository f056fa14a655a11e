#include "diagnostics/diagnostic_types.h"

const char* statusWord(DiagnosticStatus status) {
    switch (status) {
        case DiagnosticStatus::Pass: return "PASS";
        case DiagnosticStatus::Warn: return "WARN";
        case DiagnosticStatus::Fail: return "FAIL";
        case DiagnosticStatus::Info: return "INFO";
    }
    return "";
}

const char* categoryWord(DiagnosticCategory category) {
    switch (category) {
        case DiagnosticCategory::Platform: return "Platform";
        case DiagnosticCategory::Process: return "Process";
        case DiagnosticCategory::Registry: return "Registry";
        case DiagnosticCategory::SharedMemory: return "Shared Memory";
        case DiagnosticCategory::Socket: return "Socket";
        case DiagnosticCategory::Connection: return "Connection";
    }
    return "";
}
