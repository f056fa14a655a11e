// The application icon's .ico file, built into the program where the system keeps no
// resources for it (on Windows it is in the executable's resources instead).
#pragma once

#include <span>

std::span<const unsigned char> applicationIconFile();
