// The name a process is listed under on the host: the file name of the first
// argument of its command line (the bytes of /proc/PID/cmdline up to the first zero),
// after the last '/' or '\\'. A program started by Wine as C:\Games\engine.exe, or
// by a shell as /opt/game/engine.exe, is listed as engine.exe.
#pragma once

#include <string_view>

std::string_view programFileName(std::string_view commandLine);
