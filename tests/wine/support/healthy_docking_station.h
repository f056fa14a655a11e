// A healthy Docking Station in the Wine prefix, as the soak and the benchmarks under Wine
// use it: the engine emulator running from its game folder with a machine.cfg, and both
// company keys pointing at that folder, so that a run goes down every success path.
#pragma once

#include <string>

#include "support/registry_sandbox.h"
#include "support/running_engine.h"

struct HealthyDockingStation {
    HealthyDockingStation();

    bool ready() const { return running.ready() && registrySet; }
    std::string error() const;

    RegistrySandbox sandbox;
    RunningEngine running;
    bool registrySet = false;
};
