// What the launchers' own files say, read from their text: a bottle's name in its
// bottle.yml, the folders a Flatpak may reach from its metadata and overrides, a
// process's parent in /proc/PID/status, and an umu-run on a command line. Text in, plain
// values out: the reads stand in engine_wine.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_api.h"

// The most of a bottle.yml read: Bottles writes a few kilobytes.
inline constexpr std::size_t kBottleConfigBytes = 256 * 1024;

// The top-level `Name:` of a bottle.yml as YAML reads it (plain, 'single' or "double"
// quoted, on one line), or why it cannot be told.
struct BottleName {
    std::optional<std::string> name;
    std::string fault;  // when there is no name
};
BottleName bottleConfigName(const HostFileRead& config);

// The filesystems a Flatpak's keyfile grants, in order: the `filesystems=` entries of its
// [Context] group, each without its ":ro", ":rw" or ":create" ending. An override names
// an entry taken away with a leading '!'.
std::vector<std::string> flatpakFilesystems(std::string_view keyfile);

// Applies `entries` to `granted`: an entry is added, "!entry" takes that entry away.
void applyFlatpakFilesystems(std::vector<std::string>& granted,
                             const std::vector<std::string>& entries);

// Whether `path` (an absolute host path) lies in one of the `granted` filesystems, for a
// user whose home is `home`: host, home, ~/..., /..., and the XDG folders at their usual
// places (xdg-download is ~/Downloads, xdg-data ~/.local/share, and so on).
bool flatpakGrants(const std::vector<std::string>& granted, const std::string& home,
                   const std::string& path);

// The parent's pid on the "PPid:" line of /proc/PID/status; nothing for none (0) or none read.
std::optional<std::uint32_t> statusParentPid(std::string_view status);

// The umu-run a command line runs: the first of its first four arguments that is an
// absolute path whose file name is umu-run or umu_run.py (directly, or as the script of
// a Python); nothing when none is.
std::optional<std::string> umuRunOf(const HostFileRead& commandLine);
