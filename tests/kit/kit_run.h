// One test program of the kit run to its end or to the wall-clock limit: its output in
// results\NAME.log, its JUnit XML in results\NAME.xml, and a line of what came of it.
#pragma once

#include <string>

// The gtest test named by the last "[ RUN      ]" line of `log` that no "[       OK ]"
// or "[  FAILED  ]" line closes, or empty when every test that started ended.
std::string unfinishedTest(const std::string& log);

// A JUnit XML report of one error: the program was ended while `test` ran (or before any
// test started, when it is empty).
std::string hangReport(const std::string& program, const std::string& test,
                       unsigned long limitSeconds);

// Runs NAME.exe of the kit's folder with `filter` and judges it; true when it passed.
bool runProgram(const std::string& name, const std::string& filter, unsigned long limitSeconds);
