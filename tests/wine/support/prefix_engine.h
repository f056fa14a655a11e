// The engine emulator started on the host with `wine`, in a Wine prefix of the test's
// choosing: in another prefix it has a wineserver of its own, so this session cannot see
// it, as a game started by Lutris, Bottles or Steam is not seen by tools in ~/.wine.
// It runs as <folder>/engine.exe, so the host's process list names it by that path, beside
// a machine.cfg that names Docking Station.
//
// The other prefix is a copy of this test's own prefix inside the build tree, made once
// with hard links (the files are Wine's, never changed in place). Its wineserver is
// stopped when the object goes, on every path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/host_shell.h"

// This test's own prefix and the other one, as host paths.
std::string ownPrefixPath();
std::string otherPrefixPath();

class PrefixEngine {
public:
    // Starts the emulator with `args` with WINEPREFIX=`prefix` and each of `variables`
    // ("NAME=value") in its environment, and waits until it is ready.
    PrefixEngine(const std::string& prefix, const std::vector<std::string>& args,
                 const std::vector<std::string>& variables = {});
    ~PrefixEngine();
    PrefixEngine(const PrefixEngine&) = delete;
    PrefixEngine& operator=(const PrefixEngine&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    const std::string& folder() const { return folder_.path(); }
    std::string executable() const { return folder_.path() + "/engine.exe"; }

private:
    HostFolder folder_;
    std::string prefix_;
    bool ready_ = false;
    std::string error_;
};
