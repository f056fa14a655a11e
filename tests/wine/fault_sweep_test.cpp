// The fault sweep through the real Windows calls: against the engine emulator with a
// healthy Docking Station, each call of a whole run is failed in turn by the
// fault-injecting wrapper around Win32System. Every run ends with its report, leaves the
// process's handle count as it was and the engine's mutex free, and a failed release is
// not tried again.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <thread>

#include "connection/shared_memory_block.h"
#include "diagnostics/diagnostic_runner.h"
#include "platform/fault_injecting_system.h"
#include "platform/win32/win32_system.h"
#include "support/handle_count.h"
#include "support/healthy_docking_station.h"

namespace {

using Op = FaultInjectingSystem::Operation;

// True when another thread can take the engine's mutex at once: nobody kept it.
bool mutexIsFree() {
    const std::string name = CreatureConnection::objectNamesFor("Docking Station").mutex;
    bool taken = false;
    std::thread([&name, &taken] {
        const HANDLE mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
        if (mutex == nullptr) return;
        const DWORD wait = WaitForSingleObject(mutex, 0);
        taken = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        if (taken) ReleaseMutex(mutex);
        CloseHandle(mutex);
    }).join();
    return taken;
}

TEST(WineFaultSweep, EveryCallOfAHealthyRunFailedInTurnThroughWin32System) {
    HealthyDockingStation docking;
    ASSERT_TRUE(docking.ready()) << docking.error();
    Win32System win32;

    // A run without faults: its report, and how many calls of each operation it makes.
    std::map<Op, int> calls;
    std::string healthyReport;
    {
        FaultInjectingSystem counting(win32);
        DiagnosticRunner runner(counting);
        runner.runAll();
        ASSERT_EQ(runner.results.back().testName, "Connection Test");
        ASSERT_EQ(runner.results.back().status, DiagnosticStatus::Pass);
        healthyReport = runner.generateReport();
        for (const Op op : FaultInjectingSystem::allOperations())
            calls[op] = counting.callCount(op);
    }
    ASSERT_GT(calls[Op::WaitForMultiple], 0);

    // The whole sweep twice. Some paths make the system create a handle of its own the
    // first time they run (and keep it); a handle that any run leaves open shows in the
    // second pass as a count that moved.
    for (int pass = 1; pass <= 2; ++pass) {
        const DWORD handlesBefore = handleCount();
        ASSERT_GT(handlesBefore, 0u);
        for (const Op op : FaultInjectingSystem::allOperations()) {
            // A failed SetEvent leaves the engine without a request: the run waits out the
            // connection's whole time-out, which the model's sweep covers without waiting.
            if (op == Op::SetEvent) continue;
            for (int position = 1; position <= calls[op]; ++position) {
                SCOPED_TRACE("pass " + std::to_string(pass) + ": " +
                             std::string(FaultInjectingSystem::nameOf(op)) + " call " +
                             std::to_string(position));
                FaultInjectingSystem faults(win32);
                faults.failCall(op, position);
                DiagnosticRunner runner(faults);
                EXPECT_NO_THROW(runner.runAll());
                EXPECT_EQ(faults.failuresInjected(), 1);
                ASSERT_FALSE(runner.results.empty());
                EXPECT_EQ(runner.results.back().testName, "Connection Test");
                EXPECT_FALSE(runner.generateReport().empty());
                if (pass == 2) {
                    EXPECT_EQ(handleCount(), handlesBefore);
                }
                EXPECT_TRUE(mutexIsFree());
                if (FaultInjectingSystem::releases(op)) {
                    EXPECT_EQ(faults.callCount(op), calls[op]);
                    EXPECT_EQ(runner.generateReport(), healthyReport);
                }
            }
        }
    }
}

}  // namespace
