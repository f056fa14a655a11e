// Finds the running engine's directory (first through each game's shared block, then
// through the process list), the path of its machine.cfg, and the game it runs. Each
// lookup given a RunMemo takes the run's process snapshot, machine.cfg and located
// directory from it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "diagnostics/run_memo.h"
#include "platform/system_api.h"

// What identifyGame answers when machine.cfg names no specific game.
inline constexpr std::string_view kGenericEngineName = "Creatures Evolution Engine";

// The path cut before its last backslash or slash; empty when it holds neither.
std::string folderOfPath(const std::string& path);

// The folder of the engine's executable image, without a trailing separator, or empty.
// Given a RunMemo, a folder once found is the answer for the rest of the run.
std::string findEngineDirectory(SystemApi& system);
std::string findEngineDirectory(SystemApi& system, RunMemo& memo);

// `directory` (or, when it is empty, the engine directory) joined to machine.cfg with
// one backslash; empty when no directory is available.
std::string machineCfgPath(SystemApi& system, const std::string& directory);
std::string machineCfgPath(SystemApi& system, RunMemo& memo, const std::string& directory);

// The game named by the machine.cfg at `cfgPath`: its "Game Name" when set, else a game
// named inside "Main Directory" or "Game Directory", else kGenericEngineName.
std::string identifyGame(SystemApi& system, const std::string& cfgPath);
// The same answer from the pairs of a machine.cfg already read.
std::string identifyGameIn(const std::map<std::string, std::string>& pairs);
std::string identifyGame(SystemApi& system, RunMemo& memo, const std::string& cfgPath);
