// The healthy session (tests/support/healthy_session.h) in the Wine prefix, as the soak,
// the report program's tests and the benchmarks under Wine use it: the engine emulator
// running from its game folder with the session's machine.cfg, and the session's keys.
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
