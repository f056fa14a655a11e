// Readable failure messages for the diagnostic records: GoogleTest prints these instead
// of their bytes. Every test program includes this header in each of its files (the
// target quenlark_test_printers), so every comparison of records prints them alike.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "diagnostics/diagnostic_types.h"

inline void PrintTo(const DiagnosticResult& result, std::ostream* out) {
    *out << "{" << testing::PrintToString(result.testName) << ", "
         << testing::PrintToString(result.details) << ", " << statusWord(result.status) << ", "
         << categoryWord(result.category) << ", " << testing::PrintToString(result.recommendation)
         << "}";
}

inline void PrintTo(const EngineProcessInfo& info, std::ostream* out) {
    *out << "{" << testing::PrintToString(info.exeName) << ", " << info.pid << ", "
         << testing::PrintToString(info.imagePath) << "}";
}

inline void PrintTo(const RegistryFix& fix, std::ostream* out) {
    *out << "{" << testing::PrintToString(fix.keyPath) << ", "
         << testing::PrintToString(fix.valueName) << ", "
         << testing::PrintToString(fix.currentValue) << ", "
         << testing::PrintToString(fix.proposedValue) << ", " << testing::PrintToString(fix.reason)
         << ", " << (fix.needsUpdate ? "needsUpdate" : "correct") << "}";
}
