// The Linux engine as the tests on the model meet it most: this tool under Wine in
// ~/.wine, and lc2e on the host (pid 4242, HOME /home/player) holding socket 555. What
// lc2e listens on and answers is each test's own.
#pragma once

#include "platform/emulated/emulated_system.h"

inline void addWineAndLc2e(EmulatedSystem& system) {
    system.setWineVersion("8.0");
    system.setOwnWinePrefix("/home/player/.wine");
    system.setHostViewReadable(true);
    system.addHostDirectory("/home/player/.wine", HostFileId{2049, 100});
    EmulatedSystem::HostProcessSetup lc2e;
    lc2e.pid = 4242;
    lc2e.argv0 = "/opt/creatures/lc2e";
    lc2e.environment = {{"HOME", "/home/player"}};
    lc2e.sockets = {555};
    system.addHostProcess(lc2e);
}
