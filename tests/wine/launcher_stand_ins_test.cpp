// The commands that the other-prefix rows give for Steam (protontricks-launch --no-bwrap)
// and for the Flatpak of Bottles, pasted into bash with stand-ins that do what the real
// programs do with them and put the client in a PID namespace other than the engine's
// wineserver, as those launches do: Steam runs the game in its container, a namespace
// of its own, while protontricks-launch --no-bwrap runs the tool outside it; and every
// `flatpak run` makes a namespace of its own. With caos-client.exe as the program, both
// make the whole CAOS exchange with the engine emulator in this test's prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "diagnostics/wine_launch.h"
#include "support/build_paths.h"
#include "support/host_shell.h"
#include "support/prefix_engine.h"
#include "support/running_engine.h"
#include "support/unix_files.h"

namespace {

// Runs the client's Windows program under Wine in WINEPREFIX, first writing the PID
// namespace it runs in to $STANDIN_NAMESPACE.
const char* const kRunInPrefix = R"(#!/bin/sh
readlink /proc/self/ns/pid > "$STANDIN_NAMESPACE"
exec wine "$@"
)";

// A namespace of its own, directly as root, else in a user namespace that maps this user
// to itself (so that the client still finds this user's wineserver).
const char* const kUnshare = R"(in_own_namespace() {
  if unshare --pid --fork --mount-proc true 2>/dev/null; then
    unshare --pid --fork --mount-proc --kill-child "$@"
  else
    unshare --map-current-user --pid --fork --mount-proc --kill-child "$@"
  fi
}
)";

// protontricks-launch [--no-bwrap] --appid APPID EXE: the program in the prefix of the
// Steam app (here $STANDIN_STEAM_PREFIX for app 1818750). Without --no-bwrap it would run
// in the Steam Runtime's container, which cannot reach a running game.
std::string protontricksLaunch() {
    return std::string(R"(#!/bin/sh
bwrap=yes appid=
while [ $# -gt 0 ]; do
  case $1 in
    --no-bwrap) bwrap=no; shift ;;
    --appid) appid=$2; shift 2 ;;
    *) break ;;
  esac
done
[ "$bwrap" = no ] || { echo "protontricks-launch: in its container, away from the game" >&2; exit 9; }
[ "$appid" = 1818750 ] || { echo "protontricks-launch: no app $appid" >&2; exit 9; }
)") + kUnshare +
           R"(export WINEPREFIX="$STANDIN_STEAM_PREFIX"
in_own_namespace run-in-prefix "$1"
)";
}

// flatpak run --command=PROGRAM APP ARGS: PROGRAM with ARGS in the app's sandbox, a PID
// namespace of its own.
std::string flatpak() {
    return std::string(R"(#!/bin/sh
[ "$1" = run ] || { echo "flatpak: only run" >&2; exit 9; }
case $2 in --command=*) program=${2#--command=} ;; *) exit 9 ;; esac
[ "$3" = com.usebottles.bottles ] || { echo "flatpak: no app $3" >&2; exit 9; }
shift 3
)") + kUnshare +
           R"(in_own_namespace "$program" "$@"
)";
}

