// The rows each check gives in the sessions the tests lay out, one builder per check, each
// from the texts that check writes (copied here once), and the whole report they make.
// Every whole-report expectation of the tests, natively and under Wine, is built from
// these builders, so a check's rows are written in one place. The builders are listed
// under the names of the runner's table of checks; a check of that table with no builder
// here fails every test that expects a whole report, on every system alike.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/diagnostic_types.h"
#include "diagnostics/known_games.h"
#include "tests/support/report_lines.h"

// One engine process as the process check lists it.
struct SessionEngine {
    std::string exeName = "engine.exe";
    std::uint32_t pid = 0;
    std::string imagePath;  // empty: the process cannot be asked for it
};

// A session as far as the rows of the checks tell it apart.
struct ReportSession {
    std::vector<SessionEngine> engines;
    // The game that the engine's machine.cfg names; empty: its folder is not known.
    std::string detectedGame;
    // Gameware Development's Default Game; empty: not set. Both company keys name it.
    std::string defaultGame;
    // The known games with a key of their own under Gameware Development, and the Main
    // Directory each holds.
    std::map<std::string, std::string, std::less<>> gameKeys;
    // The game whose IPC objects exist, and how they are; empty: none.
    std::string objectsGame;
    enum class Objects { Valid, Refused };
    Objects objects = Objects::Valid;
    // How the CAOS test command went; only with an engine process.
    enum class Connection { Succeeded, MutexRefused };
    Connection connection = Connection::Succeeded;
};

namespace check_rows {

inline constexpr const char* kSameRights =
    "Run the tools with the same rights as the game (both as administrator, or neither)";

inline DiagnosticResult row(std::string name, std::string details, DiagnosticStatus status,
                            DiagnosticCategory category, std::string recommendation = "") {
    return {std::move(name), std::move(details), status, category, std::move(recommendation)};
}

inline std::vector<DiagnosticResult> platform(const ReportSession&) {
    return {
        row("Platform Detection", "Windows", DiagnosticStatus::Pass, DiagnosticCategory::Platform)};
}

inline std::vector<DiagnosticResult> engineProcesses(const ReportSession& session) {
    if (session.engines.empty()) {
        return {row("Engine Process Detection", "No engine processes found", DiagnosticStatus::Fail,
                    DiagnosticCategory::Process,
                    "Start the Creatures engine (Docking Station, Creatures 3, etc.)")};
    }
    std::string details = "Found " + std::to_string(session.engines.size()) + " process(es): ";
    for (std::size_t i = 0; i < session.engines.size(); ++i) {
        if (i > 0) details += ", ";
        details +=
            session.engines[i].exeName + " (PID " + std::to_string(session.engines[i].pid) + ")";
    }
    return {row("Engine Process Detection", details, DiagnosticStatus::Pass,
                DiagnosticCategory::Process)};
}

// Nothing is found beyond this session in the sessions laid out here.
inline std::vector<DiagnosticResult> nothingBeyondTheSession(const ReportSession&) {
    return {};
}

inline std::vector<DiagnosticResult> runningGame(const ReportSession& session) {
    if (session.detectedGame.empty()) {
        return {row("Actual Running Game Detection", "Could not determine engine working directory",
                    DiagnosticStatus::Info, DiagnosticCategory::Platform)};
    }
    return {row("Actual Running Game Detection", "Detected: " + session.detectedGame,
                DiagnosticStatus::Pass, DiagnosticCategory::Platform)};
}

inline std::vector<DiagnosticResult> defaultGame(const ReportSession& session) {
    std::vector<DiagnosticResult> rows;
    if (session.defaultGame.empty()) {
        rows.push_back(
            row("Registry: Default Game",
                "Not found: HKCU\\Software\\Gameware Development\\Creatures Engine\\Default Game",
                DiagnosticStatus::Fail, DiagnosticCategory::Registry,
                "This registry key is set when a game is running. Start the engine."));
    } else {
        rows.push_back(row("Registry: Default Game", "Found: " + session.defaultGame,
                           DiagnosticStatus::Pass, DiagnosticCategory::Registry));
    }
    for (const std::string_view game : knownGameNames) {
        const auto key = session.gameKeys.find(game);
        rows.push_back(key == session.gameKeys.end()
                           ? row("Registry: " + std::string(game), "Registry key not found",
                                 DiagnosticStatus::Info, DiagnosticCategory::Registry)
                           : row("Registry: " + std::string(game),
                                 "Registry key exists | Main Directory: " + key->second,
                                 DiagnosticStatus::Pass, DiagnosticCategory::Registry));
    }
    return rows;
}

// Both company keys name `defaultGame`, which is the detected game or unset.
inline std::vector<DiagnosticResult> registryMismatches(const ReportSession& session) {
    if (session.detectedGame.empty()) {
        return {row("Registry Mismatch Analysis",
                    "Cannot analyze mismatches - actual game name unknown", DiagnosticStatus::Info,
                    DiagnosticCategory::Registry)};
    }
    return {row("Registry Mismatch Analysis",
                "Both CyberLife Technology and Gameware Development keys correctly point to: " +
                    session.detectedGame,
                DiagnosticStatus::Pass, DiagnosticCategory::Registry)};
}

inline std::vector<DiagnosticResult> sharedMemory(const ReportSession& session) {
    std::vector<DiagnosticResult> rows;
    for (const std::string_view known : knownGameNames) {
        const std::string game(known);
        if (game != session.objectsGame) {
            rows.push_back(row("Shared Memory: " + game,
                               "Memory object not found (no IPC objects exist for this game)",
                               DiagnosticStatus::Fail, DiagnosticCategory::SharedMemory,
                               "Start " + game + " or ensure it sets up IPC correctly"));
        } else if (session.objects == ReportSession::Objects::Refused) {
            rows.push_back(row("Shared Memory: " + game,
                               "Access refused (IPC objects exist but this tool may not open them)",
                               DiagnosticStatus::Fail, DiagnosticCategory::SharedMemory,
                               kSameRights));
        } else {
            const SessionEngine& engine = session.engines.at(0);
            const std::string file = engine.imagePath.substr(engine.imagePath.rfind('\\') + 1);
            rows.push_back(
                row("Shared Memory: " + game,
                    "Valid | PID " + std::to_string(engine.pid) + " | " + file + " | IPC: MRS",
                    DiagnosticStatus::Pass, DiagnosticCategory::SharedMemory));
        }
    }
    return rows;
}

inline std::vector<DiagnosticResult> connection(const ReportSession& session) {
    if (session.engines.empty()) {
        return {row("Connection Test", "Skipped (no engine process detected)",
                    DiagnosticStatus::Info, DiagnosticCategory::Connection)};
    }
    if (session.connection == ReportSession::Connection::MutexRefused) {
        return {row("Connection Test", "Connection failed: Failed to open mutex (access refused)",
                    DiagnosticStatus::Fail, DiagnosticCategory::Connection, kSameRights)};
    }
    return {row("Connection Test", "Successfully executed test command", DiagnosticStatus::Pass,
                DiagnosticCategory::Connection)};
}

// Each check of the runner's table by its name there, with the builder of its rows.
struct CheckRows {
    std::string_view check;
    std::vector<DiagnosticResult> (*rows)(const ReportSession&);
};
inline constexpr CheckRows kByCheck[] = {
    {"checkPlatform", platform},
    {"checkEngineProcesses", engineProcesses},
    {"checkHostEngines", nothingBeyondTheSession},
    {"detectRunningGame", runningGame},
    {"checkDefaultGame", defaultGame},
    {"analyzeRegistryMismatches", registryMismatches},
    {"checkSharedMemory", sharedMemory},
    {"checkConnection", connection},
    {"checkBridge", nothingBeyondTheSession},
};

}  // namespace check_rows

