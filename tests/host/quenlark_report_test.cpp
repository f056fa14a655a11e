// quenlark-report run as a program: its arguments, exit status and output.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/known_games.h"
#include "host_support.h"
#include "own_processes_system.h"
#include "platform/host/host_system.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs quenlark-report with `arguments`, its standard output and error caught in files, or
// its standard output sent to `outputDevice` (which is then not read back).
Outcome runReport(const std::vector<std::string>& arguments, const std::string& outputDevice = "") {
    const fs::path base = fs::temp_directory_path() /
                          ("quenlark-report-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string outPath = outputDevice.empty() ? base.string() + ".out" : outputDevice;
    const std::string errPath = base.string() + ".err";

    std::vector<std::string> words = {QUENLARK_REPORT_EXE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Outcome outcome;
    if (const pid_t pid = spawnProcess(QUENLARK_REPORT_EXE, words, &actions); pid > 0) {
        const int status = waitFor(pid);
        if (status >= 0 && WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (outputDevice.empty()) {
        outcome.out = slurp(outPath);
        fs::remove(outPath);
    }
    outcome.err = slurp(errPath);
    fs::remove(errPath);
    return outcome;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

TEST(QuenlarkReport, HelpDescribesTheOptionsAndTheExitStatuses) {
    for (const std::string word : {"--help", "/?"}) {
        const Outcome help = runReport({word});
        EXPECT_EQ(help.exitStatus, 0) << word;
        EXPECT_TRUE(help.out.starts_with(
            "usage: quenlark-report [--json] [--check] [--output FILE] | --help | --version\n\n"))
            << help.out;
        EXPECT_NE(help.out.find("\n  70  the program crashed;"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "") << word;
    }
}

TEST(QuenlarkReport, AnyOtherArgumentIsAnError) {
    struct Case {
        std::vector<std::string> arguments;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {{"-h"}, "unknown option: -h"},
        {{"--HELP"}, "unknown option: --HELP"},
        {{"--help=yes"}, "unknown option: --help=yes"},
        {{""}, "unknown option: "},
        {{"report"}, "unknown option: report"},
        {{"--help", "--help"}, "--help cannot be combined with other options"},
        {{"--help", "x"}, "unknown option: x"},
        {{"--json", "--json"}, "option given twice: --json"},
        {{"--version", "--json"}, "--version cannot be combined with other options"},
        {{"--check", "--help"}, "--help cannot be combined with other options"},
        {{"--json", "--check", "x"}, "unknown option: x"},
        {{"--output"}, "--output needs a file name"},
        {{"--output", "a", "--output", "b"}, "option given twice: --output"},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const Outcome outcome = runReport(c.arguments);
        EXPECT_EQ(outcome.exitStatus, 2) << shown;
        EXPECT_EQ(outcome.out, "") << shown;
        EXPECT_EQ(outcome.err, "quenlark-report: " + c.fault +
                                   "\nusage: quenlark-report [--json] [--check] [--output FILE] | "
                                   "--help | --version\n")
            << shown;
    }
}

// A pipe whose reader is gone: the write fails, the program says so and exits 1, rather
// than ending silently through SIGPIPE. The child inherits this process's disposition of
// SIGPIPE, which is made the default here whatever the test runner set.
TEST(QuenlarkReport, AClosedPipeIsAFailure) {
    const auto before = std::signal(SIGPIPE, SIG_DFL);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--json"}, {"--help"}}) {
        const std::string shown = ::testing::PrintToString(arguments);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]);
        const std::string errPath =
            (fs::temp_directory_path() / ("quenlark-report-pipe-" + std::to_string(::getpid())))
                .string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> words = {QUENLARK_REPORT_EXE};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const pid_t pid = spawnProcess(QUENLARK_REPORT_EXE, words, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        ASSERT_GT(pid, 0) << shown;
        const int status = waitFor(pid);
        ASSERT_TRUE(WIFEXITED(status)) << shown << ": wait status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 1) << shown;
        const std::string what =
            arguments.empty() || arguments[0] == "--json" ? "the report" : "the help";
        EXPECT_EQ(slurp(errPath), "quenlark-report: cannot write " + what + ": Broken pipe\n")
            << shown;
        fs::remove(errPath);
    }
    std::signal(SIGPIPE, before);
}

// The record of `testName` in a report: its line and the recommendation line under it,
// if any; empty when the report has no such record.
std::string recordIn(const std::string& report, const std::string& testName) {
    const std::string start = "\n" + testName + std::string(40 - testName.size(), ' ') + " : ";
    const std::size_t at = report.find(start);
    if (at == std::string::npos) return {};
    std::size_t end = report.find('\n', at + 1);
    const std::string recommendation = "\n    Recommendation: ";
    if (end != std::string::npos && report.compare(end, recommendation.size(), recommendation) == 0)
        end = report.find('\n', end + 1);
    return report.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

// The program prints what the runner reports on this machine. The test runs in a PID
// namespace of its own (own_pid_namespace.sh), so the program sees only its own processes,
// and it is compared with a run in this process over a system that shows none of them, in
// each record that those processes cannot change: with no registry and no named objects on
// this system, the platform, registry and shared memory records read the same. The records
// that follow from the processes are proven over the same filter in
// engine_discovery_host_test.cpp.
TEST(QuenlarkReport, PrintsTheReportOfOneRun) {
    HostSystem host;
    OwnProcessesSystem noProcesses(host, {});
    DiagnosticRunner runner(noProcesses);
    runner.runAll();
    const std::string expected = runner.generateReport();

    const Outcome run = runReport({});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');

    const std::vector<std::string> printed = lines(run.out);
    const std::vector<std::string> reported = lines(expected);
    ASSERT_GE(printed.size(), 11u);
    ASSERT_GE(reported.size(), 11u);
    // The beginning every report on this machine shares.
    const std::vector<std::string> kBeginning = {
        "Quenlark Report",
        "==============================================",
        "",
        "Platform: Windows",
        "",
        "Diagnostic Tests:",
        "-----------------",
        "Platform Detection                       : PASS - Windows",
    };
    const std::vector<std::string> head(printed.begin(), printed.begin() + 8);
    EXPECT_EQ(head, kBeginning);
    EXPECT_EQ(head, std::vector<std::string>(reported.begin(), reported.begin() + 8));
    const std::size_t n = printed.size();
    EXPECT_EQ(printed[n - 3], "Summary:");
    EXPECT_EQ(printed[n - 2], "--------");
    EXPECT_TRUE(std::regex_match(
        printed[n - 1], std::regex("Passed: [0-9]+ \\| Warnings: [0-9]+ \\| Failed: [0-9]+ "
                                   "\\| Info: [0-9]+")))
        << printed[n - 1];

    std::vector<std::string> unchanging = {"Platform Detection", "Registry: Default Game"};
    for (const std::string_view game : knownGameNames) {
        unchanging.push_back("Registry: " + std::string(game));
        unchanging.push_back("Shared Memory: " + std::string(game));
    }
    for (const std::string& name : unchanging) {
        const std::string record = recordIn(expected, name);
        EXPECT_FALSE(record.empty()) << name;
        EXPECT_EQ(recordIn(run.out, name), record) << name;
    }
    EXPECT_EQ(recordIn(expected, "Shared Memory: Creatures 3"),
              "Shared Memory: Creatures 3               : FAIL - Memory object not found (no IPC "
              "objects exist for this game)\n    Recommendation: Start Creatures 3 or ensure it "
              "sets up IPC correctly\n");
}

TEST(QuenlarkReport, VersionPrintsTheBuildsVersion) {
    const Outcome version = runReport({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, std::string("quenlark-report ") + QUENLARK_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

// A full device takes nothing: the program says so and exits 1, for every kind of output.
TEST(QuenlarkReport, AFullOutputIsAFailure) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "quenlark-report: cannot write the report: No space left on device\n"},
        {{"--json"}, "quenlark-report: cannot write the report: No space left on device\n"},
        {{"--check"}, "quenlark-report: cannot write the report: No space left on device\n"},
        {{"--help"}, "quenlark-report: cannot write the help: No space left on device\n"},
        {{"--version"}, "quenlark-report: cannot write the version: No space left on device\n"},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const Outcome outcome = runReport(c.arguments, "/dev/full");
        EXPECT_EQ(outcome.exitStatus, 1) << shown;
        EXPECT_EQ(outcome.err, c.message) << shown;
    }
}

// The native build has no engine objects, so the connection test never passes here: the
// verdict is always no, with the reason on one line, and the report is printed all the same.
TEST(QuenlarkReport, CheckSaysNoOnThisSystemInOneLine) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--check"}, {"--check", "--json"}}) {
        const Outcome outcome = runReport(arguments);
        const std::string shown = ::testing::PrintToString(arguments);
        EXPECT_EQ(outcome.exitStatus, 3) << shown;
        EXPECT_TRUE(outcome.err.starts_with("Docking Station is not reachable: ")) << outcome.err;
        ASSERT_FALSE(outcome.err.empty());
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_FALSE(outcome.out.empty()) << shown;
    }
    EXPECT_TRUE(runReport({"--check"}).out.starts_with("Quenlark Report\n"));
}

TEST(QuenlarkReport, JsonIsOneDocumentOfSchemaOne) {
    const Outcome outcome = runReport({"--json"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.err, "");
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_EQ(outcome.out.back(), '\n');
    EXPECT_TRUE(outcome.out.starts_with("{\n  \"schema\": 1,\n")) << outcome.out;
    EXPECT_NE(outcome.out.find("\n  \"wine\": null,\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("\n      \"test\": \"Platform Detection\",\n"), std::string::npos)
        << outcome.out;
}

// --output FILE: the same bytes as on standard output, in FILE only, whole; nothing
// beside it afterwards; and a FILE that cannot be written is one line and exit status 1.
TEST(QuenlarkReport, OutputWritesTheReportIntoTheFileWhole) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path file = folder.path() / "report.txt";
    std::ofstream(file) << "an older, longer report that must not show through";

    const Outcome printed = runReport({});
    const Outcome written = runReport({"--output", file.string()});
    EXPECT_EQ(written.exitStatus, 0);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(slurp(file), printed.out);

    const Outcome json = runReport({"--json", "--check", "--output", file.string()});
    EXPECT_EQ(json.exitStatus, 3);
    EXPECT_EQ(json.out, "");
    EXPECT_TRUE(json.err.starts_with("Docking Station is not reachable: ")) << json.err;
    EXPECT_TRUE(slurp(file).starts_with("{\n  \"schema\": 1,\n")) << slurp(file);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"report.txt"});
}

TEST(QuenlarkReport, AnOutputFileThatCannotBeWrittenIsOneLineAndStatusOne) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string missing = (folder.path() / "none" / "report.txt").string();
    const std::string aFolder = folder.path().string();
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {missing, "its folder does not exist"},
        {aFolder, "access is denied (a folder of that name, or a read-only file or folder)"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runReport({"--output", c.file});
        EXPECT_EQ(outcome.exitStatus, 1) << c.file;
        EXPECT_EQ(outcome.out, "") << c.file;
        EXPECT_EQ(outcome.err, "quenlark-report: cannot write " + c.file + ": " + c.reason + "\n");
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace

#endif  // _WIN32
