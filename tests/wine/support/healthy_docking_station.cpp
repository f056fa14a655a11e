#include "support/healthy_docking_station.h"

namespace {

const char* const kMachineCfg =
    "\"Game Name\" \"Docking Station\"\r\n\"Main Directory\" \"Main\"\r\n"
    "\"Catalogue Directory\" \"Catalogue\"\r\n";

}  // namespace

HealthyDockingStation::HealthyDockingStation() : running("Docking Station", kMachineCfg, {}) {
    if (!running.ready()) return;
    const std::string folder = running.install.directory();
    registrySet = true;
    for (const std::string company : {"CyberLife Technology", "Gameware Development"}) {
        const std::string software = "Software\\" + company;
        registrySet =
            registrySet &&
            setStringValue(software + "\\Creatures Engine", "Default Game", "Docking Station") &&
            setStringValue(software + "\\Docking Station", "Main Directory", folder + "\\Main") &&
            setStringValue(software + "\\Docking Station", "Catalogue Directory",
                           folder + "\\Catalogue");
    }
}

std::string HealthyDockingStation::error() const {
    if (!running.ready()) return running.error();
    return registrySet ? std::string() : "cannot set the engine's registry values";
}
