// The launchers' files read from their text: bottle.yml names in each form PyYAML writes
// them, a Flatpak's granted folders with overrides that add and take away, a parent's
// pid, and the umu-run on a command line.
#include "diagnostics/launcher_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

HostFileRead whole(std::string bytes) {
    return {std::move(bytes), false};
}

TEST(BottleConfigName, ReadsTheTopLevelNameInEachOneLineFormAndSaysWhyNotOtherwise) {
    struct Case {
        std::string text;
        std::optional<std::string> name;
        std::string fault;
    };
    const Case cases[] = {
        {"Arch: win64\nName: Creatures Docking Station\nPath: ds\n", "Creatures Docking Station",
         ""},
        {"Name: --help\r\n", "--help", ""},
        {"Name: Jo's Bottle\n", "Jo's Bottle", ""},
        {"Name: '''quoted'' yes'\n", "'quoted' yes", ""},
        {"Name: 'yes'\n", "yes", ""},
        // PyYAML writes what is not ASCII as escapes, in double quotes.
        {"Name: \"Jo's Cr\\xE9atures \\u041F \\U0001F600 \\\"x\\\"\"\n",
         "Jo's Cr\xC3\xA9"
         "atures \xD0\x9F \xF0\x9F\x98\x80 \"x\"",
         ""},
        // Only the top level's Name counts: a program's is indented.
        {"External_Programs:\n  abc:\n    Name: Tool\nName: Real\n", "Real", ""},
        {"Names: x\nName: y\n", "y", ""},
        {"Path: ds\n", std::nullopt, "has no Name: line"},
        {"Name:\nPath: ds\n", std::nullopt, "has an empty Name:"},
        {"Name: ''\n", std::nullopt, "has an empty Name:"},
        {"Name: a long name that PyYAML folded\n  onto the next line\n", std::nullopt,
         "has a Name: over more than one line"},
        {"Name: \"a\\qb\"\n", std::nullopt, "has a Name: in a form this tool does not read"},
        {"Name: 'unclosed\n", std::nullopt, "has a Name: in a form this tool does not read"},
        {"Name: &anchor x\n", std::nullopt, "has a Name: in a form this tool does not read"},
        {"Name: ~\n", std::nullopt, "has a Name: in a form this tool does not read"},
    };
    for (const Case& c : cases) {
        const BottleName read = bottleConfigName(whole(c.text));
        EXPECT_EQ(read.name, c.name) << c.text;
        EXPECT_EQ(read.fault, c.fault) << c.text;
    }
    // A read cut before a Name line, or within it, tells nothing.
    EXPECT_EQ(bottleConfigName({"Arch: win64\nPath: ds\n", true}).fault,
              "has no Name: line in its first 256 KiB");
    EXPECT_EQ(bottleConfigName({"Arch: win64\nName: Creatu", true}).fault,
              "has no Name: line in its first 256 KiB");
    EXPECT_EQ(bottleConfigName({"Name: Creatures\nArch: w", true}).name, "Creatures");
}

TEST(FlatpakReach, MetadataAndOverridesGrantAndTakeAwayFolders) {
    const std::string home = "/home/p";
    const std::string metadata =
        "[Application]\nname=com.usebottles.bottles\n\n[Context]\nshared=network;ipc;\n"
        "filesystems=xdg-data/umu:create;~/Games/umu:create;xdg-download;\n"
        "[Session Bus Policy]\nfilesystems=/ignored;\n";
    std::vector<std::string> granted;
    applyFlatpakFilesystems(granted, flatpakFilesystems(metadata));
    EXPECT_EQ(granted, (std::vector<std::string>{"xdg-data/umu", "~/Games/umu", "xdg-download"}));
    EXPECT_TRUE(flatpakGrants(granted, home, "/home/p/Downloads/Quenlark 1.0"));
    EXPECT_TRUE(flatpakGrants(granted, home, "/home/p/.local/share/umu/x"));
    EXPECT_TRUE(flatpakGrants(granted, home, "/home/p/Games/umu"));
    EXPECT_FALSE(flatpakGrants(granted, home, "/home/p/Games/umuq"));
    EXPECT_FALSE(flatpakGrants(granted, home, "/home/p/.local/share/umuq"));
    EXPECT_FALSE(flatpakGrants(granted, home, "/home/p/quenlark"));

    // An override takes xdg-download away and grants a folder of its own.
    applyFlatpakFilesystems(granted, flatpakFilesystems("[Context]\nfilesystems=!xdg-download;"
                                                        "/home/p/quenlark/;\n"));
    EXPECT_FALSE(flatpakGrants(granted, home, "/home/p/Downloads/Quenlark 1.0"));
    EXPECT_TRUE(flatpakGrants(granted, home, "/home/p/quenlark"));
    EXPECT_TRUE(flatpakGrants(granted, home, "/home/p/quenlark/sub"));

    for (const char* entry : {"home", "host", "~", "/"}) {
        EXPECT_TRUE(flatpakGrants({std::string(entry)}, home, "/home/p/quenlark")) << entry;
    }
    for (const char* entry : {"host-os", "xdg-run/x", "relative", "xdg-downloads"}) {
        EXPECT_FALSE(flatpakGrants({std::string(entry)}, home, "/home/p/Downloadsx/quenlark"))
            << entry;
    }
}

TEST(StatusParentPid, ReadsThePPidLine) {
    EXPECT_EQ(statusParentPid("Name:\tengine.exe\nState:\tS\nPPid:\t4242\nTracerPid:\t0\n"), 4242u);
    EXPECT_EQ(statusParentPid("PPid:\t0\n"), std::nullopt);
    EXPECT_EQ(statusParentPid("PPid:\t12x\n"), std::nullopt);
    EXPECT_EQ(statusParentPid("Name:\tx\n"), std::nullopt);
}

TEST(UmuRunOf, FindsAnAbsoluteUmuRunAmongTheFirstArguments) {
    using namespace std::string_literals;
    struct Case {
        std::string commandLine;
        bool cut;
        std::optional<std::string> umuRun;
    };
    const Case cases[] = {
        {"/usr/bin/umu-run\0/g/engine.exe\0"s, false, "/usr/bin/umu-run"},
        {"/usr/bin/env\0python3\0/home/p/.local/share/lutris/runtime/umu/umu-run\0x\0"s, false,
         "/home/p/.local/share/lutris/runtime/umu/umu-run"},
        {"python3\0/opt/umu/umu_run.py\0"s, false, "/opt/umu/umu_run.py"},
        // Found through PATH, it names no file of its own.
        {"umu-run\0/g/engine.exe\0"s, false, std::nullopt},
        {"/usr/bin/umu-runner\0"s, false, std::nullopt},
        {"a\0b\0c\0d\0/usr/bin/umu-run\0"s, false, std::nullopt},
        {"/usr/bin/python3\0/usr/bin/umu-ru"s, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(umuRunOf({c.commandLine, c.cut}), c.umuRun) << c.commandLine;
    }
}

}  // namespace
