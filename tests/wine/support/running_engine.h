// An engine for one test: a game directory with the emulator (or another peer program)
// copied in under an engine's file name, and running from there. The process ends before the
// directory is removed.
#pragma once

#include <string>
#include <vector>

#include "support/engine_emulator.h"
#include "support/game_install.h"

struct RunningEngine {
    RunningEngine(const std::string& folder, const std::string& machineCfg,
                  const std::vector<std::string>& args, const std::string& exeName = "engine.exe",
                  const std::string& program = engineEmulatorPath())
        : install(folder, machineCfg, exeName, program), engine(install.executable(), args) {}

    bool ready() const { return install.ready() && engine.ready(); }
    std::string error() const { return install.error() + engine.error(); }

    GameInstall install;
    EngineEmulator engine;
};
