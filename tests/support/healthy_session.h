// A whole healthy session on EmulatedSystem, as the soak test and the benchmarks use
// it: a Docking Station engine that answers every request, its machine.cfg, and both
// company keys pointing at it, so that a run of the checks goes down every success path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"

inline constexpr const char* kHealthyGame = "Docking Station";
inline constexpr const char* kHealthyFolder = "C:\\Program Files\\Docking Station";

// Installs the engine and its files and keys; returns the engine's pid.
inline std::uint32_t installHealthySession(EmulatedSystem& system) {
    const std::string folder = kHealthyFolder;
    EngineSetup engine;
    engine.gameName = kHealthyGame;
    engine.imagePath = folder + "\\engine.exe";
    engine.handler = [](const std::string&) {
        EngineReply reply;
        reply.data = "DiagnosticTest";
        return reply;
    };
    const std::uint32_t pid = installEngine(system, engine);
    system.addFile(folder + "\\machine.cfg", std::string("\"Game Name\" \"") + kHealthyGame +
                                                 "\"\r\n\"Main Directory\" .\r\n"
                                                 "\"Catalogue Directory\" Catalogue\r\n");
    for (const char* company : {"CyberLife Technology", "Gameware Development"}) {
        const std::string software = std::string("Software\\") + company;
        system.setRegistryString(software + "\\Creatures Engine", "Default Game", kHealthyGame);
        system.setRegistryString(software + "\\" + kHealthyGame, "Main Directory", folder);
        system.setRegistryString(software + "\\" + kHealthyGame, "Catalogue Directory",
                                 folder + "\\Catalogue");
    }
    return pid;
}
