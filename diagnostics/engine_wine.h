// What the search beyond the session reads about the Wine an engine runs under: its
// environment and loader, and what its launcher's own files say (the bottle's name, the
// folders the Flatpak of Bottles reaches, the umu-run that started it), as the plain
// record that launchCommand takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diagnostics/wine_launch.h"
#include "platform/system_api.h"

// Ancestors looked at for the umu-run that started an engine, the engine's parent first.
inline constexpr int kMaxAncestors = 32;

// The engine `pid` in `prefix`. `ownServer` is the wineserver this program's Wine runs
// (nothing outside Wine); `programFolder` is the host folder of the programs the command
// runs, empty when not known.
EngineWine readEngineWine(SystemApi& system, std::uint32_t pid, const std::string& prefix,
                          const std::optional<std::string>& ownServer,
                          const std::string& programFolder);
