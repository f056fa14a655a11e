#include "cli/report_options.h"

#include <gtest/gtest.h>

#include <optional>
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
        std::optional<std::string> output = std::nullopt;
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
        // --output takes the next word as its file, whatever it looks like, once.
        {{"--output", "report.txt"}, Action::Report, false, false, "", "report.txt"},
        {{"--json", "--output", "/home/p/r.json", "--check"},
         Action::Report,
         true,
         true,
         "",
         "/home/p/r.json"},
        {{"--output", "--json"}, Action::Report, false, false, "", "--json"},
        {{"--output", "--frobnicate"}, Action::Report, false, false, "", "--frobnicate"},
        {{"--output"}, Action::UsageError, false, false, "--output needs a file name"},
        {{"--output", ""}, Action::UsageError, false, false, "--output needs a file name"},
        {{"--output", "a", "--output", "b"},
         Action::UsageError,
         false,
         false,
         "option given twice: --output"},
        {{"--output", "a", "b"}, Action::UsageError, false, false, "unknown option: b"},
        {{"--output", "--help"}, Action::Report, false, false, "", "--help"},
        {{"--help", "--output", "a"},
         Action::UsageError,
         false,
         false,
         "--help cannot be combined with other options"},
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
        EXPECT_EQ(options.output, c.output) << shown;
    }
}

TEST(ReportOptions, TheUsageNamesEveryOptionAndTheVersionLineTheBuildsVersion) {
    EXPECT_EQ(reportUsage(),
              "usage: quenlark-report [--json] [--check] [--output FILE] | --help | --version\n");
    EXPECT_EQ(reportVersionLine(), std::string("quenlark-report ") + QUENLARK_VERSION + "\n");
    EXPECT_EQ(reportUsageError(parseReportOptions(std::vector<const char*>{"-x"})),
              "quenlark-report: unknown option: -x\n"
              "usage: quenlark-report [--json] [--check] [--output FILE] | --help | --version\n");
}

TEST(ReportOptions, TheHelpDescribesEveryOptionAndEveryExitStatus) {
    EXPECT_EQ(reportHelp(),
              "usage: quenlark-report [--json] [--check] [--output FILE] | --help | --version\n"
              "\n"
              "Runs every check once and prints the report, as Copy Report in quenlark.exe "
              "gives it.\n"
              "\n"
              "  --json     print the report as one JSON document instead of text\n"
              "  --check    also judge whether the tools can use the engine: one line on\n"
              "             standard error, and exit status 0 or 3\n"
              "  --output FILE\n"
              "             write the report (or the JSON) into FILE instead of standard\n"
              "             output, whole or not at all; a FILE that starts with / is a\n"
              "             Linux path under Wine\n"
              "  --help     print this help (/? does the same)\n"
              "  --version  print the program's version\n"
              "\n"
              "How long a run takes at most, by what it waits for:\n"
              "  10 s  an engine in this session that is busy or does not answer: 5 s for its\n"
              "        mutex, then 5 s for its reply\n"
              "  17 s  beyond the session: 2 s reading the host (a read under way then is let\n"
              "        finish), then 10 s for a bridge's exchange (its mutex, then its reply),\n"
              "        then 5 s for lc2e's exchanges, all at once; 7 s without a bridge\n"
              "  The two never add up: under Wine the host is searched only when this session\n"
              "  runs no engine. Reads that do not wait (the registry, files) come on top.\n"
              "\n"
              "Exit status:\n"
              "  0   the report was written (with --check: the tools can use the engine)\n"
              "  1   the report could not be written (standard output, standard error or\n"
              "      FILE); a line on standard error says why\n"
              "  2   the command line was not understood\n"
              "  3   --check: the tools cannot use the engine as it is\n"
              "  70  the program crashed; a line on standard error says how: the exception and\n"
              "      its address, the uncaught C++ exception, or abort\n");
}

}  // namespace
