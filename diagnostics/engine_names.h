// The engine's executable file names and the test that tells whether a process's
// file name is one of them. Shared by the process check and the engine locator.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The five file names the engine ships under, lower case, compared whole.
inline constexpr std::array<std::string_view, 5> engineExecutableNames = {
    "engine.exe", "dockingstation.exe", "creatures3.exe", "lc2e.exe", "c2e.exe"};

// True when `name`, with the ASCII letters A to Z lowered and every other byte left
// alone, equals one of engineExecutableNames.
bool isEngineExecutableName(std::string_view name);

// A snapshot's UTF-16 file name as bytes: the low 8 bits of each code unit, one byte
// per unit, up to the first zero unit. No code page is involved.
std::string narrowLowBytes(std::u16string_view name);
