// quenlark-report: runs every check once and prints the report to standard output (or with
// --output into a file): the text report, or with --json the JSON document; with --check
// also the verdict.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/check_verdict.h"
#include "cli/console_text.h"
#include "cli/report_file.h"
#include "cli/report_json.h"
#include "cli/report_options.h"
#include "cli/stream_output.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/report_pieces.h"
#include "platform/crash_report.h"

namespace {

int writeOut(const std::string& bytes, const char* what, int status) {
    errno = 0;
    if (writeAndFlush(stdout, bytes)) return status;
    reportWriteFailure(what, writeFailureError(errno));
    return kExitWriteFailed;
}

// The report into a file or a pipe as its bytes (a reply quoted in it may hold a NUL); on
// a console as the characters it holds, with what would act on the terminal written out.
// JSON escapes its control bytes itself.
int writeReport(DiagnosticRunner& runner, const CheckVerdict& verdict, bool json, int status) {
    const bool console = standardOutputIsConsole();
    std::vector<ReportPiece> pieces;
    if (json) {
        const std::string document = reportJson(runner.state(), runner.system(), verdict);
        if (!console) return writeOut(document, "the report", status);
        // Always UTF-8, as host text is.
        pieces.push_back({jsonForTerminal(document), TextKind::Host});
    } else {
        if (!console) return writeOut(runner.generateReport(), "the report", status);
        pieces = reportPieces(runner.state());
    }
#ifdef _WIN32
    if (writeConsoleCharacters(consoleCharacters(pieces, runner.system()))) return status;
    reportWriteFailure("the report", 0);
    return kExitWriteFailed;
#else
    // A terminal here reads UTF-8, which both kinds of text are on this system.
    return writeOut(escapedForTerminal(joinedPieces(pieces)), "the report", status);
#endif
}

// The report into FILE, as its bytes, as into a file on standard output.
int writeReportToFile(DiagnosticRunner& runner, const CheckVerdict& verdict, bool json,
                      const std::string& file, int status) {
    const std::string bytes =
        json ? reportJson(runner.state(), runner.system(), verdict) : runner.generateReport();
    const std::optional<std::string> failure = writeReportFile(runner.system(), file, bytes);
    if (!failure) return status;
    writeAndFlush(stderr, *failure);
    return kExitWriteFailed;
}

// The --check line on standard error, written as the report is: its bytes into a file or
// a pipe, and on a console the characters of its kind with what would act on the
// terminal written out.
bool writeCheckLine(const CheckVerdict& verdict, SystemApi& system) {
    const std::string line = verdict.message + "\n";
    errno = 0;
    if (!standardStreamIsConsole(StandardStream::Error)) return writeAndFlush(stderr, line);
#ifdef _WIN32
    return writeConsoleCharacters(consoleCharacters({{line, verdict.messageKind}}, system),
                                  StandardStream::Error);
#else
    static_cast<void>(system);
    return writeAndFlush(stderr, escapedForTerminal(line));
#endif
}

}  // namespace

int main(int argc, char** argv) {
    reportCrashesOnStandardError();
    failWritesToClosedPipes();
    const ReportOptions options =
        parseReportOptions(std::span<const char* const>(argv + 1, argc > 1 ? argc - 1 : 0));
    switch (options.action) {
        case ReportOptions::Action::UsageError:
            writeAndFlush(stderr, reportUsageError(options));
            return kExitUsage;
        case ReportOptions::Action::Help: return writeOut(reportHelp(), "the help", kExitSuccess);
        case ReportOptions::Action::Version:
            return writeOut(reportVersionLine(), "the version", kExitSuccess);
        case ReportOptions::Action::Report: break;
    }
#ifdef _WIN32
    // The report's line feeds go out unchanged, as they are on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    DiagnosticRunner runner;
    runner.runAll();
    const CheckVerdict verdict = judgeForScripts(runner.state());
    const int status = options.check && !verdict.ok() ? kExitCheckFailed : kExitSuccess;
    const int written =
        options.output ? writeReportToFile(runner, verdict, options.json, *options.output, status)
                       : writeReport(runner, verdict, options.json, status);
    if (written == kExitWriteFailed || !options.check) return written;
    if (!writeCheckLine(verdict, runner.system())) return kExitWriteFailed;
    return written;
}
