// The row each known game gives when nothing of it is there, for tests that walk the game
// list instead of naming its games, so that a game added to the list changes no test that
// is about something else.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/diagnostic_types.h"
#include "diagnostics/known_games.h"

inline DiagnosticResult registryKeyNotFound(std::string_view game) {
    return {"Registry: " + std::string(game), "Registry key not found", DiagnosticStatus::Info,
            DiagnosticCategory::Registry, ""};
}

inline DiagnosticResult sharedMemoryNotFound(std::string_view game) {
    const std::string name(game);
    return {"Shared Memory: " + name,
            "Memory object not found (no IPC objects exist for this game)", DiagnosticStatus::Fail,
            DiagnosticCategory::SharedMemory,
            "Start " + name + " or ensure it sets up IPC correctly"};
}
