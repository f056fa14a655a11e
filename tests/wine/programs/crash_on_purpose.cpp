// crash-on-purpose: installs the crash report as the shipped programs do, then writes
// through a null pointer. The test expects the report on standard error and a non-zero
// exit code, never the 0 that Wine gives an unhandled fault.
#include <cstdio>

#include "platform/crash_report.h"

int main() {
    reportCrashesOnStandardError();
    std::fputs("about to crash\n", stdout);
    std::fflush(stdout);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    std::fputs("still running\n", stdout);
    return 0;
}
