// How the program's output reaches a console or a terminal. Into a file or a pipe the
// report's bytes go as they are. On a console each run of text is shown as the
// characters it holds, read by its kind (the code page, or the host's UTF-8), and what
// would act on the terminal instead of showing is written out as \xNN: the control bytes
// other than line feed and tab, the C1 control characters (U+0080 to U+009F) and bytes
// that are no character at all. An escape sequence from an engine reply, a registry value
// or a path then shows as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/report_pieces.h"
#include "platform/system_api.h"

// The two streams the program writes to: the report, and the --check line and failures.
enum class StandardStream { Output, Error };

// True when the stream is a console (GetConsoleMode succeeds on it; MinGW's _isatty is
// true for NUL too, so it is not used) or, on other systems, a terminal.
bool standardStreamIsConsole(StandardStream stream);
inline bool standardOutputIsConsole() {
    return standardStreamIsConsole(StandardStream::Output);
}

// UTF-8 text as a terminal shows it safely: every control byte but line feed and tab, each
// C1 control character (as the bytes of its UTF-8 form, \xC2\x80 to \xC2\x9F) and each byte
// that is not part of well-formed UTF-8 written as \xNN; the rest unchanged.
std::string escapedForTerminal(std::string_view text);

// The report as the characters a console shows: code-page pieces read in the ANSI code
// page through `system`, their control bytes written out as \xNN before and their C1
// characters as \xNN of the code point after (in Windows-1252 the five bytes that read as
// C1 characters read as the code point of the same number); host pieces read as UTF-8
// after escapedForTerminal.
std::u16string consoleCharacters(const std::vector<ReportPiece>& pieces, SystemApi& system);

// The JSON document for a terminal: each C1 control character, which JSON may hold as it
// is, written as its \u escape instead, so that the document means the same.
std::string jsonForTerminal(std::string_view json);

// Writes `characters` to the console on `stream` as characters (WriteConsoleW), so that
// the console's own code page plays no part. False when the console took less.
// Windows only.
bool writeConsoleCharacters(std::u16string_view characters,
                            StandardStream stream = StandardStream::Output);
