// A game directory for one test, in the prefix's temporary folder: a copy of the engine
// emulator under an engine's file name, and the machine.cfg beside it. Removed again
// when the object goes (after the emulator started from it has ended). Names and paths
// are UTF-8, so a folder may be named outside the ANSI code page.
#pragma once

#include <string>

#include "support/build_paths.h"

class GameInstall {
public:
    // <temp>\quenlark-<this pid>\<folder>\<exeName>, a copy of `program` (the engine
    // emulator unless told), and machine.cfg holding `machineCfg` (not written when empty).
    GameInstall(const std::string& folder, const std::string& machineCfg,
                const std::string& exeName = "engine.exe",
                const std::string& program = engineEmulatorPath());
    ~GameInstall();
    GameInstall(const GameInstall&) = delete;
    GameInstall& operator=(const GameInstall&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    const std::string& directory() const { return directory_; }  // no trailing backslash
    const std::string& executable() const { return executable_; }

private:
    std::string root_;
    std::string directory_;
    std::string executable_;
    bool ready_ = false;
    std::string error_;
};

// Writes `content` to `path` as it is (no line-end conversion).
bool writeWholeFile(const std::string& path, const std::string& content);
