#include "diagnostics/diagnostic_runner.h"

DiagnosticRunner::DiagnosticRunner(SystemApi& system) : system_(system) {}

void DiagnosticRunner::runAll() {
    results.clear();
    processes.clear();
    registryFixes.clear();
    detectedGame.clear();
    mainDirectory.clear();
    catalogueDirectory.clear();

    checkPlatform();
    checkEngineProcesses();
    detectRunningGame();
    checkDefaultGame();
    analyzeRegistryMismatches();
    checkSharedMemory();
    checkConnection();
}

void DiagnosticRunner::checkPlatform() {
    results.push_back({"Platform Detection", "Windows", DiagnosticStatus::Pass,
                       DiagnosticCategory::Platform, ""});
}
