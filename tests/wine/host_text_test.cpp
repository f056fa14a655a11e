// An engine in another prefix whose folder name is UTF-8 (/…/Игры pfx) or no UTF-8 at all
// (/…/caf\xE9), reported by quenlark-report.exe: into a pipe the row's bytes go as they
// are; the JSON reads them as UTF-8 (a stray byte as U+FFFD, never as a letter of the code
// page, which would name another folder); a console shows the characters, written with
// WriteConsoleW, and the stray byte as \xE9, in the report and in the --check line alike.
// The pasted command is ASCII, the same bytes in all three.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/host_shell.h"
#include "support/prefix_engine.h"
#include "support/registry_sandbox.h"
#include "support/unix_files.h"
#include "tests/support/console_drawing.h"

namespace {

// Stops the wineserver of a prefix of the test's own when the test leaves by any path.
class PrefixServer {
public:
    explicit PrefixServer(std::string prefix) : prefix_(std::move(prefix)) {}
    ~PrefixServer() {
        runOnHost("WINEPREFIX=" + shellQuoted(prefix_) +
                  " wineserver -k; WINEPREFIX=" + shellQuoted(prefix_) + " wineserver -w; true");
    }
    PrefixServer(const PrefixServer&) = delete;
    PrefixServer& operator=(const PrefixServer&) = delete;

private:
    std::string prefix_;
};

struct Case {
    std::string name;       // the prefix's folder name, as its bytes
    std::string inJson;     // as the JSON document gives it (UTF-8)
    std::string onConsole;  // as the console shows it (UTF-8 on the terminal)
    std::string inCommand;  // as the pasted command gives it
};

TEST(HostTextUnderWine, APrefixNameReadsTheSameFolderInAPipeTheJsonAndOnAConsole) {
    const std::vector<Case> cases = {
        {"\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B pfx", "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B pfx",
         "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B pfx", "\\xD0\\x98\\xD0\\xB3\\xD1\\x80\\xD1\\x8B pfx'"},
        {"caf\xE9", "caf\xEF\xBF\xBD", "caf\\xE9", "caf\\xE9'"},
    };
    RegistrySandbox sandbox;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inJson);
        HostFolder folder;
        ASSERT_TRUE(folder.ready());
        // A prefix of the test's own under that name: a copy of this one, linked file by file.
        const std::string prefix = folder.path() + "/" + c.name;
        ASSERT_EQ(runOnHost("cp -al \"$WINEPREFIX\" " + shellQuoted(prefix)), 0);
        const PrefixServer server(prefix);
        PrefixEngine engine(prefix, {});
        ASSERT_TRUE(engine.ready()) << engine.error();

        const std::string detailsHead = "Engine in Another Wine Prefix            : WARN - ";
        const std::string command = "WINEPREFIX=$'" + folder.path() + "/" + c.inCommand;

        std::string piped;
        DWORD exitCode = 1;
        ASSERT_TRUE(runProgram(reportProgramPath(), {}, piped, exitCode, 30000));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_NE(piped.find(") in prefix " + prefix +
                             " runs Docking Station; this tool runs in prefix "),
                  std::string::npos)
            << piped;
        const std::size_t commandAt = piped.find(command);
        EXPECT_NE(commandAt, std::string::npos) << piped;

        std::string json;
        ASSERT_TRUE(runProgram(reportProgramPath(), {"--json"}, json, exitCode, 30000));
        EXPECT_NE(json.find(") in prefix " + folder.path() + "/" + c.inJson +
                            " runs Docking Station; this tool"),
                  std::string::npos)
            << json;
        // The same command, its backslashes written as JSON writes them.
        std::string commandInJson;
        for (const char letter : command)
            commandInJson += letter == '\\' ? std::string("\\\\") : std::string(1, letter);
        EXPECT_NE(json.find(commandInJson), std::string::npos) << json;

        // On a pseudo-terminal of the host's script(1), as a player starts it from one, with
        // the --check line after the report on the same screen, read alike.
        const std::optional<std::string> program = unixPathOf(reportProgramPath());
        ASSERT_TRUE(program.has_value());
        const std::string capture = folder.path() + "/terminal.txt";
        ASSERT_EQ(
            runOnHost("script -qec " +
                          shellQuoted("stty cols 400; wine " + shellQuoted(*program) + " --check") +
                          " " + shellQuoted(capture) + " > /dev/null; echo $? > " +
                          shellQuoted(capture + ".status"),
                      60000),
            0);
        const std::string shown = withoutConsoleDrawing(readHostFile(capture).value_or(""));
        // Not reachable from here: --check says so by its status, 3.
        EXPECT_EQ(readHostFile(capture + ".status").value_or(""), "3\n") << shown;
        EXPECT_NE(shown.find(") in prefix " + folder.path() + "/" + c.onConsole +
                             " runs Docking Station; this tool runs in prefix "),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find(command), std::string::npos) << shown;
        EXPECT_NE(shown.find("\nThe engine runs in another Wine prefix, " + folder.path() + "/" +
                             c.onConsole +
                             ": run this tool and the CAOS tools in that prefix: " + command),
                  std::string::npos)
            << shown;
    }
}

// This tool in a prefix whose name is no UTF-8 (/…/caf\xE9), and an engine in one whose
// name reads the same in UTF-16 (/…/caf\xE8, both /…/caf\uFFFD to Windows): the tool
// knows its own prefix's bytes, and names the engine's prefix as another.
TEST(HostTextUnderWine, AnOwnPrefixThatIsNoUtf8IsToldFromOneThatReadsTheSameToWindows) {
    HostFolder folder;
    ASSERT_TRUE(folder.ready());
    const std::string own = folder.path() + "/caf\xE9";
    const std::string other = folder.path() + "/caf\xE8";
    ASSERT_EQ(runOnHost("cp -al \"$WINEPREFIX\" " + shellQuoted(own) +
                        " && cp -al \"$WINEPREFIX\" " + shellQuoted(other)),
              0);
    const PrefixServer ownServer(own);
    const PrefixServer otherServer(other);
    PrefixEngine engine(other, {});
    ASSERT_TRUE(engine.ready()) << engine.error();

    const std::optional<std::string> program = unixPathOf(reportProgramPath());
    ASSERT_TRUE(program.has_value());
    const std::string output = folder.path() + "/report.txt";
    ASSERT_EQ(runOnHost("WINEPREFIX=" + shellQuoted(own) + " wine " + shellQuoted(*program) +
                            " > " + shellQuoted(output),
                        60000),
              0);
    const std::string report = readHostFile(output).value_or("");
    const std::size_t row = report.find(") in prefix " + other + " runs ");
    EXPECT_NE(row, std::string::npos) << report;
    EXPECT_NE(report.find("; this tool runs in prefix " + own + "\n", row), std::string::npos)
        << report;
}

}  // namespace
