// A healthy Docking Station session, described once for every place a test builds one
// (the model, the window tests, the real prefix under Wine): the engine's machine.cfg
// naming the game and its two directories, and both company keys naming the game and
// pointing at those directories, so that a run of the checks goes down every success path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"

inline constexpr const char* kHealthyGame = "Docking Station";
// Where the engine runs on the model, unless a test says otherwise.
inline constexpr const char* kHealthyFolder = "C:\\Program Files\\Docking Station";
// The engine's machine.cfg; its directories are resolved against the engine's folder.
inline constexpr const char* kHealthyMachineCfg =
    "\"Game Name\" \"Docking Station\"\r\n"
    "\"Main Directory\" Main\r\n"
    "\"Catalogue Directory\" Catalogue\r\n";

// The directories that machine.cfg gives an engine running from `folder`.
inline std::string healthyMainDirectory(const std::string& folder) {
    return folder + "\\Main";
}
inline std::string healthyCatalogueDirectory(const std::string& folder) {
    return folder + "\\Catalogue";
}

// One REG_SZ value below HKEY_CURRENT_USER.
struct RegistryString {
    std::string key;
    std::string valueName;
    std::string value;
};

// The registry of the session for an engine in `folder`: under each company key the
// Default Game (the game unless given otherwise; an empty name leaves it unset) and the
// game's two directories.
inline std::vector<RegistryString> healthyRegistry(
    const std::string& folder, const std::string& cyberLifeDefault = kHealthyGame,
    const std::string& gamewareDefault = kHealthyGame) {
    std::vector<RegistryString> values;
    for (const auto& [company, defaultGame] :
         {std::pair<std::string, std::string>{"CyberLife Technology", cyberLifeDefault},
          {"Gameware Development", gamewareDefault}}) {
        const std::string software = "Software\\" + company;
        if (!defaultGame.empty()) {
            values.push_back({software + "\\Creatures Engine", "Default Game", defaultGame});
        }
        const std::string game = software + "\\" + kHealthyGame;
        values.push_back({game, "Main Directory", healthyMainDirectory(folder)});
        values.push_back({game, "Catalogue Directory", healthyCatalogueDirectory(folder)});
    }
    return values;
}

// The session on the model.
struct HealthyEngine {
    std::string folder = kHealthyFolder;
    // Answers each request; without one, every request gets "DiagnosticTest".
    std::function<EngineReply(const std::string& request)> handler;
};

// The engine, running from its folder with its machine.cfg; returns its pid.
inline std::uint32_t installHealthyEngine(EmulatedSystem& system, HealthyEngine healthy = {}) {
    EngineSetup engine;
    engine.gameName = kHealthyGame;
    engine.imagePath = healthy.folder + "\\engine.exe";
    engine.handler = std::move(healthy.handler);
    if (!engine.handler) {
        engine.handler = [](const std::string&) {
            EngineReply reply;
            reply.data = "DiagnosticTest";
            return reply;
        };
    }
    const std::uint32_t pid = installEngine(system, engine);
    system.addFile(healthy.folder + "\\machine.cfg", kHealthyMachineCfg);
    return pid;
}

inline void setHealthyRegistry(EmulatedSystem& system, const std::string& folder = kHealthyFolder,
                               const std::string& cyberLifeDefault = kHealthyGame,
                               const std::string& gamewareDefault = kHealthyGame) {
    for (const RegistryString& value : healthyRegistry(folder, cyberLifeDefault, gamewareDefault)) {
        system.setRegistryString(value.key, value.valueName, value.value);
    }
}

// The whole session: the engine and its keys; returns the engine's pid.
inline std::uint32_t installHealthySession(EmulatedSystem& system) {
    const std::uint32_t pid = installHealthyEngine(system);
    setHealthyRegistry(system);
    return pid;
}
