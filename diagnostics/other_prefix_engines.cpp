#include "diagnostics/other_prefix_engines.h"

#include <string_view>

#include "diagnostics/engine_game.h"
#include "diagnostics/engine_wine.h"
#include "diagnostics/shell_word.h"
#include "diagnostics/wine_launch.h"

namespace {

const std::string kAdvice =
    "Open Quenlark in the game's prefix, and run each CAOS tool there the same way, with its "
    "own .exe in place of quenlark.exe: ";

const std::string kUnknownPrefixAdvice =
    "Open Quenlark in the game's prefix, and run each CAOS tool there the same way; the "
    "engine's environment is too long to tell which prefix that is";

// This program's Wine, known by its wineserver: under Wine a host path is resolved by the
// server, so /proc/self/exe leads to the server that serves this prefix. A Wine build keeps
// its server beside its loader (/usr/lib/wine/wine64 and wineserver64, Proton's
// files/bin/wine and wineserver), and each loader starts the server beside it.
std::optional<std::string> ownServer(SystemApi& system) {
    std::optional<std::string> server = system.hostLinkTarget("/proc/self/exe");
    if (!server ||
        !std::string_view(*server).substr(server->rfind('/') + 1).starts_with("wineserver")) {
        return std::nullopt;
    }
    return server;
}

}  // namespace

void reportOtherPrefixEngines(SearchDeadlineSystem& system,
                              const std::vector<ForeignEngine>& engines,
                              const std::optional<std::string>& ownPrefix,
                              std::vector<DiagnosticResult>& results,
                              std::vector<OtherPrefixEngine>& records,
                              std::vector<std::string>& cut) {
    if (engines.empty()) return;
    const RefusalWatch shared(system);
    // Quenlark's programs lie side by side: under Wine, beside this one. The native build
    // has no Windows program beside it, so the names stand alone.
    std::string folder;
    if (ownPrefix) {
        if (const std::optional<std::string> program = system.ownProgramHostPath()) {
            folder = program->substr(0, program->rfind('/') + 1);
        }
    }
    const std::optional<std::string> own = ownPrefix ? ownServer(system) : std::nullopt;
    const std::string where = ownPrefix ? "; this tool runs in prefix " + *ownPrefix
                                        : std::string("; this tool runs outside Wine");

    std::vector<std::string> prefixes;
    std::vector<DiagnosticResult> rows;
    const bool sharedCut = shared.cut();
    for (const ForeignEngine& engine : engines) {
        const RefusalWatch watch(system);
        const EngineWine wine = readEngineWine(system, engine.pid, engine.prefix, own, folder);
        const LaunchCommand window = launchCommand(wine, folder + "quenlark.exe");
        // A launcher may keep the program's standard output from the terminal (bottles-cli
        // starts it with `start /wait /unix`), so the report goes into a file beside it.
        const LaunchCommand report = launchCommand(wine, folder + "quenlark-report.exe");
        const std::string reportCommand =
            withArguments(report, "--output " + shellWord(folder + "quenlark-report.txt"));
        // Each engine named with its game, so that two engines in two prefixes are told apart.
        const std::string who = engine.name + " (PID " + std::to_string(engine.pid) + ")";
        const std::string named =
            who + " in prefix " + engine.prefix +
            engineGamePart(system, prefixMachineCfg(system, engine.prefix, engine.program),
                           "its command line names no drive path of its program: " + engine.program,
                           GameNameBytes::CodePage);
        if (sharedCut || watch.cut()) {
            cut.push_back(who);
            continue;
        }
        records.push_back({engine.name, engine.pid, engine.prefix, launcherWord(window.launcher),
                           window.command, reportCommand});
        std::size_t at = 0;
        while (at < prefixes.size() && prefixes[at] != engine.prefix) ++at;
        if (at < prefixes.size()) {
            rows[at].details += ", " + named;
            continue;
        }
        prefixes.push_back(engine.prefix);
        rows.push_back({"Engine in Another Wine Prefix", named, DiagnosticStatus::Warn,
                        DiagnosticCategory::Process, window.before + kAdvice + window.command});
    }
    for (DiagnosticResult& row : rows) {
        row.details += where;
        results.push_back(std::move(row));
    }
}

void reportUnknownPrefixEngines(const std::vector<UnknownPrefixEngine>& engines,
                                const std::optional<std::string>& ownPrefix,
                                std::vector<DiagnosticResult>& results) {
    if (engines.empty()) return;
    DiagnosticResult row{"Engine in Another Wine Prefix", "", DiagnosticStatus::Warn,
                         DiagnosticCategory::Process, kUnknownPrefixAdvice};
    for (std::size_t i = 0; i < engines.size(); ++i) {
        if (i > 0) row.details += ", ";
        row.details += engines[i].name + " (PID " + std::to_string(engines[i].pid) +
                       ") in a prefix that cannot be told: its environment is longer than can "
                       "be read";
    }
    row.details += ownPrefix ? "; this tool runs in prefix " + *ownPrefix
                             : std::string("; this tool runs outside Wine");
    results.push_back(std::move(row));
}