// bottles-cli run --bottle=NAME -e EXE, inside the Flatpak: the bottle whose bottle.yml
// has "Name: NAME", among the bottles of $STANDIN_BOTTLES.
const char* const kBottlesCli = R"(#!/bin/sh
[ "$1" = run ] || exit 9
case $2 in --bottle=*) name=${2#--bottle=} ;; *) echo "bottles-cli: no --bottle=" >&2; exit 9 ;; esac
[ "$3" = -e ] || exit 9
for bottle in "$STANDIN_BOTTLES"/*/; do
  if grep -qxF "Name: $name" "$bottle/bottle.yml" 2>/dev/null; then
    WINEPREFIX=${bottle%/} exec run-in-prefix "$4"
  fi
done
echo "Bottle $name not found" >&2
exit 9
)";

struct Pasted {
    std::optional<int> status;
    std::string output;
    std::string errors;
    bool ownNamespace = false;  // the client ran in another PID namespace than this test
};

// Pastes `command` into bash with the stand-ins first on PATH.
Pasted paste(const HostFolder& folder, const std::string& command) {
    const std::string at = folder.path() + "/";
    const std::string script = "export PATH=" + shellQuoted(at + "bin") +
                               ":\"$PATH\" STANDIN_NAMESPACE=" + shellQuoted(at + "inner") +
                               "\nreadlink /proc/self/ns/pid > " + shellQuoted(at + "outer") +
                               "\nbash -c " + shellQuoted(command) + " > " +
                               shellQuoted(at + "output") + " 2> " + shellQuoted(at + "errors");
    Pasted pasted;
    pasted.status = runOnHost(script, 60000);
    pasted.output = readHostFile(at + "output").value_or("");
    pasted.errors = readHostFile(at + "errors").value_or("");
    const std::optional<std::string> outer = readHostFile(at + "outer");
    const std::optional<std::string> inner = readHostFile(at + "inner");
    pasted.ownNamespace = outer && inner && !outer->empty() && *outer != *inner;
    return pasted;
}

bool installStandIns(const HostFolder& folder) {
    const std::string bin = folder.path() + "/bin/";
    std::string make = "mkdir -p " + shellQuoted(bin);
    const std::pair<const char*, std::string> programs[] = {
        {"run-in-prefix", kRunInPrefix},
        {"protontricks-launch", protontricksLaunch()},
        {"flatpak", flatpak()},
        {"bottles-cli", kBottlesCli},
    };
    for (const auto& [name, text] : programs) {
        make += " && printf '%s' " + shellQuoted(text) + " > " + shellQuoted(bin + name) +
                " && chmod +x " + shellQuoted(bin + name);
    }
    return runOnHost(make) == 0;
}

std::optional<std::string> clientPath() {
    return unixPathOf(helperProgramPath(QUENLARK_CAOS_CLIENT_EXE));
}

// Docking Station played by the engine emulator in this test's prefix, the stand-ins in a
// host folder of their own, and the client's host path.
class LauncherStandIns : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(docking.ready()) << docking.error();
        ASSERT_TRUE(folder.ready());
        ASSERT_TRUE(installStandIns(folder));
        client = clientPath();
        ASSERT_TRUE(client.has_value());
    }

    // The pasted command ran the client through the launcher, in a PID namespace other
    // than this test's, and its CAOS exchange with the engine went through whole.
    void expectTheGameReached(const LaunchCommand& command, const Pasted& pasted) const {
        EXPECT_EQ(pasted.status, 0) << command.command << "\n" << pasted.errors;
        EXPECT_EQ(pasted.output, "reply 0 DiagnosticTest\n") << pasted.errors;
        EXPECT_TRUE(pasted.ownNamespace);
    }

    RunningEngine docking{"Docking Station", "", {}};
    HostFolder folder;
    std::optional<std::string> client;
};

}  // namespace

TEST_F(LauncherStandIns, ProtontricksLaunchOutsideItsContainerReachesTheGame) {
    EngineWine wine;
    wine.prefix = ownPrefixPath();
    wine.steamAppId = "1818750";
    const LaunchCommand command = launchCommand(wine, *client);
    ASSERT_EQ(command.launcher, WineLauncher::Steam);
    const Pasted pasted = paste(
        folder, "STANDIN_STEAM_PREFIX=" + shellQuoted(ownPrefixPath()) + " " + command.command);
    expectTheGameReached(command, pasted);
}

TEST_F(LauncherStandIns, TheFlatpakOfBottlesReachesTheGameInItsBottle) {
    // The bottle is this test's own prefix, linked where the Flatpak keeps its bottles,
    // under a folder name that is not its name.
    const std::string bottles =
        folder.path() + "/home/.var/app/com.usebottles.bottles/data/bottles/bottles";
    const std::string bottle = bottles + "/Creatures-Docking-Station";
    const std::string yml = ownPrefixPath() + "/bottle.yml";
    ASSERT_EQ(
        runOnHost("mkdir -p " + shellQuoted(bottles) + " && ln -s " + shellQuoted(ownPrefixPath()) +
                  " " + shellQuoted(bottle) +
                  " && printf 'Name: Docking Station\\nRunner: soda\\n' > " + shellQuoted(yml)),
        0);
    struct RemoveYml {
        std::string path;
        ~RemoveYml() { runOnHost("rm -f " + shellQuoted(path)); }
    } removeYml{yml};

    EngineWine wine;
    wine.prefix = bottle;
    wine.bottleName = "Docking Station";
    wine.flatpakReachesProgram = true;
    const LaunchCommand command = launchCommand(wine, *client);
    ASSERT_EQ(command.launcher, WineLauncher::BottlesFlatpak);
    const Pasted pasted =
        paste(folder, "STANDIN_BOTTLES=" + shellQuoted(bottles) + " " + command.command);
    expectTheGameReached(command, pasted);
}
