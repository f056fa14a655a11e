// The plain-text report of one run: every result, the engine processes, the counts.
#include <array>
#include <string>

#include "diagnostics/diagnostic_runner.h"

namespace {

constexpr std::size_t kNameWidth = 40;

void appendPadded(std::string& out, const std::string& name) {
    out += name;
    if (name.size() < kNameWidth) out.append(kNameWidth - name.size(), ' ');
}

}  // namespace

std::string DiagnosticRunner::generateReport() const {
    std::string out;
    out += "Quenlark Report\n";
    out.append(46, '=');
    out += "\n\n";
    out += "Platform: Windows\n\n";
    out += "Diagnostic Tests:\n";
    out.append(17, '-');
    out += "\n";

    std::array<std::size_t, 4> counts{};
    for (const DiagnosticResult& result : results) {
        appendPadded(out, result.testName);
        out += " : ";
        out += statusWord(result.status);
        if (!result.details.empty()) {
            out += " - ";
            out += result.details;
        }
        out += "\n";
        if (!result.recommendation.empty()) {
            out += "    Recommendation: ";
            out += result.recommendation;
            out += "\n";
        }
        const auto index = static_cast<std::size_t>(result.status);
        if (index < counts.size()) ++counts[index];
    }

    if (!processes.empty()) {
        out += "\nEngine Processes Found:\n";
        out.append(23, '-');
        out += "\n";
        for (const EngineProcessInfo& process : processes) {
            out += "  " + process.exeName + " (PID " + std::to_string(process.pid) + ")\n";
            if (!process.imagePath.empty()) out += "    Path: " + process.imagePath + "\n";
        }
    }

    out += "\nSummary:\n";
    out.append(8, '-');
    out += "\n";
    out += "Passed: " + std::to_string(counts[0]) + " | Warnings: " + std::to_string(counts[1]) +
           " | Failed: " + std::to_string(counts[2]) + " | Info: " + std::to_string(counts[3]) +
           "\n";
    return out;
}
