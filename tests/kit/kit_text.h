// kit-info's texts: UTF-16 for every call that names a file, UTF-8 for what it writes,
// and each line it shows kept in results\summary.txt as well.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/windows_text.h"

// The current folder, where run-tests.cmd has gone (its own), with no backslash at the end.
std::wstring kitFolder();

// Shows `line` (UTF-8) on the console, or as UTF-8 where the output goes to a file or a
// pipe, and appends it to results\summary.txt.
void say(const std::string& line);

// The same, but shown only: for what comes before results\ can be written.
void show(const std::string& line);

// "N, the system's words for it" for a Windows error code.
std::string errorText(DWORD error);
