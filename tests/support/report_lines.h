// The lines of a report as the tests expect them.
#pragma once

#include <string>

// The lines every report begins with.
inline const std::string kReportHead =
    "Quenlark Report\n"
    "==============================================\n"
    "\n"
    "Platform: Windows\n"
    "\n"
    "Diagnostic Tests:\n"
    "-----------------\n";

// One result line: the test name padded to 40 characters, the status word, the details.
inline std::string resultLine(std::string name, const std::string& status,
                              const std::string& details) {
    if (name.size() < 40) name.resize(40, ' ');
    return name + " : " + status + " - " + details + "\n";
}

inline std::string recommendationLine(const std::string& text) {
    return "    Recommendation: " + text + "\n";
}
