// The systems every contract test runs on: the model everywhere, and in the Windows build
// also the real Windows API (under Wine on this project's machines).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "emulated_fixture.h"
#if defined(_WIN32)
#include "win32_fixture.h"
#endif

#if defined(_WIN32)
using Implementations = ::testing::Types<EmulatedFixture, Win32Fixture>;
#else
using Implementations = ::testing::Types<EmulatedFixture>;
#endif

struct ImplementationName {
    template <typename Fixture>
    static std::string GetName(int) {
        return Fixture::kName;
    }
};

// The typed test's base: one fresh fixture per test.
template <typename Fixture>
class Contract : public ::testing::Test {
protected:
    Fixture fixture;
    SystemApi& system() { return fixture.system(); }
};

// What the system answers where Wine is known to answer otherwise than Windows: the model
// and Windows give `windows`, as `documentation` says; the run under Wine expects Wine's
// own answer and records that this case is Wine's.
template <typename T>
T windowsAnswer(const SessionFixture& fixture, T windows, T wine, const char* documentation) {
    if (!fixture.runsOnWine()) return windows;
    ::testing::Test::RecordProperty("answered_as_wine_does", documentation);
    return wine;
}

inline std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}
