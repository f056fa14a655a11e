// The launcher logic on plain inputs: which Wine a process runs under, and the edges of
// each launcher's layout that a path or a variable alone could get wrong.
#include "diagnostics/wine_launch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Text = std::optional<std::string>;

EngineWine inPrefix(const std::string& prefix, Text loader = std::nullopt) {
    EngineWine wine;
    wine.prefix = prefix;
    wine.loader = std::move(loader);
    return wine;
}

TEST(EngineLoader, WineloaderFirstThenTheProgramItRunsAsItsLoaderNamesIt) {
    struct Case {
        Text variable;
        Text runs;
        Text loader;
    };
    const Case cases[] = {
        {"/opt/wine/bin/wine", "/usr/lib/wine/wine64-preloader", "/opt/wine/bin/wine"},
        {std::nullopt, "/usr/lib/wine/wine64-preloader", "/usr/lib/wine/wine64"},
        {std::nullopt, "/opt/wine/bin/wine-preloader", "/opt/wine/bin/wine"},
        {std::nullopt, "/opt/wine/bin/wine64", "/opt/wine/bin/wine64"},
        // A relative WINELOADER names nothing from here; the program still does.
        {"wine", "/opt/wine/bin/wine64-preloader", "/opt/wine/bin/wine64"},
        // A program that is not Wine's says nothing about Wine.
        {std::nullopt, "/usr/bin/bash", std::nullopt},
        {std::nullopt, "relative/wine64", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engineLoader(c.variable, c.runs), c.loader)
            << c.variable.value_or("-") << " " << c.runs.value_or("-");
    }
}

TEST(LaunchCommand, OnlyAnAppIdOfDigitsIsSteamsAndOnlyAPrefixRightBelowBottlesIsABottle) {
    const std::string exe = "/q/quenlark.exe";
    struct Case {
        EngineWine wine;
        WineLauncher launcher;
        std::string command;
    };
    EngineWine nonDigits = inPrefix("/home/p/pfx");
    nonDigits.steamAppId = "1818750; reboot";
    EngineWine compatdataElsewhere = inPrefix("/home/p/compatdata/123/pfx/drive_c");
    EngineWine notCompatdata = inPrefix("/home/p/data/123/pfx");
    EngineWine belowABottle = inPrefix("/home/p/.local/share/bottles/bottles/Creatures/drive_c");
    EngineWine bottlesFolder = inPrefix("/home/p/.local/share/bottles/bottles/");
    EngineWine ownLoader = inPrefix("/home/p/pfx", "/opt/wine/bin/wine");
    ownLoader.loaderIsOwn = true;
    const Case cases[] = {
        {nonDigits, WineLauncher::SystemWine, "WINEPREFIX=/home/p/pfx wine " + exe},
        {compatdataElsewhere, WineLauncher::SystemWine,
         "WINEPREFIX=/home/p/compatdata/123/pfx/drive_c wine " + exe},
        {notCompatdata, WineLauncher::SystemWine, "WINEPREFIX=/home/p/data/123/pfx wine " + exe},
        {belowABottle, WineLauncher::SystemWine,
         "WINEPREFIX=/home/p/.local/share/bottles/bottles/Creatures/drive_c wine " + exe},
        {bottlesFolder, WineLauncher::SystemWine,
         "WINEPREFIX=/home/p/.local/share/bottles/bottles/ wine " + exe},
        {ownLoader, WineLauncher::SystemWine, "WINEPREFIX=/home/p/pfx wine " + exe},
    };
    for (const Case& c : cases) {
        const LaunchCommand command = launchCommand(c.wine, exe);
        EXPECT_EQ(command.launcher, c.launcher) << c.wine.prefix;
        EXPECT_EQ(command.command, c.command) << c.wine.prefix;
    }
}

TEST(LaunchCommand, EveryOutsideWordIsOneShellWord) {
    EngineWine wine = inPrefix("/home/p/My Games/pfx", "/opt/wine $(x)/bin/wine");
    EXPECT_EQ(launchCommand(wine, "/home/p/Quen lark/quenlark.exe").command,
              "WINEPREFIX='/home/p/My Games/pfx' '/opt/wine $(x)/bin/wine' "
              "'/home/p/Quen lark/quenlark.exe'");
    EngineWine bottle = inPrefix("/home/p/.local/share/bottles/bottles/Cash");
    bottle.bottleName = "Ca$h 'n' \xC3\xA9";
    EXPECT_EQ(launchCommand(bottle, "/q/quenlark.exe").command,
              "bottles-cli run --bottle=$'Ca$h \\'n\\' \\xC3\\xA9' -e /q/quenlark.exe");
    EngineWine umu = inPrefix("/home/p/pfx");
    umu.protonPath = "~/GE-Proton9-4";
    umu.umuRun = "/home/p/umu run";
    umu.protonNoEsync = "1; id";
    EXPECT_EQ(launchCommand(umu, "/q/quenlark.exe").command,
              "WINEPREFIX=/home/p/pfx PROTONPATH='~/GE-Proton9-4' PROTON_VERB=runinprefix "
              "PROTON_NO_ESYNC='1; id' '/home/p/umu run' /q/quenlark.exe");
    EngineWine flatpak = inPrefix("/home/p/.var/app/com.usebottles.bottles/data/bottles/bottles/B");
    flatpak.bottleName = "B";
    flatpak.flatpakReachesProgram = false;
    EXPECT_EQ(launchCommand(flatpak, "/home/p/My Quenlark/quenlark.exe").before,
              "The Flatpak of Bottles reaches only its own folders and those granted to it: "
              "first run flatpak override --user --filesystem='/home/p/My Quenlark' "
              "com.usebottles.bottles and restart the game, or copy Quenlark into the bottle's "
              "drive_c (/home/p/.var/app/com.usebottles.bottles/data/bottles/bottles/B/drive_c) "
              "and run it from there. ");
    // Where the reach cannot be told, nothing is said of it.
    flatpak.flatpakReachesProgram.reset();
    EXPECT_EQ(launchCommand(flatpak, "quenlark.exe").before, "");
}

TEST(LaunchCommand, EachLauncherHasItsWord) {
    const std::pair<WineLauncher, std::string> words[] = {
        {WineLauncher::SystemWine, "wine"}, {WineLauncher::WineBuild, "wine-build"},
        {WineLauncher::Lutris, "lutris"},   {WineLauncher::Steam, "steam"},
        {WineLauncher::Bottles, "bottles"}, {WineLauncher::BottlesFlatpak, "bottles-flatpak"},
        {WineLauncher::Umu, "umu"},
    };
    for (const auto& [launcher, word] : words) EXPECT_EQ(launcherWord(launcher), word);
}

}  // namespace
