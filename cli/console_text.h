// How the report reaches standard output: byte for byte into a file or a pipe, and with
// its control bytes written out as \xNN when it goes to a console or a terminal, where
// an escape sequence from an engine reply, a registry value or a path would act.
#pragma once

#include <string>

// True when standard output is a console (GetConsoleMode succeeds on it; MinGW's
// _isatty is true for NUL too, so it is not used) or, on other systems, a terminal.
bool standardOutputIsConsole();

// `report` as it is, or, when standard output is a console, with every control byte
// other than line feed and tab written as \xNN.
std::string reportForStandardOutput(const std::string& report);
