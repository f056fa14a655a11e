// How the connection says that the engine refused this client's access rights: its
// lastError texts for a refused open end in this note, in place of the guess that the
// game is not running.
#pragma once

#include <string>
#include <string_view>

namespace CreatureConnection {

inline constexpr std::string_view kAccessRefusedNote = " (access refused)";

// True when a lastError text tells of a refused open.
inline bool namesRefusedAccess(const std::string& lastError) {
    return lastError.ends_with(kAccessRefusedNote);
}

}  // namespace CreatureConnection
