#include "diagnostics/diagnostic_runner.h"

// Not yet built: appends nothing.
void DiagnosticRunner::analyzeRegistryMismatches() {}
