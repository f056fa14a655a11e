#include "diagnostics/linux_engine_advice.h"

#include "diagnostics/bridge_texts.h"

namespace {

std::string windowsToolsPart(const std::optional<std::uint16_t>& port,
                             const std::optional<BridgeFinding>& bridge) {
    if (bridge && bridge->reached()) {
        return "Windows tools in this prefix reach lc2e through the bridge " + bridge->game + " (" +
               kBridgeRowName + " passed)";
    }
    if (bridge) {
        return "Windows tools reach lc2e through the bridge " + bridge->game +
               ", which does not answer yet (see " + kBridgeRowName + ")";
    }
    return "Windows tools reach lc2e only through a bridge that hosts its shared memory in "
           "their own Wine prefix: CAOSProxy's cpxciesv.py relays " +
           (port ? "port " + std::to_string(*port) : std::string("its port")) +
           " and cpxinvrt.exe hosts it there as the game CPXSHM (README.txt gives the steps)";
}

}  // namespace

std::string linuxEngineAdvice(const LinuxEngineFinding& finding,
                              const std::optional<std::string>& home,
                              const std::optional<BridgeFinding>& bridge) {
    // A port that is not the engine's own is no port of the engine's.
    const bool itsOwn = finding.outcome != LinuxEngineOutcome::NotItsSocket &&
                        finding.outcome != LinuxEngineOutcome::SharedPort;
    std::optional<std::uint16_t> port;
    if (itsOwn) port = finding.port;
    const std::string windows = windowsToolsPart(port, bridge);
    if (finding.outcome == LinuxEngineOutcome::NoPortFile && home) {
        // The file that is missing is written by the engine itself.
        return "lc2e writes its port to ~/.creaturesengine/port when it starts, in the HOME of "
               "the user who starts it (here " +
               *home + "): start lc2e again. " + windows;
    }
    if (finding.outcome == LinuxEngineOutcome::UnreadablePortFile) {
        return "Run this tool as the user who starts lc2e, or make lc2e's port file readable to "
               "this one. " +
               windows;
    }
    if (!port) return windows + "; native tools use the port in ~/.creaturesengine/port";
    return windows + "; native tools use port " + std::to_string(port.value_or(0));
}
