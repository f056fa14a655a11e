// Hostile peers under Wine: a Docking Station whose shared block faults when read. The
// hostile peer backs the block with a file that is then cut to 0 bytes from the Linux
// side, or makes it of pages that are only reserved. The checks, the connection and
// quenlark-report.exe go through the real Windows calls: no crash, the texts of a wrong
// magic or of a block that cannot be accessed, and a full report with exit code 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "connection/shared_memory_connection.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/engine_locator.h"
#include "diagnostics/shared_memory_probe.h"
#include "platform/win32/win32_system.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/own_paths.h"
#include "support/registry_sandbox.h"
#include "support/running_engine.h"
#include "tests/support/check_rows.h"
#include "tests/support/printers.h"
#include "tests/support/report_lines.h"

namespace {

using CreatureConnection::ConnectionConfig;
using CreatureConnection::ConnectionState;
using CreatureConnection::ConnectionStatus;
using CreatureConnection::SharedMemoryConnection;

const std::string kMachineCfg = "\"Game Name\" \"Docking Station\"\r\n";
const std::string kBadMagic = "Invalid magic cookie (expected 'c2e@')";
const std::string kCorrupted = "Shared memory exists but is corrupted. Restart the engine.";
const std::string kBlockAccessFailed = "Failed to access shared memory";
constexpr DWORD kCutTimeoutMs = 15000;

// A file for the peer's block in the prefix's temporary folder; the peer removes it.
std::string blockFile() {
    static int made = 0;
    return temporaryFolder() + "quenlark-block-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++made) + ".bin";
}

// The hostile peer running as engine.exe from a Docking Station folder with a machine.cfg.
struct HostilePeer : RunningEngine {
    explicit HostilePeer(const std::vector<std::string>& args)
        : RunningEngine("Docking Station", kMachineCfg, args, "engine.exe", hostilePeerPath()) {}
};

std::vector<std::string> cutFileArgs(const std::string& when) {
    return {"--file", blockFile(), "--cut", when};
}

ConnectionConfig persistent() {
    ConnectionConfig config;
    config.persistent = true;
    return config;
}

struct Unreadable {
    const char* name;
    friend void PrintTo(const Unreadable& row, std::ostream* os) { *os << row.name; }
    std::vector<std::string> args;
};

class UnreadableBlock : public ::testing::TestWithParam<Unreadable> {};

}  // namespace

TEST_P(UnreadableBlock, ReadsAsAWrongMagicEverywhere) {
    HostilePeer peer(GetParam().args);
    ASSERT_TRUE(peer.ready()) << peer.error();
    Win32System system;

    const std::vector<SharedMemoryProbe> probes = probeSharedMemory(system);
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_TRUE(probes[0].memoryExists);
    EXPECT_FALSE(probes[0].magicValid);
    EXPECT_EQ(probes[0].processId, 0u);

    DiagnosticRunner runner(system);
    runner.checkSharedMemory();
    ASSERT_EQ(runner.results.size(), 3u);
    EXPECT_EQ(
        runner.results[0],
        (DiagnosticResult{"Shared Memory: Docking Station", kBadMagic + " | IPC: MRS",
                          DiagnosticStatus::Fail, DiagnosticCategory::SharedMemory, kCorrupted}));

    // The block leads nowhere, so the process list finds the peer's folder.
    EXPECT_EQ(findEngineDirectory(system), peer.install.directory());

    SharedMemoryConnection connection(system);
    EXPECT_FALSE(connection.connect());
    EXPECT_EQ(connection.getStatus(), (ConnectionStatus{ConnectionState::Error, 2,
                                                        "Invalid shared memory magic cookie", ""}));
}

