// A CAOS client beside the engine's wineserver but in a PID namespace of its own, as a
// Flatpak or a bwrap container starts one: the server knows the client by a pid that, in
// the server's namespace, is another process or none. The client (caos-client.exe, our
// connection on Win32System) makes its whole exchange in both namespaces alike: the
// request written into the block and the reply read out of it, and over a block that
// faults, a failed request and an orderly end, never a crash.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/host_shell.h"
#include "support/own_paths.h"
#include "support/registry_sandbox.h"
#include "support/running_engine.h"
#include "support/unix_files.h"
#include "tests/support/report_lines.h"

namespace {

// How the client is started from the host's shell: as it is, in the server's own PID
// namespace, or under unshare in a new one (directly as root, else in a user namespace
// that maps this user to itself, so that the client still finds this user's server).
enum class Where { ServersNamespace, OwnNamespace };

std::string launcher(Where where) {
    if (where == Where::ServersNamespace) return "";
    return "if unshare --pid --fork --mount-proc true 2>/dev/null; then\n"
           "  set -- unshare --pid --fork --mount-proc --kill-child\n"
           "else\n"
           "  set -- unshare --map-current-user --pid --fork --mount-proc --kill-child\n"
           "fi\n";
}

struct ClientRun {
    std::optional<int> status;  // the client's exit status
    std::string output;
    std::string errors;
    bool ownNamespace = false;  // the client's PID namespace is not the server's
};

std::string pidNamespaceLink() {
    return "readlink /proc/self/ns/pid";
}

// Runs `program` (a Windows path) with `args` through the host's shell, started as
// `where` says.
ClientRun runClient(Where where, const std::string& program, const std::vector<std::string>& args) {
    ClientRun run;
    HostFolder folder;
    if (!folder.ready()) return run;
    const std::optional<std::string> client = unixPathOf(program);
    if (!client) return run;
    const std::string at = folder.path() + "/";
    std::string command = launcher(where) + pidNamespaceLink() + " > " + shellQuoted(at + "outer") +
                          "\n\"$@\" sh -c " +
                          shellQuoted(pidNamespaceLink() + " > \"$0\"; exec wine \"$@\"") + " " +
                          shellQuoted(at + "inner") + " " + shellQuoted(*client);
    for (const std::string& arg : args) command += " " + shellQuoted(arg);
    command += " > " + shellQuoted(at + "output") + " 2> " + shellQuoted(at + "errors");
    run.status = runOnHost(command, 60000);
    run.output = readHostFile(at + "output").value_or("");
    run.errors = readHostFile(at + "errors").value_or("");
    const std::optional<std::string> outer = readHostFile(at + "outer");
    const std::optional<std::string> inner = readHostFile(at + "inner");
    run.ownNamespace = outer && inner && !outer->empty() && *outer != *inner;
    return run;
}

const char* nameOf(Where where) {
    return where == Where::ServersNamespace ? "ServersNamespace" : "OwnNamespace";
}

void PrintTo(Where where, std::ostream* os) {
    *os << nameOf(where);
}

class ClientInEitherNamespace : public ::testing::TestWithParam<Where> {
protected:
    ClientRun run(const std::vector<std::string>& args,
                  const std::string& program = helperProgramPath(QUENLARK_CAOS_CLIENT_EXE)) {
        const ClientRun client = runClient(GetParam(), program, args);
        EXPECT_EQ(client.ownNamespace, GetParam() == Where::OwnNamespace) << client.errors;
        return client;
    }
};

// A file for the hostile peer's block in the prefix's temporary folder; the peer removes it.
std::string blockFile() {
    static int made = 0;
    return temporaryFolder() + "quenlark-namespace-block-" + std::to_string(GetCurrentProcessId()) +
           "-" + std::to_string(++made) + ".bin";
}

}  // namespace

TEST_P(ClientInEitherNamespace, MakesAWholeCaosRoundTrip) {
    RunningEngine docking("Docking Station", "", {});
    ASSERT_TRUE(docking.ready()) << docking.error();
    // Two requests of different lengths: the second reply is read over the first.
    for (const std::string text : {"written from beside the server", "and read back"}) {
        const ClientRun client = run({"Docking Station", "execute\nouts \"" + text + "\""});
        EXPECT_EQ(client.status, 0) << client.errors;
        EXPECT_EQ(client.output, "reply 0 " + text + "\n") << client.errors;
    }
}

TEST_P(ClientInEitherNamespace, ABlockThatFaultsFailsTheRequestAndTheClientEndsInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> peerArgs;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"the file cut before the client maps it",
         {"--file", blockFile(), "--cut", "start"},
         "error Invalid shared memory magic cookie\n"},
        {"the file cut while the engine answers",
         {"--file", blockFile(), "--cut", "request"},
         "error Failed to access shared memory\n"},
        {"pages that are only reserved",
         {"--reserve-only"},
         "error Invalid shared memory magic cookie\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningEngine peer("Docking Station", "", c.peerArgs, "engine.exe", hostilePeerPath());
        ASSERT_TRUE(peer.ready()) << peer.error();
        const ClientRun client = run({"Docking Station", "execute\nouts 1"});
        EXPECT_EQ(client.status, 1) << client.errors;
        EXPECT_EQ(client.output, c.output) << client.errors;
    }
}

// What a player reads: quenlark-report.exe finds the block valid and makes its
// connection test.
TEST_P(ClientInEitherNamespace, TheReportFindsTheBlockValidAndItsConnectionTestPasses) {
    RegistrySandbox sandbox;
    RunningEngine docking("Docking Station", "\"Game Name\" \"Docking Station\"\r\n", {});
    ASSERT_TRUE(docking.ready()) << docking.error();
    const ClientRun report = run({}, reportProgramPath());
    EXPECT_EQ(report.status, 0) << report.errors;
    EXPECT_NE(report.output.find(resultLine("Shared Memory: Docking Station", "PASS",
                                            "Valid | PID " + std::to_string(docking.engine.pid()) +
                                                " | engine.exe | IPC: MRS")),
              std::string::npos)
        << report.output;
    EXPECT_NE(report.output.find(
                  resultLine("Connection Test", "PASS", "Successfully executed test command")),
              std::string::npos)
        << report.output;
}

INSTANTIATE_TEST_SUITE_P(, ClientInEitherNamespace,
                         ::testing::Values(Where::ServersNamespace, Where::OwnNamespace),
                         [](const auto& test) { return std::string(nameOf(test.param)); });
