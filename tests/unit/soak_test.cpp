// Ten thousand runs of every check in one session with a healthy engine: nothing may be
// left open and the heap may not grow from run 100 to run 10,000, however little each
// run would leak.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/healthy_session.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes of heap in use by the whole process right now.
std::size_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    std::size_t used = 0;
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) used += entry._size;
    }
    return used;
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace

TEST(Soak, TenThousandHealthyRunsLeaveNothingOpenAndTheHeapFlat) {
    EmulatedSystem system;
    installHealthySession(system);
    DiagnosticRunner runner(system);

    // Every check passes in this session; the report of run 100 is the one to keep.
    for (int run = 1; run <= 100; ++run) runner.runAll();
    const std::string reportAt100 = runner.generateReport();
    // The engine's own checks all pass, the exchange included; only the games that do not
    // run report their missing keys and objects.
    const auto namesAnotherGame = [](const std::string& testName) {
        return std::ranges::any_of(knownGameNames, [&](std::string_view game) {
            return game != kHealthyGame && testName.ends_with(game);
        });
    };
    for (const DiagnosticResult& result : runner.results) {
        if (!namesAnotherGame(result.testName)) {
            EXPECT_EQ(result.status, DiagnosticStatus::Pass)
                << result.testName << ": " << result.details;
        }
    }
    ASSERT_FALSE(runner.results.empty());
    ASSERT_EQ(runner.results.back().testName, "Connection Test");
    ASSERT_TRUE(system.nothingOpen());
    const std::size_t heapAt100 = heapBytesInUse();

    for (int run = 101; run <= 10000; ++run) runner.runAll();
    const std::size_t heapAt10000 = heapBytesInUse();
    RecordProperty("heap_bytes_after_run_100", std::to_string(heapAt100));
    RecordProperty("heap_bytes_after_run_10000", std::to_string(heapAt10000));

    EXPECT_TRUE(system.nothingOpen());
    EXPECT_EQ(system.openHandleCount(), 0u);
    EXPECT_EQ(system.openViewCount(), 0u);
    EXPECT_EQ(system.openKeyCount(), 0u);
    EXPECT_EQ(runner.generateReport(), reportAt100);
    // 9,900 runs: a leak of two bytes a run would pass this bound by far.
    EXPECT_LE(heapAt10000, heapAt100 + 16 * 1024)
        << "heap after run 100: " << heapAt100 << " bytes, after run 10,000: " << heapAt10000;
}