INSTANTIATE_TEST_SUITE_P(, UnreadableBlock,
                         ::testing::Values(Unreadable{"FileCutToNothing", cutFileArgs("start")},
                                           Unreadable{"OnlyReservedPages", {"--reserve-only"}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HostilePeer, AViewOfReservedPagesHasAnAddressAndNoBytes) {
    HostilePeer peer({"--reserve-only"});
    ASSERT_TRUE(peer.ready()) << peer.error();
    Win32System system;
    const Handle mapping =
        system.openFileMapping(win::kFileMapAllAccess, false, "Docking Station_mem");
    ASSERT_NE(mapping, Handle::Null);
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    EXPECT_NE(view.address, nullptr);
    EXPECT_EQ(view.size, 0u);
    if (view) {
        EXPECT_TRUE(system.unmapViewOfFile(view.address));
    }
    EXPECT_TRUE(system.closeHandle(mapping));
}

TEST(HostilePeer, OnlyTheCommittedPagesCountAsTheBlock) {
    // The header claims 65,512 data bytes; only the first page is there.
    HostilePeer peer({"--reserve-only", "--size", "65536", "--commit", "4096"});
    ASSERT_TRUE(peer.ready()) << peer.error();
    Win32System system;
    const Handle mapping =
        system.openFileMapping(win::kFileMapAllAccess, false, "Docking Station_mem");
    ASSERT_NE(mapping, Handle::Null);
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    EXPECT_EQ(view.size, 4096u);
    if (view) {
        EXPECT_TRUE(system.unmapViewOfFile(view.address));
    }
    EXPECT_TRUE(system.closeHandle(mapping));

    SharedMemoryConnection connection(system);
    connection.setConfig(persistent());
    ASSERT_TRUE(connection.connect()) << connection.getStatus().lastError;
    std::string reply = "untouched";
    std::int32_t code = 7;
    EXPECT_FALSE(connection.execute(std::string(4096 - 24, 'x'), reply, code));
    EXPECT_EQ(connection.getStatus().lastError, "Script too large for buffer");
    EXPECT_TRUE(connection.execute(std::string(4096 - 25, 'x'), reply, code))
        << connection.getStatus().lastError;
    EXPECT_EQ(reply, "");
    EXPECT_EQ(code, 0);
}

TEST(HostilePeer, AFileCutWhileConnectedFailsTheRequestAndCloses) {
    HostilePeer peer(cutFileArgs("command"));
    ASSERT_TRUE(peer.ready()) << peer.error();
    Win32System system;
    SharedMemoryConnection connection(system);
    connection.setConfig(persistent());
    ASSERT_TRUE(connection.connect()) << connection.getStatus().lastError;
    ASSERT_TRUE(peer.engine.tell("cut", "cut\n", kCutTimeoutMs));

    std::string reply = "untouched";
    std::int32_t code = 7;
    EXPECT_FALSE(connection.execute("outs 1", reply, code));
    EXPECT_EQ(connection.getStatus(),
              (ConnectionStatus{ConnectionState::Disconnected, 2, kBlockAccessFailed, ""}));
    EXPECT_EQ(reply, "untouched");
    EXPECT_EQ(code, 7);
}

TEST(HostilePeer, AFileCutWhileTheEngineAnswersFailsTheReplyAndCloses) {
    HostilePeer peer(cutFileArgs("request"));
    ASSERT_TRUE(peer.ready()) << peer.error();
    Win32System system;
    SharedMemoryConnection connection(system);
    connection.setConfig(persistent());
    ASSERT_TRUE(connection.connect()) << connection.getStatus().lastError;

    std::string reply = "untouched";
    std::int32_t code = 7;
    EXPECT_FALSE(connection.execute("outs 1", reply, code));
    EXPECT_EQ(connection.getStatus(),
              (ConnectionStatus{ConnectionState::Disconnected, 2, kBlockAccessFailed, ""}));
    EXPECT_EQ(reply, "untouched");
    EXPECT_EQ(code, 7);
}

namespace {

struct ReportCase {
    const char* name;
    friend void PrintTo(const ReportCase& row, std::ostream* os) { *os << row.name; }
    std::vector<std::string> args;
    bool blockValid;  // the block reads well until the request comes
};

class HostilePeerReport : public ::testing::TestWithParam<ReportCase> {};

// The rows that every run has, in the order of the report: those of a run with nothing.
std::vector<std::string> everyRow() {
    std::vector<std::string> names;
    for (const DiagnosticResult& row : expectedRows({})) names.push_back(row.testName);
    return names;
}

// True when the report has a result line of every check, in order, and then its
// summary line.
bool isWholeReport(const std::string& report) {
    std::size_t at = 0;
    for (const std::string& check : everyRow()) {
        // Appended, never prepended to: a literal + string makes MinGW GCC 12 warn (-Wrestrict).
        std::string start = "\n";
        start += check;
        start.resize(std::max<std::size_t>(start.size(), 41), ' ');
        at = report.find(start + " : ", at);
        if (at == std::string::npos) return false;
    }
    const std::regex summary(
        "\nSummary:\n--------\nPassed: [0-9]+ \\| Warnings: [0-9]+ "
        "\\| Failed: [0-9]+ \\| Info: [0-9]+\n$");
    return std::regex_search(report.substr(at), summary);
}

}  // namespace

TEST_P(HostilePeerReport, IsWhole) {
    RegistrySandbox sandbox;
    HostilePeer peer(GetParam().args);
    ASSERT_TRUE(peer.ready()) << peer.error();
    const std::string pid = std::to_string(peer.engine.pid());

    std::string report;
    std::string errors;
    DWORD exitCode = 1;
    ASSERT_TRUE(runProgram(reportProgramPath(), {}, report, errors, exitCode, 30000));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(report.rfind("Quenlark Report\n", 0), 0u) << report;
    EXPECT_TRUE(isWholeReport(report)) << report;
    EXPECT_NE(report.find(
                  resultLine("Actual Running Game Detection", "PASS", "Detected: Docking Station")),
              std::string::npos)
        << report;

    const std::string memoryRow =
        GetParam().blockValid
            ? resultLine("Shared Memory: Docking Station", "PASS",
                         "Valid | PID " + pid + " | engine.exe | IPC: MRS")
            : resultLine("Shared Memory: Docking Station", "FAIL", kBadMagic + " | IPC: MRS") +
                  recommendationLine(kCorrupted);
    EXPECT_NE(report.find(memoryRow), std::string::npos) << report;
    const std::string connectionRow =
        GetParam().blockValid
            ? resultLine("Connection Test", "FAIL", "Failed to execute: " + kBlockAccessFailed) +
                  recommendationLine("Engine connection failed - check IPC setup")
            : resultLine("Connection Test", "FAIL",
                         "Connection failed: Invalid shared memory magic cookie") +
                  recommendationLine(
                      "Check that the engine is running and IPC is set up correctly");
    EXPECT_NE(report.find(connectionRow), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(
    , HostilePeerReport,
    ::testing::Values(ReportCase{"FileCutToNothing", cutFileArgs("start"), false},
                      ReportCase{"OnlyReservedPages", {"--reserve-only"}, false},
                      ReportCase{"FileCutWhileTheEngineAnswers", cutFileArgs("request"), true}),
    [](const auto& test) { return std::string(test.param.name); });

// Every way of crashing ends the program with the one crash status, whose low byte (all
// that a Linux caller of Wine sees) is no result's status, and says so on standard error.
TEST(CrashReport, EveryCrashEndsTheProgramWithTheCrashStatusAndSaysSoOnStandardError) {
    struct Case {
        const char* how;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"fault", "exception 0xC0000005 at 0x[0-9A-F]{16} \\(writing 0x0000000000000000\\)"},
        {"fault-after-guarded-copy",
         "exception 0xC0000005 at 0x[0-9A-F]{16} \\(writing 0x0000000000000000\\)"},
        {"breakpoint", "exception 0x80000003 at 0x[0-9A-F]{16}"},
        {"throw", "uncaught C\\+\\+ exception: thrown on purpose"},
        {"abort", "abort"},
    };
    for (const Case& c : cases) {
        std::string output;
        std::string errors;
        DWORD exitCode = 0;
        ASSERT_TRUE(runProgram(crashOnPurposePath(), {c.how}, output, errors, exitCode, 30000));
        EXPECT_EQ(exitCode, 70u) << c.how;
        EXPECT_EQ(output, "about to crash\r\n") << c.how;  // standard output in text mode
        EXPECT_TRUE(std::regex_match(
            errors, std::regex(std::string("crash-on-purpose\\.exe: crashed: ") + c.line + "\n")))
            << c.how << ": " << errors;
    }
}
