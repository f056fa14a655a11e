// Where the programs of this build are, as Windows paths. The build runs on Linux, so
// the paths that CMake gives are Unix paths; Wine shows the Unix root as drive Z:.
#pragma once

#include <string>

// A Unix path ("/a/b") as Wine sees it ("Z:\a\b"); any other path unchanged.
std::string windowsPath(const std::string& path);

std::string engineEmulatorPath();
std::string reportProgramPath();
std::string hostilePeerPath();
std::string crashOnPurposePath();
