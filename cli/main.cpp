// quenlark-report: runs every check once and prints the report to standard output.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "diagnostics/diagnostic_runner.h"
#include "platform/crash_report.h"

namespace {

constexpr const char* kUsage = "usage: quenlark-report [--help]\n";

}  // namespace

int main(int argc, char** argv) {
    reportCrashesOnStandardError();
    if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--help") != 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (argc == 2) {
        std::fputs(kUsage, stdout);
        return 0;
    }
#ifdef _WIN32
    // The report's line feeds go out unchanged, as they are on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    DiagnosticRunner runner;
    runner.runAll();
    const std::string report = runner.generateReport();
    // Written as bytes: a reply quoted in the report may hold a NUL.
    std::fwrite(report.data(), 1, report.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
