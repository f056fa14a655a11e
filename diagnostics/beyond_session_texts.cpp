#include "diagnostics/beyond_session_texts.h"

#include "diagnostics/shown_row.h"

namespace {

constexpr const char* kOtherPrefixRow = "Engine in Another Wine Prefix";
constexpr const char* kLinuxEngineRow = "Linux Engine (lc2e)";

std::string follow(BeyondSession finding) {
    return std::string(": follow ") +
           (finding == BeyondSession::OtherPrefix ? kOtherPrefixRow : kLinuxEngineRow);
}

}  // namespace

BeyondSession beyondSessionFinding(bool otherPrefix, bool linuxEngine) {
    if (otherPrefix) return BeyondSession::OtherPrefix;
    if (linuxEngine) return BeyondSession::LinuxEngine;
    return BeyondSession::None;
}

BeyondSession beyondSessionFinding(const RunnerState& state) {
    return beyondSessionFinding(
        !state.otherPrefixEngines.empty() || !state.unknownPrefixEngines.empty(),
        !state.linuxEngines.empty());
}

std::string engineProcessAdvice(BeyondSession finding) {
    if (finding == BeyondSession::OtherPrefix) {
        return "The engine runs in another Wine prefix, which this session cannot see" +
               follow(finding);
    }
    return "The engine is the Linux lc2e, which this session cannot see" + follow(finding);
}

std::string defaultGameAdvice(BeyondSession finding) {
    if (finding == BeyondSession::OtherPrefix) {
        return "The engine sets this key in its own prefix's registry, not in this one" +
               follow(finding);
    }
    return "lc2e keeps no registry values; a bridge sets Default Game for Windows tools" +
           follow(finding);
}

std::string sharedMemoryAdvice(BeyondSession finding) {
    if (finding == BeyondSession::OtherPrefix) {
        return "The engine's objects exist only in its own prefix" + follow(finding);
    }
    return "lc2e has no shared memory; a bridge hosts it under a game name of its own" +
           follow(finding);
}

std::string skippedConnectionAdvice(BeyondSession finding, bool bridgeRow) {
    if (finding == BeyondSession::OtherPrefix) {
        return "Run this test in the engine's prefix" + follow(finding);
    }
    if (bridgeRow) {
        return "lc2e takes CAOS on a TCP port, not through shared memory: see Connection "
               "Through Bridge";
    }
    return "lc2e takes CAOS on a TCP port, not through shared memory" + follow(finding);
}

std::string noEngineProcessesText(const RunnerState& state) {
    const BeyondSession finding = beyondSessionFinding(state);
    if (finding == BeyondSession::None) return "No Creatures engine processes found.";
    std::string text = "No Creatures engine processes found in this session.\n\n";
    for (const OtherPrefixEngine& engine : state.otherPrefixEngines) {
        text += shownText(engine.name, TextKind::Host) + " (PID " + std::to_string(engine.pid) +
                ") runs in the Wine prefix " + shownText(engine.prefix, TextKind::Host) + "\n";
    }
    for (const UnknownPrefixEngine& engine : state.unknownPrefixEngines) {
        text += engine.name + " (PID " + std::to_string(engine.pid) +
                ") runs in a Wine prefix that cannot be told\n";
    }
    for (const LinuxEngineFinding& engine : state.linuxEngines) {
        text += "lc2e (PID " + std::to_string(engine.pid) + ") runs on the Linux host\n";
    }
    if (!state.otherPrefixEngines.empty() || !state.unknownPrefixEngines.empty()) {
        text += "\nRun this tool and the CAOS tools in the engine's prefix: see " +
                std::string(kOtherPrefixRow) + ".";
    }
    if (!state.linuxEngines.empty()) {
        text += "\nWindows tools reach lc2e through a bridge: see " + std::string(kLinuxEngineRow) +
                ".";
    }
    return text;
}

std::string noRegistryFixesText(const RunnerState& state) {
    switch (beyondSessionFinding(state)) {
        case BeyondSession::None: break;
        case BeyondSession::OtherPrefix:
            return "No registry fixes available.\nThe engine runs in another Wine prefix, whose "
                   "registry is its own: run this tool there to check and fix it (see " +
                   std::string(kOtherPrefixRow) + ").";
        case BeyondSession::LinuxEngine:
            return "No registry fixes available.\nThe engine is the Linux lc2e, which keeps no "
                   "registry values (see " +
                   std::string(kLinuxEngineRow) + ").";
    }
    return "No registry fixes available.\nEither the engine is not running, or all registry keys "
           "are already correct.";
}

TextKind beyondSessionBoxKind(const RunnerState& state) {
    return beyondSessionFinding(state) == BeyondSession::None ? TextKind::CodePage : TextKind::Host;
}

std::optional<std::string> copyableCommand(const RunnerState& state, const DiagnosticResult& row) {
    if (row.testName != "Engine in Another Wine Prefix" || row.textKind != TextKind::Host) {
        return std::nullopt;
    }
    // The row of a prefix ends its advice with the command of that prefix's engines.
    for (const OtherPrefixEngine& engine : state.otherPrefixEngines) {
        if (!engine.command.empty() && row.recommendation.ends_with(": " + engine.command)) {
            return engine.command;
        }
    }
    return std::nullopt;
}
