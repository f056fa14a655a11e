// The texts of the rows for an engine whose objects or process refuse this tool's access
// rights, as when the game runs as administrator and the tools do not (or the reverse).
#pragma once

#include <cstdint>
#include <string>

// The advice wherever access was refused.
inline constexpr const char* kSameRightsAdvice =
    "Run the tools with the same rights as the game (both as administrator, or neither)";

// A game's shared-memory row when any of its four objects refused to open.
inline constexpr const char* kObjectsRefusedDetails =
    "Access refused (IPC objects exist but this tool may not open them)";

// A game's shared-memory row when its block is valid but the engine process it names
// refused to open.
inline std::string processRefusedDetails(std::uint32_t pid) {
    return "Access refused (PID " + std::to_string(pid) + " exists but this tool may not open it)";
}
