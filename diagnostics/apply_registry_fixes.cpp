#include "diagnostics/diagnostic_runner.h"

// Not yet built: nothing is written.
bool DiagnosticRunner::applyRegistryFixes(std::vector<std::string>& errors) {
    errors.clear();
    return true;
}
