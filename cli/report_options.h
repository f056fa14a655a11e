// The report program's command line: what it is asked to do, and the texts and exit
// statuses that belong to it.
#pragma once

#include <optional>
#include <span>
#include <string>

// Exit statuses of quenlark-report.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitWriteFailed = 1;  // the report, standard output or error not written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCheckFailed = 3;  // --check: the engine cannot be used as it is
// kExitCrashed (platform/crash_report.h): the program crashed.

struct ReportOptions {
    enum class Action { Report, Help, Version, UsageError };
    Action action = Action::Report;
    bool json = false;   // the JSON document instead of the text report
    bool check = false;  // the verdict: one line on standard error, exit status 0 or 3
    // --output FILE: the report (or the JSON) written into FILE instead of standard output.
    std::optional<std::string> output = {};
    // For a usage error: what was wrong, as the line before the usage line says it.
    std::string fault = {};
};

// The arguments after the program's name. --help (or /?, as Windows programs take it) and
// --version stand alone; --json, --check and --output FILE may each come once, in any
// order; anything else is a usage error.
ReportOptions parseReportOptions(std::span<const char* const> arguments);

// "usage: ..." and its line feed.
std::string reportUsage();
// What --help prints: the usage line, each option and every exit status.
std::string reportHelp();
// What a usage error writes to standard error: "quenlark-report: " + the fault, then the
// usage line.
std::string reportUsageError(const ReportOptions& options);
// "quenlark-report VERSION" and its line feed.
std::string reportVersionLine();
