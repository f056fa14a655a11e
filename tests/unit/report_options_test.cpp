#include "cli/report_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Action = ReportOptions::Action;

TEST(ReportOptions, EachCommandLineMeansOneThing) {
    struct Case {
        std::vector<const char*> arguments;
        Action action;
        bool json;
        bool check;
    };
    const std::vector<Case> cases = {
        {{}, Action::Report, false, false},
        {{"--json"}, Action::Report, true, false},
        {{"--check"}, Action::Report, false, true},
        {{"--json", "--check"}, Action::Report, true, true},
        {{"--check", "--json"}, Action::Report, true, true},
        {{"--help"}, Action::Help, false, false},
        {{"--version"}, Action::Version, false, false},
        // --help and --version stand alone; nothing comes twice; nothing else is known.
        {{"--help", "--json"}, Action::UsageError, false, false},
        {{"--json", "--help"}, Action::UsageError, false, false},
        {{"--version", "--check"}, Action::UsageError, false, false},
        {{"--help", "--help"}, Action::UsageError, false, false},
        {{"--json", "--json"}, Action::UsageError, false, false},
        {{"--check", "--json", "--check"}, Action::UsageError, false, false},
        {{"--JSON"}, Action::UsageError, false, false},
        {{"--json=1"}, Action::UsageError, false, false},
        {{"-j"}, Action::UsageError, false, false},
        {{""}, Action::UsageError, false, false},
        {{"--json", ""}, Action::UsageError, false, false},
        {{"report"}, Action::UsageError, false, false},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const ReportOptions options = parseReportOptions(c.arguments);
        EXPECT_EQ(options.action, c.action) << shown;
        EXPECT_EQ(options.json, c.json) << shown;
        EXPECT_EQ(options.check, c.check) << shown;
    }
}

TEST(ReportOptions, TheUsageNamesEveryOptionAndTheVersionLineTheBuildsVersion) {
    EXPECT_EQ(reportUsage(), "usage: quenlark-report [--json] [--check] | --help | --version\n");
    EXPECT_EQ(reportVersionLine(), std::string("quenlark-report ") + QUENLARK_VERSION + "\n");
}

}  // namespace
