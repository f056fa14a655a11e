// The games whose engine objects and registry keys are looked for, in search order.
#pragma once

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 3> knownGameNames = {"Docking Station", "Creatures 3",
                                                                   "Creatures Village"};
