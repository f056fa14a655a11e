// The clock and the sleep: the clock only moves forward, and a sleep moves it on by what
// was slept. It runs on every system of the build, the host's included.
#include <cstdint>
#include <string_view>

#include "implementations.h"
#if !defined(_WIN32)
#include "host_fixture.h"
#endif

namespace {

#if defined(_WIN32)
using ClockImplementations = ::testing::Types<EmulatedFixture, Win32Fixture>;
#else
using ClockImplementations = ::testing::Types<EmulatedFixture, HostFixture>;
#endif

template <typename Fixture>
class ClockContract : public Contract<Fixture> {};
TYPED_TEST_SUITE(ClockContract, ClockImplementations, ImplementationName);

// GetTickCount64 moves in the system timer's ticks, 10 to 16 ms apart: two readings
// around a sleep may miss up to one tick of it.
constexpr std::uint64_t kTickMs = 16;

TYPED_TEST(ClockContract, TheClockNeverGoesBackAndASleepMovesItOnByWhatWasSlept) {
    SystemApi& system = this->system();
    std::uint64_t previous = system.nowMs();
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = system.nowMs();
        ASSERT_GE(now, previous);
        previous = now;
    }
    const std::uint64_t before = system.nowMs();
    system.sleep(100);
    const std::uint64_t slept = system.nowMs() - before;
    EXPECT_GE(slept + kTickMs, 100u);
    if (std::string_view(TypeParam::kName) == "Emulated") {
        EXPECT_EQ(slept, 100u);  // the model's clock moves by nothing else
    }
}

}  // namespace
