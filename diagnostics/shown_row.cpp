#include "diagnostics/shown_row.h"

#include "diagnostics/control_bytes.h"

std::string shownText(const std::string& text, TextKind kind) {
    return kind == TextKind::Host ? escapeControlBytes(text) : text;
}

DiagnosticResult shownRow(const DiagnosticResult& result) {
    DiagnosticResult shown = result;
    shown.testName = shownText(result.testName, result.textKind);
    shown.details = shownText(result.details, result.textKind);
    shown.recommendation = shownText(result.recommendation, result.textKind);
    return shown;
}
