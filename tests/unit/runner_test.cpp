// HostSystem exists only in builds for systems other than Windows.
#ifndef _WIN32
#include <gtest/gtest.h>

#include "diagnostics/diagnostic_runner.h"
#include "platform/host/host_system.h"

TEST(DiagnosticRunner, StartsEmpty) {
    HostSystem host;
    DiagnosticRunner runner(host);
    EXPECT_TRUE(runner.results.empty());
    EXPECT_TRUE(runner.processes.empty());
    EXPECT_TRUE(runner.registryFixes.empty());
}

#endif  // _WIN32
