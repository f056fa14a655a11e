// The test programs' entry point in the Windows build. Standard output goes out in
// binary mode: in text mode every line would end in a carriage return, and the test
// list that ctest reads from it would carry that character into every test name. A
// crash says so and fails the program: under Wine it would otherwise exit 0, or wait
// for a debugger.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>

#include "platform/crash_report.h"

int main(int argc, char** argv) {
    reportCrashesOnStandardError();
    _setmode(_fileno(stdout), _O_BINARY);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
