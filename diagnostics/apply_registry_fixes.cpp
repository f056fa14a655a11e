#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/registry_fixer.h"

// Writes the flagged entries of the latest analysis; the runner's own state is left as it is.
bool DiagnosticRunner::applyRegistryFixes(std::vector<std::string>& errors) {
    return RegistryFixer::applyFixes(system_, registryFixes, errors);
}
