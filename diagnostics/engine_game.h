// The game of an engine beyond the session, as the rows that name such an engine tell it:
// read from the machine.cfg beside the engine's program, under the same bound and the same
// rules as the session's own, or said to be unknown, and why.
#pragma once

#include <optional>
#include <string>

#include "platform/system_api.h"

// How the bytes of a machine.cfg spell its game: in the code page, as a Windows engine in a
// Wine prefix reads them, or as the host's text, as the Linux engine reads them.
enum class GameNameBytes { CodePage, Host };

// The game named by the machine.cfg at `cfgHostPath` (a host path): " runs " + the game,
// made UTF-8 when its bytes are of the code page, since the row around it is host text;
// otherwise " runs a game that cannot be told (" + why + ")". Nothing is read when the
// path is nothing; `whyNoPath` then says why there is none.
std::string engineGamePart(SystemApi& system, const std::optional<std::string>& cfgHostPath,
                           const std::string& whyNoPath, GameNameBytes bytes);

// The host path of the machine.cfg beside a program of a Wine prefix, given as a Windows
// path with a drive ("C:\Games\Docking Station\engine.exe"): the prefix's dosdevices
// folder of that drive, then each folder of the path, matched regardless of ASCII case
// as Wine matches it when the exact name is not there. A program given by its host path
// is found there. Nothing when the program's path names neither.
std::optional<std::string> prefixMachineCfg(SystemApi& system, const std::string& prefix,
                                            const std::string& windowsProgram);

// The host path of the machine.cfg beside a Linux engine's program: the program as it was
// started when that is an absolute path, else where /proc/PID/exe leads.
std::optional<std::string> linuxMachineCfg(SystemApi& system, std::uint32_t pid,
                                           const std::string& argv0);
