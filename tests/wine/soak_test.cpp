// Five hundred runs of every check in one process, through the real Windows calls,
// against the engine emulator with a healthy Docking Station: a handle left open by any
// path of any run shows in the process's handle count.
#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/healthy_docking_station.h"

namespace {

// The handles this process holds. GetProcessHandleCount where it counts; Wine 8 answers
// 0 there (it does not keep that count), so then the system's handle table is read and
// the entries of this process counted.
DWORD handleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;

    using Query = LONG(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return 0;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(SystemHandleInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
            continue;
        }
        if (status != 0) return 0;
        break;
    }
    const auto* table = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
    const DWORD self = GetCurrentProcessId();
    for (ULONG i = 0; i < table->Count; ++i) {
        if (table->Handle[i].OwnerPid == self) ++count;
    }
    return count;
}

TEST(WineSoak, FiveHundredHealthyRunsKeepTheHandleCount) {
    HealthyDockingStation docking;
    ASSERT_TRUE(docking.ready()) << docking.error();

    Win32System system;
    DiagnosticRunner runner(system);
    runner.runAll();
    ASSERT_FALSE(runner.results.empty());
    ASSERT_EQ(runner.results.back().testName, "Connection Test");
    ASSERT_EQ(runner.results.back().status, DiagnosticStatus::Pass)
        << runner.results.back().details;
    const std::string firstReport = runner.generateReport();
    const DWORD afterFirst = handleCount();
    ASSERT_GT(afterFirst, 0u);

    for (int run = 2; run <= 500; ++run) runner.runAll();
    const DWORD afterLast = handleCount();
    RecordProperty("handles_after_run_1", std::to_string(afterFirst));
    RecordProperty("handles_after_run_500", std::to_string(afterLast));

    EXPECT_EQ(afterLast, afterFirst);
    EXPECT_EQ(runner.generateReport(), firstReport);
}

}  // namespace
