// Where the engine keeps its registry values below HKEY_CURRENT_USER: the two company
// keys that external tools read, in the order the tool examines them, and the paths
// built from them.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Old tools read the first company key, new tools the second.
inline constexpr std::array<std::string_view, 2> registryCompanyNames = {"CyberLife Technology",
                                                                         "Gameware Development"};

// "Software\<company>\Creatures Engine", which holds "Default Game".
inline std::string engineKeyPath(std::string_view company) {
    return "Software\\" + std::string(company) + "\\Creatures Engine";
}

// "Software\<company>\<game>", which holds "Main Directory" and "Catalogue Directory".
inline std::string gameKeyPath(std::string_view company, std::string_view game) {
    return "Software\\" + std::string(company) + "\\" + std::string(game);
}
