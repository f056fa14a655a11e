#include "platform/crash_report.h"

// A crash here ends the process through a signal (SIGSEGV and the like), which the shell
// and every parent see as a failure: nothing to install.
void reportCrashesOnStandardError() {}
