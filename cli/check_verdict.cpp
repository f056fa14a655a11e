#include "cli/check_verdict.h"

#include <algorithm>
#include <set>

#include "connection/connection.h"
#include "diagnostics/bridge_texts.h"
#include "diagnostics/control_bytes.h"
#include "diagnostics/search_deadline.h"

namespace {

const DiagnosticResult* rowNamed(const RunnerState& state, DiagnosticCategory category,
                                 const std::string& name) {
    const auto found = std::find_if(
        state.results.begin(), state.results.end(),
        [&](const DiagnosticResult& r) { return r.category == category && r.testName == name; });
    return found == state.results.end() ? nullptr : &*found;
}

std::string valuesNeedFixing(std::size_t count) {
    return std::to_string(count) +
           (count == 1 ? " registry value needs" : " registry values need") +
           " fixing (Fix Registry in quenlark.exe writes them)";
}

// The engine in another prefix: the first one's prefix, and the command its row gives.
std::string otherPrefixText(const std::vector<OtherPrefixEngine>& engines) {
    const OtherPrefixEngine& first = engines.front();
    std::set<std::string> prefixes;
    for (const OtherPrefixEngine& engine : engines) prefixes.insert(engine.prefix);
    std::string text = "The engine runs in another Wine prefix, " + first.prefix;
    if (prefixes.size() > 1) {
        text += " (and " + std::to_string(prefixes.size() - 1) +
                (prefixes.size() == 2 ? " other prefix)" : " other prefixes)");
    }
    text += ": run this tool and the CAOS tools in that prefix";
    if (!first.command.empty()) text += ": " + first.command;
    return text;
}

std::string bridgeText(const RunnerState& state) {
    const DiagnosticResult* row = rowNamed(state, DiagnosticCategory::Connection, kBridgeRowName);
    if (row == nullptr)
        return "The engine is not reachable through the bridge " + state.bridge->game;
    std::string text = "The engine is not reachable through the bridge: " + row->details;
    if (!row->recommendation.empty()) text += "; " + row->recommendation;
    return text;
}

std::string linuxEngineText(const RunnerState& state) {
    const auto answered = std::find_if(
        state.linuxEngines.begin(), state.linuxEngines.end(), [](const LinuxEngineFinding& e) {
            return e.outcome == LinuxEngineOutcome::Answered && e.port;
        });
    if (answered != state.linuxEngines.end()) {
        const std::string port = std::to_string(*answered->port);
        return "lc2e (PID " + std::to_string(answered->pid) + ") answers on port " + port +
               ", but Windows tools reach it only through a bridge: run CAOSProxy's cpxciesv.py "
               "on port " +
               port + " and cpxinvrt.exe in this prefix (README.txt gives the steps)";
    }
    const DiagnosticResult* row =
        rowNamed(state, DiagnosticCategory::Process, "Linux Engine (lc2e)");
    return "The Linux engine is not reachable: " +
           (row == nullptr
                ? std::string("lc2e (PID ") + std::to_string(state.linuxEngines.front().pid) + ")"
                : row->details);
}

}  // namespace

const char* verdictCauseWord(VerdictCause cause) {
    switch (cause) {
        case VerdictCause::None: return nullptr;
        case VerdictCause::OtherPrefix: return "other-prefix";
        case VerdictCause::Bridge: return "bridge";
        case VerdictCause::LinuxEngine: return "lc2e";
    }
    return nullptr;
}

CheckVerdict judgeForScripts(const RunnerState& state) {
    CheckVerdict verdict;
    // The connection test always speaks to this game's objects.
    const std::string game = CreatureConnection::ConnectionConfig{}.gameName;
    const DiagnosticResult* test =
        rowNamed(state, DiagnosticCategory::Connection, "Connection Test");
    verdict.engineAnswered = test != nullptr && test->status == DiagnosticStatus::Pass;
    verdict.bridgeAnswered = state.bridge && state.bridge->reached();
    verdict.fixesNeeded = static_cast<std::size_t>(
        std::count_if(state.registryFixes.begin(), state.registryFixes.end(),
                      [](const RegistryFix& fix) { return fix.needsUpdate; }));
    const std::string fixes =
        verdict.fixesNeeded == 0 ? std::string() : "; " + valuesNeedFixing(verdict.fixesNeeded);

    if (verdict.engineAnswered) {
        verdict.message = game + " is reachable";
        verdict.message += verdict.fixesNeeded == 0
                               ? " and no registry fix is needed"
                               : ", but " + valuesNeedFixing(verdict.fixesNeeded);
    } else if (verdict.bridgeAnswered) {
        verdict.cause = VerdictCause::Bridge;
        verdict.message = "The engine is reachable through the bridge " +
                          escapeControlBytes(bridgeNameText(*state.bridge));
        verdict.message += verdict.fixesNeeded == 0
                               ? "; no registry fix is needed"
                               : "; but " + valuesNeedFixing(verdict.fixesNeeded);
    } else if (!state.otherPrefixEngines.empty()) {
        verdict.cause = VerdictCause::OtherPrefix;
        verdict.messageKind = TextKind::Host;
        verdict.message = escapeControlBytes(otherPrefixText(state.otherPrefixEngines)) + fixes;
    } else if (!state.unknownPrefixEngines.empty()) {
        const UnknownPrefixEngine& first = state.unknownPrefixEngines.front();
        verdict.cause = VerdictCause::OtherPrefix;
        verdict.messageKind = TextKind::Host;
        verdict.message =
            escapeControlBytes("The engine runs in another Wine prefix, which cannot be told (" +
                               first.name + ", PID " + std::to_string(first.pid) +
                               "): run this tool and the CAOS tools in the engine's prefix") +
            fixes;
    } else if (state.bridge) {
        verdict.cause = VerdictCause::Bridge;
        verdict.message = escapeControlBytes(bridgeText(state)) + fixes;
    } else if (!state.linuxEngines.empty()) {
        verdict.cause = VerdictCause::LinuxEngine;
        verdict.messageKind = TextKind::Host;
        verdict.message = escapeControlBytes(linuxEngineText(state)) + fixes;
    } else {
        verdict.message = game + " is not reachable: ";
        verdict.message +=
            test == nullptr ? "no connection test was run" : escapeControlBytes(test->details);
        // An engine that the search's deadline cut may be the one that runs.
        if (const DiagnosticResult* cut =
                rowNamed(state, DiagnosticCategory::Process, kSearchCutRowName)) {
            verdict.messageKind = TextKind::Host;
            verdict.message +=
                "; the search beyond the session " + escapeControlBytes(cut->details);
        }
        verdict.message += fixes;
    }
    return verdict;
}
