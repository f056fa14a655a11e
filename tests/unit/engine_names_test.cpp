#include "diagnostics/engine_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/known_games.h"

namespace {

struct NameCase {
    std::string_view name;
    bool matches;
};

TEST(IsEngineExecutableName, MatchesOnlyWholeNamesAfterLoweringAsciiLetters) {
    using namespace std::string_view_literals;
    const NameCase cases[] = {
        {"engine.exe", true},
        {"dockingstation.exe", true},
        {"creatures3.exe", true},
        {"lc2e.exe", true},
        {"c2e.exe", true},
        {"DockingStation.exe", true},
        {"ENGINE.EXE", true},
        {"Creatures3.Exe", true},
        {"LC2E.exe", true},
        {"engine.exe.bak", false},
        {"myengine.exe", false},
        {"engine", false},
        {"c2e", false},
        {"", false},
        {" engine.exe", false},
        {"engine.exe ", false},
        {"engine.exe\0"sv, false},
        {"engine .exe", false},
        // Only A to Z are lowered: a Latin-1 capital stays what it is.
        {"\xC9ngine.exe", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(isEngineExecutableName(c.name), c.matches) << '"' << c.name << '"';
    }
}

struct NarrowCase {
    std::u16string wide;
    std::string narrow;
};

TEST(NarrowLowBytes, KeepsTheLowByteOfEachUnitUpToTheFirstZero) {
    const NarrowCase cases[] = {
        {u"engine.exe", "engine.exe"},
        {u"DockingStation.exe", "DockingStation.exe"},
        {u"", ""},
        // U+0145 has the low byte 0x45, 'E'.
        {u"\u0145ngine.exe", "Engine.exe"},
        {u"caf\u00e9.exe", "caf\xE9.exe"},
        {u"\u3042.exe", "B.exe"},
        {std::u16string(u"engine.exe\0rest", 15), "engine.exe"},
    };
    for (const NarrowCase& c : cases) {
        EXPECT_EQ(narrowLowBytes(c.wide), c.narrow);
    }
}

}  // namespace

// The one test that names the known games: every other test walks the list, so adding a
// game changes this test and the few that are about a particular game.
TEST(KnownGameNames, AreTheThreeGamesInSearchOrder) {
    const std::vector<std::string_view> names(knownGameNames.begin(), knownGameNames.end());
    EXPECT_EQ(names, (std::vector<std::string_view>{"Docking Station", "Creatures 3",
                                                    "Creatures Village"}));
}
