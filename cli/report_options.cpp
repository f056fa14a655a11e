#include "cli/report_options.h"

#include <string_view>
#include <utility>

#include "diagnostics/control_bytes.h"
#include "platform/crash_report.h"

namespace {

bool standsAlone(std::string_view word) {
    return word == "--help" || word == "/?" || word == "--version";
}

bool isKnown(std::string_view word) {
    return standsAlone(word) || word == "--json" || word == "--check" || word == "--output";
}

ReportOptions usageError(std::string fault) {
    ReportOptions options{ReportOptions::Action::UsageError};
    options.fault = std::move(fault);
    return options;
}

// An argument as the error line shows it: its control bytes written out, so that the line
// cannot act on the terminal it is written to.
std::string shown(std::string_view word) {
    return escapeControlBytes(word);
}

}  // namespace

ReportOptions parseReportOptions(std::span<const char* const> arguments) {
    // An unknown word is named first, wherever it stands: it is the likeliest mistake. The
    // word after --output is its file, whatever it says.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!isKnown(arguments[i])) return usageError("unknown option: " + shown(arguments[i]));
        if (std::string_view(arguments[i]) == "--output") ++i;
    }
    ReportOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        if (standsAlone(word)) {
            if (arguments.size() != 1) {
                return usageError(std::string(word) + " cannot be combined with other options");
            }
            return {word == "--version" ? ReportOptions::Action::Version
                                        : ReportOptions::Action::Help};
        }
        if (word == "--output") {
            if (options.output) return usageError("option given twice: --output");
            if (i + 1 == arguments.size() || *arguments[i + 1] == '\0') {
                return usageError("--output needs a file name");
            }
            options.output = arguments[++i];
            continue;
        }
        bool& flag = word == "--json" ? options.json : options.check;
        if (flag) return usageError("option given twice: " + std::string(word));
        flag = true;
    }
    return options;
}

std::string reportUsage() {
    return "usage: quenlark-report [--json] [--check] [--output FILE] | --help | --version\n";
}

std::string reportHelp() {
    return reportUsage() +
           "\n"
           "Runs every check once and prints the report, as Copy Report in quenlark.exe gives "
           "it.\n"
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
           "  " +
           std::to_string(kExitCrashed) +
           "  the program crashed; a line on standard error says how: the exception and\n"
           "      its address, the uncaught C++ exception, or abort\n";
}

std::string reportUsageError(const ReportOptions& options) {
    return "quenlark-report: " + options.fault + "\n" + reportUsage();
}

std::string reportVersionLine() {
    return std::string("quenlark-report ") + QUENLARK_VERSION + "\n";
}