// Every row a run of the runner's checks gives in the session, in the table's order.
inline std::vector<DiagnosticResult> expectedRows(const ReportSession& session) {
    std::vector<DiagnosticResult> rows;
    for (const DiagnosticRunner::NamedCheck& check : DiagnosticRunner::checks()) {
        const check_rows::CheckRows* builder = nullptr;
        for (const check_rows::CheckRows& candidate : check_rows::kByCheck) {
            if (candidate.check == check.name) builder = &candidate;
        }
        if (builder == nullptr) {
            ADD_FAILURE() << "the check " << check.name
                          << " has no row builder in tests/support/check_rows.h";
            continue;
        }
        for (DiagnosticResult& result : builder->rows(session)) {
            result.textKind = check.rows;
            rows.push_back(std::move(result));
        }
    }
    return rows;
}

// The summary's counts line of these rows.
inline std::string countsLine(const std::vector<DiagnosticResult>& rows) {
    int counts[4] = {};
    for (const DiagnosticResult& result : rows) ++counts[static_cast<int>(result.status)];
    return "Passed: " + std::to_string(counts[0]) + " | Warnings: " + std::to_string(counts[1]) +
           " | Failed: " + std::to_string(counts[2]) + " | Info: " + std::to_string(counts[3]) +
           "\n";
}

// The whole text report of the session.
inline std::string expectedReport(const ReportSession& session) {
    const std::vector<DiagnosticResult> rows = expectedRows(session);
    const char* const words[] = {"PASS", "WARN", "FAIL", "INFO"};
    std::string report = kReportHead;
    for (const DiagnosticResult& result : rows) {
        report +=
            resultLine(result.testName, words[static_cast<int>(result.status)], result.details);
        if (!result.recommendation.empty()) report += recommendationLine(result.recommendation);
    }
    if (!session.engines.empty()) {
        report += "\nEngine Processes Found:\n-----------------------\n";
        for (const SessionEngine& engine : session.engines) {
            report += "  " + engine.exeName + " (PID " + std::to_string(engine.pid) + ")\n";
            if (!engine.imagePath.empty()) report += "    Path: " + engine.imagePath + "\n";
        }
    }
    return report + "\nSummary:\n--------\n" + countsLine(rows);
}
