// The diagnostic state of one run and the object that runs every check in its fixed
// order. Each check is a member defined in a file of its own beside this one.
#pragma once

#include <string>
#include <vector>

#include "diagnostics/diagnostic_types.h"
#include "platform/system_api.h"

class DiagnosticRunner {
public:
    explicit DiagnosticRunner(SystemApi& system = defaultSystem());
    DiagnosticRunner(const DiagnosticRunner&) = delete;
    DiagnosticRunner& operator=(const DiagnosticRunner&) = delete;

    // Empties the state and runs the seven checks in order.
    void runAll();
    // The plain-text report of the current state; reads only.
    std::string generateReport() const;
    // Writes the flagged entries of registryFixes; `errors` gets one text per failure.
    bool applyRegistryFixes(std::vector<std::string>& errors);

    SystemApi& system() const { return system_; }

    // The checks, in the order runAll makes them. Public so tests can drive one check
    // over a state they set up; the tool itself calls them only through runAll.
    void checkPlatform();
    void checkEngineProcesses();
    void detectRunningGame();
    void checkDefaultGame();
    void analyzeRegistryMismatches();
    void checkSharedMemory();
    void checkConnection();

    std::vector<DiagnosticResult> results;
    std::vector<EngineProcessInfo> processes;
    std::vector<RegistryFix> registryFixes;
    std::string detectedGame;
    std::string mainDirectory;
    std::string catalogueDirectory;

private:
    SystemApi& system_;
};
