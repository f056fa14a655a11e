/*
 * Tests a file name against the engine's known names after lowering its ASCII letters, and narrows
 * UTF-16 names to bytes.
 */
#include "diagnostics/engine_names.h"

#include <algorithm>

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool isEngineExecutableName(std::string_view name) {
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii);
    return std::find(engineExecutableNames.begin(), engineExecutableNames.end(), lowered) !=
           engineExecutableNames.end();
}

std::string narrowLowBytes(std::u16string_view name) {
    // Without a zero unit find answers npos, and min then takes the whole length.
    const std::size_t end = std::min(name.find(u'\0'), name.size());
    std::string narrow;
    narrow.reserve(end);
    for (std::size_t i = 0; i < end; ++i) {
        narrow.push_back(static_cast<char>(name[i] & 0xFF));
    }
    return narrow;
}
