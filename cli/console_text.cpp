#include "cli/console_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "diagnostics/control_bytes.h"

bool standardOutputIsConsole() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE;
#else
    return ::isatty(STDOUT_FILENO) == 1;
#endif
}

std::string reportForStandardOutput(const std::string& report) {
    if (!standardOutputIsConsole()) return report;
    return escapeControlBytes(report, "\n\t");
}
