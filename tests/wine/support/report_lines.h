// The lines of quenlark-report's output as the tests under Wine expect them.
#pragma once

#include <string>

// One result line: the test name padded to 40 characters, the status word, the details.
inline std::string resultLine(std::string name, const std::string& status,
                              const std::string& details) {
    if (name.size() < 40) name.resize(40, ' ');
    return name + " : " + status + " - " + details + "\n";
}

inline std::string recommendationLine(const std::string& text) {
    return "    Recommendation: " + text + "\n";
}
