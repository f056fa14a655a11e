#include "cli/report_options.h"

#include <string_view>

ReportOptions parseReportOptions(std::span<const char* const> arguments) {
    ReportOptions options;
    const auto usageError = [] { return ReportOptions{ReportOptions::Action::UsageError}; };
    if (arguments.size() == 1) {
        const std::string_view only = arguments[0];
        if (only == "--help") return {ReportOptions::Action::Help};
        if (only == "--version") return {ReportOptions::Action::Version};
    }
    for (const char* argument : arguments) {
        const std::string_view word = argument;
        bool* flag = word == "--json"    ? &options.json
                     : word == "--check" ? &options.check
                                         : nullptr;
        if (flag == nullptr || *flag) return usageError();
        *flag = true;
    }
    return options;
}

std::string reportUsage() {
    return "usage: quenlark-report [--json] [--check] | --help | --version\n";
}

std::string reportVersionLine() {
    return std::string("quenlark-report ") + QUENLARK_VERSION + "\n";
}
