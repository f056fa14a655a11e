// The plain-text report of one run: every result, the engine processes, the counts.
#include <array>
#include <string>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/report_pieces.h"
#include "diagnostics/shown_row.h"

namespace {

constexpr std::size_t kNameWidth = 40;

// Appends text of one kind, starting a new piece when the kind changes.
class PieceWriter {
public:
    void add(const std::string& text, TextKind kind = TextKind::CodePage) {
        if (text.empty()) return;
        if (pieces_.empty() || pieces_.back().kind != kind) pieces_.push_back({"", kind});
        pieces_.back().text += text;
    }
    void addPadded(const std::string& name, TextKind kind) {
        add(name, kind);
        if (name.size() < kNameWidth) add(std::string(kNameWidth - name.size(), ' '), kind);
    }
    std::vector<ReportPiece> take() { return std::move(pieces_); }

private:
    std::vector<ReportPiece> pieces_;
};

}  // namespace

std::vector<ReportPiece> reportPieces(const RunnerState& state) {
    PieceWriter out;
    out.add("Quenlark Report\n");
    out.add(std::string(46, '='));
    out.add("\n\n");
    out.add("Platform: Windows\n\n");
    out.add("Diagnostic Tests:\n");
    out.add(std::string(17, '-'));
    out.add("\n");

    std::array<std::size_t, 4> counts{};
    for (const DiagnosticResult& row : state.results) {
        const DiagnosticResult result = shownRow(row);
        // The whole line is of the row's kind: its fixed words are ASCII, read alike in both.
        const TextKind kind = result.textKind;
        out.addPadded(result.testName, kind);
        out.add(" : ", kind);
        out.add(statusWord(result.status), kind);
        if (!result.details.empty()) {
            out.add(" - ", kind);
            out.add(result.details, kind);
        }
        out.add("\n", kind);
        if (!result.recommendation.empty()) {
            out.add("    Recommendation: ", kind);
            out.add(result.recommendation, kind);
            out.add("\n", kind);
        }
        const auto index = static_cast<std::size_t>(result.status);
        if (index < counts.size()) ++counts[index];
    }

    if (!state.processes.empty()) {
        out.add("\nEngine Processes Found:\n");
        out.add(std::string(23, '-'));
        out.add("\n");
        for (const EngineProcessInfo& process : state.processes) {
            out.add("  " + process.exeName + " (PID " + std::to_string(process.pid) + ")\n");
            if (!process.imagePath.empty()) out.add("    Path: " + process.imagePath + "\n");
        }
    }

    out.add("\nSummary:\n");
    out.add(std::string(8, '-'));
    out.add("\n");
    out.add("Passed: " + std::to_string(counts[0]) + " | Warnings: " + std::to_string(counts[1]) +
            " | Failed: " + std::to_string(counts[2]) + " | Info: " + std::to_string(counts[3]) +
            "\n");
    return out.take();
}

std::string joinedPieces(const std::vector<ReportPiece>& pieces) {
    std::string joined;
    for (const ReportPiece& piece : pieces) joined += piece.text;
    return joined;
}

std::string DiagnosticRunner::generateReport() const {
    return joinedPieces(reportPieces(state()));
}
