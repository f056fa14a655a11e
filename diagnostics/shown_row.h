// A row as the text report, the --check line and the window show it. Text read from the
// host may hold any byte, a line feed among them, which would start a line of its own in
// the report or the details box; so in a row of host text every control byte is written
// out as \xNN. Rows of this session's text are shown as they are; the JSON document keeps
// every row as it is and escapes it in its own way.
#pragma once

#include <string>

#include "diagnostics/diagnostic_types.h"

// `text` of `kind` as it is shown: for host text, each control byte (0x00 to 0x1F, 0x7F)
// written as \xNN; text of the code page unchanged.
std::string shownText(const std::string& text, TextKind kind);

// `result` with its name, details and recommendation as shownText makes them.
DiagnosticResult shownRow(const DiagnosticResult& result);
