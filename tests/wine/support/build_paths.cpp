#include "support/build_paths.h"

#include <algorithm>

std::string windowsPath(const std::string& path) {
    if (path.empty() || path.front() != '/') return path;
    std::string converted = "Z:" + path;
    std::replace(converted.begin(), converted.end(), '/', '\\');
    return converted;
}

std::string engineEmulatorPath() {
    return windowsPath(QUENLARK_ENGINE_EMULATOR_EXE);
}

std::string reportProgramPath() {
    return windowsPath(QUENLARK_REPORT_EXE);
}

std::string hostilePeerPath() {
    return windowsPath(QUENLARK_HOSTILE_PEER_EXE);
}

std::string crashOnPurposePath() {
    return windowsPath(QUENLARK_CRASH_ON_PURPOSE_EXE);
}
