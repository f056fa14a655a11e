// The running-game check: locates the engine directory, reads its machine.cfg and, when
// a specific game is named there, records the game and its two directories.
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/engine_locator.h"
#include "diagnostics/machine_cfg.h"

void DiagnosticRunner::detectRunningGame() {
    DiagnosticResult result{"Actual Running Game Detection", "", DiagnosticStatus::Pass,
                            DiagnosticCategory::Platform, ""};

    // The directory is located anew for each lookup below; nothing is cached.
    if (findEngineDirectory(system_).empty()) {
        result.status = DiagnosticStatus::Info;
        result.details = "Could not determine engine working directory";
        results.push_back(result);
        return;
    }

    const std::string game = identifyGame(system_, machineCfgPath(system_, ""));
    if (game == kGenericEngineName) {
        result.status = DiagnosticStatus::Warn;
        result.details = "Could not determine specific game name from machine.cfg";
        result.recommendation = "Check that machine.cfg exists and contains 'Game Name' key";
    } else {
        result.details = "Detected: " + game;
        detectedGame = game;
        mainDirectory = readCfgDirectory(system_, "Main Directory", machineCfgPath(system_, ""));
        catalogueDirectory =
            readCfgDirectory(system_, "Catalogue Directory", machineCfgPath(system_, ""));
    }
    results.push_back(result);
}
