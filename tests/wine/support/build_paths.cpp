#include "support/build_paths.h"

#include <windows.h>

#include <algorithm>

#include "support/own_paths.h"
#include "support/wide_text.h"

namespace {

// The last part of a path, the file's name.
std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ownFolder() {
    const std::string image = ownImagePath();
    const std::size_t slash = image.find_last_of('\\');
    return slash == std::string::npos ? std::string() : image.substr(0, slash + 1);
}

}  // namespace

std::string windowsPath(const std::string& path) {
    if (path.empty() || path.front() != '/') return path;
    std::string converted = "Z:" + path;
    std::replace(converted.begin(), converted.end(), '/', '\\');
    return converted;
}

std::string helperProgramPath(const std::string& buildPath) {
    const std::string folder = ownFolder();
    if (!folder.empty()) {
        const std::string beside = folder + fileNameOf(buildPath);
        const DWORD attributes = GetFileAttributesW(fromUtf8(beside).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return beside;
        }
    }
    return windowsPath(buildPath);
}

std::string engineEmulatorPath() {
    return helperProgramPath(QUENLARK_ENGINE_EMULATOR_EXE);
}

std::string reportProgramPath() {
    return helperProgramPath(QUENLARK_REPORT_EXE);
}

std::string hostilePeerPath() {
    return helperProgramPath(QUENLARK_HOSTILE_PEER_EXE);
}

std::string crashOnPurposePath() {
    return helperProgramPath(QUENLARK_CRASH_ON_PURPOSE_EXE);
}
