/*
 * Starts the engine first and writes the registry strings only once it is ready; after one failed
 * write the rest are skipped and registrySet stays false, so ready() does too.
 */
#include "support/healthy_docking_station.h"

#include "tests/support/healthy_session.h"

HealthyDockingStation::HealthyDockingStation() : running(kHealthyGame, kHealthyMachineCfg, {}) {
    if (!running.ready()) return;
    registrySet = true;
    for (const RegistryString& value : healthyRegistry(running.install.directory())) {
        registrySet = registrySet && setStringValue(value.key, value.valueName, value.value);
    }
}

std::string HealthyDockingStation::error() const {
    if (!running.ready()) return running.error();
    return registrySet ? std::string() : "cannot set the engine's registry values";
}
