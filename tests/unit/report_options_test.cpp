#include "cli/report_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = ReportOptions::Action;

TEST(ReportOptions, EachCommandLineMeansOneThing) {
    struct Case {
        std::vector<const char*> arguments;
        Action action;
        bool json;
        bool check;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {{}, Action::Report, false, false, ""},
        {{"--json"}, Action::Report, true, false, ""},
        {{"--check"}, Action::Report, false, true, ""},
        {{"--json", "--check"}, Action::Report, true, true, ""},
        {{"--check", "--json"}, Action::Report, true, true, ""},
        {{"--help"}, Action::Help, false, false, ""},
        {{"/?"}, Action::Help, false, false, ""},
        {{"--version"}, Action::Version, false, false, ""},
        // --help and --version stand alone; nothing comes twice; nothing else is known, and
        // an unknown word is named wherever it stands.
        {{"--help", "--json"},
         Action::UsageError,
         false,
         false,
         "--help cannot be combined with other options"},
        {{"--json", "--help"},
         Action::UsageError,
         false,
         false,
         "--help cannot be combined with other options"},
        {{"--version", "--check"},
         Action::UsageError,
         false,
         false,
         "--version cannot be combined with other options"},
        {{"/?", "--json"},
         Action::UsageError,
         false,
         false,
         "/? cannot be combined with other options"},
        {{"--help", "--help"},
         Action::UsageError,
         false,
         false,
         "--help cannot be combined with other options"},
        {{"--json", "--json"}, Action::UsageError, false, false, "option given twice: --json"},
        {{"--check", "--json", "--check"},
         Action::UsageError,
         false,
         false,
         "option given twice: --check"},
        {{"--JSON"}, Action::UsageError, false, false, "unknown option: --JSON"},
        {{"--json=1"}, Action::UsageError, false, false, "unknown option: --json=1"},
        {{"-j"}, Action::UsageError, false, false, "unknown option: -j"},
        {{"/?x"}, Action::UsageError, false, false, "unknown option: /?x"},
        {{""}, Action::UsageError, false, false, "unknown option: "},
        {{"--json", ""}, Action::UsageError, false, false, "unknown option: "},
        {{"--help", "x"}, Action::UsageError, false, false, "unknown option: x"},
        {{"--json", "--json", "report"},
         Action::UsageError,
         false,
         false,
         "unknown option: report"},
        // An argument cannot act on the terminal the error goes to.
        {{"\x1b[31m"}, Action::UsageError, false, false, "unknown option: \\x1B[31m"},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const ReportOptions options = parseReportOptions(c.arguments);
        EXPECT_EQ(options.action, c.action) << shown;
        EXPECT_EQ(options.json, c.json) << shown;
        EXPECT_EQ(options.check, c.check) << shown;
        EXPECT_EQ(options.fault, c.fault) << shown;
    }
}

TEST(ReportOptions, TheUsageNamesEveryOptionAndTheVersionLineTheBuildsVersion) {
    EXPECT_EQ(reportUsage(), "usage: quenlark-report [--json] [--check] | --help | --version\n");
    EXPECT_EQ(reportVersionLine(), std::string("quenlark-report ") + QUENLARK_VERSION + "\n");
    EXPECT_EQ(reportUsageError(parseReportOptions(std::vector<const char*>{"-x"})),
              "quenlark-report: unknown option: -x\n"
              "usage: quenlark-report [--json] [--check] | --help | --version\n");
}

TEST(ReportOptions, TheHelpDescribesEveryOptionAndEveryExitStatus) {
    EXPECT_EQ(reportHelp(),
              "usage: quenlark-report [--json] [--check] | --help | --version\n"
              "\n"
              "Runs every check once and prints the report, as Copy Report in quenlark.exe "
              "gives it.\n"
              "\n"
              "  --json     print the report as one JSON document instead of text\n"
              "  --check    also judge whether the tools can use the engine: one line on\n"
              "             standard error, and exit status 0 or 3\n"
              "  --help     print this help (/? does the same)\n"
              "  --version  print the program's version\n"
              "\n"
              "Exit status:\n"
              "  0   the report was written (with --check: the tools can use the engine)\n"
              "  1   standard output or standard error could not be written\n"
              "  2   the command line was not understood\n"
              "  3   --check: the tools cannot use the engine as it is\n"
              "  70  the program crashed; a line on standard error says how: the exception and\n"
              "      its address, the uncaught C++ exception, or abort\n");
}

}  // namespace
