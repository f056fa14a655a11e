// The words for a bridge that other rows and the verdict share: the name of its row, the
// process its block names, and a reply as a row shows it. Neither Windows nor Wine says
// which process made a mapping, so the block's own word is all there is of its host:
// any program can write a pid there, and the texts say only that the block names it.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/bridge.h"

inline constexpr const char* kBridgeRowName = "Connection Through Bridge";

// "the block names PID 52 (cpxinvrt.exe)": the pid the block names and the file name of
// that process; without the name when its path cannot be read; empty when the block names
// no process.
std::string bridgeHostText(const BridgeFinding& bridge);

// The game, then ", " and the block's host when it names one: "CPXSHM, the block names
// PID 52 (cpxinvrt.exe)".
std::string bridgeNameText(const BridgeFinding& bridge);

// A reply up to its first NUL (the engine counts its terminator in the reply), cut after
// 64 bytes with "...".
std::string shownReply(std::string_view reply);
