// States of one Windows session built on the model from a table of axes (the engine
// processes, machine.cfg, the Default Games, the per-game keys, each game's objects, the
// exchange, refused access, Wine and the host), and everything a run of one shows: the
// report, the window's rows and boxes, --check and the JSON document. The tests compare
// what a runner that searches beyond the session shows with what one that does not shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_texts.h"
#include "app/list_cell_text.h"
#include "cli/check_verdict.h"
#include "cli/report_json.h"
#include "diagnostics/beyond_session_texts.h"
#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "platform/win_codes.h"

namespace generated {

struct Axis {
    const char* name;
    std::vector<const char*> values;
};

enum AxisIndex : std::size_t {
    kHost,
    kProcesses,
    kMachineCfg,
    kNameLength,
    kNameBytes,
    kCodePage,
    kCyberLifeDefault,
    kGamewareDefault,
    kPerGameKeys,
    kObjects,
    kExchange,
    kRefused,
    kAxisCount
};

// The axes and the names of their values, in the order of AxisIndex.
inline const std::array<Axis, kAxisCount>& axes() {
    static const std::array<Axis, kAxisCount> table = {{
        {"host",
         {"Windows", "Wine, the host unreadable", "Wine, nothing on the host",
          "Wine, an engine of this prefix on the host", "Wine, other programs on the host",
          "no Wine, other programs on the host"}},
        {"processes",
         {"none", "engine.exe with its path", "engine.exe without a path",
          "Creatures3.exe and DockingStation.exe", "ENGINE.EXE refusing to open",
          "lc2e.exe, c2e.exe and notepad.exe"}},
        {"machine.cfg",
         {"missing", "Game Name quoted, with its directories", "Game Name unquoted",
          "Game Name after a tab", "no Game Name, a Main Directory naming the game",
          "the generic engine name", "a fan game", "a name of the length and bytes below",
          "an empty Game Name", "CPXSHM", "Game Name with no closing quote"}},
        {"name length", {"1", "30", "229", "230", "231", "255", "256", "300"}},
        {"name bytes", {"ASCII", "0xE9 (one byte)", "0x83 0x5C (two bytes in 932)"}},
        {"code page", {"1252", "932"}},
        {"CyberLife Default Game",
         {"missing", "empty", "Docking Station", "Creatures 3", "Creatures Village", "a fan game",
          "CPXSHM", "259 characters", "260 characters", "machine.cfg's name"}},
        {"Gameware Default Game",
         {"missing", "empty", "Docking Station", "Creatures 3", "Creatures Village", "a fan game",
          "CPXSHM", "259 characters", "260 characters", "machine.cfg's name"}},
        {"per-game keys",
         {"none", "Docking Station's without a Main Directory",
          "Docking Station's with the right directories", "all three with a wrong Main Directory",
          "machine.cfg's game's, with trailing separators"}},
        {"objects",
         {"none", "Docking Station's engine", "some of Docking Station's",
          "Docking Station's, stale", "Docking Station's with a bad magic",
          "Docking Station's, refused", "CPXSHM's (the inverter)", "a fan game's engine",
          "Creatures 3's engine and Creatures Village's with a bad magic"}},
        {"exchange", {"answers", "answers with a CAOS error", "never answers", "the engine ends"}},
        {"refused access",
         {"nothing", "Gameware's engine key refuses reading",
          "CyberLife's engine key refuses writing", "both"}},
    }};
    return table;
}

using State = std::array<std::uint8_t, kAxisCount>;

inline std::string describe(const State& state) {
    std::string text;
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        if (axis > 0) text += "; ";
        text += std::string(axes()[axis].name) + ": " + axes()[axis].values[state[axis]];
    }
    return text;
}

// A state from any bytes: each byte picks its axis's value; missing bytes pick the first.
inline State stateFromBytes(const std::uint8_t* data, std::size_t size) {
    State state{};
    for (std::size_t axis = 0; axis < kAxisCount && axis < size; ++axis) {
        state[axis] = static_cast<std::uint8_t>(data[axis] % axes()[axis].values.size());
    }
    return state;
}

inline State randomState(std::mt19937_64& random) {
    State state{};
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        state[axis] = static_cast<std::uint8_t>(random() % axes()[axis].values.size());
    }
    return state;
}

// States in which every pair of values of any two axes meets at least once, built
// greedily: each new state starts from a pair not met yet and takes, of a few random
// fillings, the one that meets most pairs not met yet.
inline std::vector<State> pairwiseCover(std::mt19937_64& random) {
    struct Pair {
        std::size_t a, b;
        std::uint8_t va, vb;
    };
    std::vector<Pair> uncovered;
    for (std::size_t a = 0; a < kAxisCount; ++a) {
        for (std::size_t b = a + 1; b < kAxisCount; ++b) {
            for (std::size_t va = 0; va < axes()[a].values.size(); ++va) {
                for (std::size_t vb = 0; vb < axes()[b].values.size(); ++vb) {
                    uncovered.push_back(
                        {a, b, static_cast<std::uint8_t>(va), static_cast<std::uint8_t>(vb)});
                }
            }
        }
    }
    const auto meets = [](const State& state, const Pair& pair) {
        return state[pair.a] == pair.va && state[pair.b] == pair.vb;
    };
    std::vector<State> states;
    while (!uncovered.empty()) {
        const Pair& first = uncovered.front();
        State best{};
        std::size_t bestCount = 0;
        for (int attempt = 0; attempt < 24; ++attempt) {
            State candidate = randomState(random);
            candidate[first.a] = first.va;
            candidate[first.b] = first.vb;
            std::size_t count = 0;
            for (const Pair& pair : uncovered) count += meets(candidate, pair) ? 1 : 0;
            if (count > bestCount) {
                best = candidate;
                bestCount = count;
            }
        }
        std::erase_if(uncovered, [&](const Pair& pair) { return meets(best, pair); });
        states.push_back(best);
    }
    return states;
}

inline constexpr const char* kEngineFolder = "C:\\Games\\Engine";
inline constexpr const char* kOwnPrefix = "/home/player/.wine";
inline constexpr const char* kFanGame = "Sea-Monkeys";

// The name that machine.cfg gives under "a name of the length and bytes below".
inline std::string generatedName(const State& state) {
    constexpr std::size_t kLengths[] = {1, 30, 229, 230, 231, 255, 256, 300};
    const std::size_t length = kLengths[state[kNameLength]];
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        switch (state[kNameBytes]) {
            case 0: name += static_cast<char>('a' + i % 26); break;
            case 1: name += i % 2 == 0 ? "\xE9" : "n"; break;
            default: name += "\x83\x5C"; break;
        }
    }
    return name;
}

// The game that machine.cfg names, or Docking Station where it names none of its own.
inline std::string cfgGame(const State& state) {
    switch (state[kMachineCfg]) {
        case 2:
        case 10: return "Creatures 3";
        case 3: return "Creatures Village";
        case 6: return kFanGame;
        case 7: return generatedName(state);
        case 9: return "CPXSHM";
        default: return "Docking Station";
    }
}

inline std::optional<std::string> machineCfgText(const State& state) {
    switch (state[kMachineCfg]) {
        case 0: return std::nullopt;
        case 1:
            return "\"Game Name\" \"Docking Station\"\r\n\"Main Directory\" Main\r\n"
                   "\"Catalogue Directory\" Catalogue\r\n";
        case 2: return "\"Game Name\" Creatures 3\n\"Main Directory\" \"D:\\C3\\Main\"\n";
        case 3: return "\"Game Name\"\t\"Creatures Village\"\n";
        case 4: return "\"Main Directory\" \"D:\\Games\\Docking Station\\Main\\\"\n";
        case 5: return "\"Game Name\" \"Creatures Evolution Engine\"\n";
        case 8: return "\"Game Name\" \"\"\n";
        case 10: return "\"Game Name\" \"Creatures 3\n\"Main Directory\" \"C3 Main\n";
        default:
            return "\"Game Name\" \"" + cfgGame(state) +
                   "\"\n\"Main Directory\" Main\n\"Catalogue Directory\" .\n";
    }
}

inline std::optional<std::string> defaultGame(const State& state, std::uint8_t value) {
    switch (value) {
        case 0: return std::nullopt;
        case 1: return "";
        case 2: return "Docking Station";
        case 3: return "Creatures 3";
        case 4: return "Creatures Village";
        case 5: return kFanGame;
        case 6: return "CPXSHM";
        case 7: return std::string(259, 'x');
        case 8: return std::string(260, 'x');
        default: return cfgGame(state);
    }
}

inline EngineReply replyOf(const State& state) {
    EngineReply reply;
    switch (state[kExchange]) {
        case 0: reply.data = std::string("DiagnosticTest\0", 15); break;
        case 1:
            reply.data = "Unknown command";
            reply.resultCode = 1;
            break;
        case 2: reply.kind = EngineReply::Kind::Silent; break;
        default: reply.kind = EngineReply::Kind::ExitProcess; break;
    }
    return reply;
}

inline void addProcess(EmulatedSystem& system, const char16_t* exe, bool withPath = true,
                       bool openable = true) {
    EmulatedSystem::ProcessSetup process;
    process.exeName = exe;
    std::string narrow;
    for (const char16_t* c = exe; *c != u'\0'; ++c) narrow += static_cast<char>(*c);
    process.imagePath = std::string(kEngineFolder) + "\\" + narrow;
    process.queryable = withPath;
    process.openable = openable;
    system.addProcess(process);
}

inline std::uint32_t addEngine(EmulatedSystem& system, const State& state, EngineSetup setup) {
    const EngineReply reply = replyOf(state);
    setup.imagePath = std::string(kEngineFolder) + "\\" +
                      (setup.gameName == "CPXSHM" ? "cpxinvrt.exe" : "engine.exe");
    setup.handler = [reply](const std::string&) { return reply; };
    return installEngine(system, setup);
}

// The session of `state` on `system`; `cfgTail`, when not empty, is more of machine.cfg
// (which it makes where there is none).
inline void build(EmulatedSystem& system, const State& state, const std::string& cfgTail = "") {
    system.setCodePage(state[kCodePage] == 0 ? 1252 : 932);

    const std::uint8_t host = state[kHost];
    if (host >= 1 && host <= 4) {
        system.setWineVersion("8.0");
        system.setOwnWinePrefix(std::string(kOwnPrefix));
    }
    if (host >= 2) {
        system.setHostViewReadable(true);
        system.addHostDirectory(kOwnPrefix, HostFileId{2049, 100});
        system.addHostFile("/proc/net/tcp", "  sl  local_address rem_address   st\n");
    }
    if (host == 3) {
        EmulatedSystem::HostProcessSetup engine;
        engine.pid = 31337;
        engine.argv0 = "C:\\Games\\Engine\\engine.exe";
        engine.environment = {{"WINEPREFIX", kOwnPrefix}, {"HOME", "/home/player"}};
        system.addHostProcess(engine);
    }
    if (host >= 4) {
        EmulatedSystem::HostProcessSetup shell;
        shell.pid = 700;
        shell.argv0 = "/usr/bin/bash";
        shell.environment = {{"HOME", "/home/player"}};
        system.addHostProcess(shell);
        EmulatedSystem::HostProcessSetup notepad;
        notepad.pid = 701;
        notepad.argv0 = "C:\\windows\\notepad.exe";
        notepad.environment = {{"WINEPREFIX", "/home/player/other"}};
        system.addHostProcess(notepad);
    }

    switch (state[kProcesses]) {
        case 1: addProcess(system, u"engine.exe"); break;
        case 2: addProcess(system, u"engine.exe", false); break;
        case 3:
            addProcess(system, u"Creatures3.exe");
            addProcess(system, u"DockingStation.exe");
            break;
        case 4: addProcess(system, u"ENGINE.EXE", true, false); break;
        case 5:
            addProcess(system, u"lc2e.exe");
            addProcess(system, u"c2e.exe", false);
            addProcess(system, u"notepad.exe");
            break;
        default: break;
    }

    if (const std::optional<std::string> cfg = machineCfgText(state); cfg || !cfgTail.empty()) {
        system.addFile(std::string(kEngineFolder) + "\\machine.cfg", cfg.value_or("") + cfgTail);
    }

    const char* companies[] = {"CyberLife Technology", "Gameware Development"};
    const std::uint8_t defaults[] = {state[kCyberLifeDefault], state[kGamewareDefault]};
    for (int i = 0; i < 2; ++i) {
        const std::string software = std::string("Software\\") + companies[i];
        if (const std::optional<std::string> game = defaultGame(state, defaults[i])) {
            system.setRegistryString(software + "\\Creatures Engine", "Default Game", *game);
        }
        const std::string main = std::string(kEngineFolder) + "\\Main";
        switch (state[kPerGameKeys]) {
            case 1:
                if (i == 1) system.createRegistryKey(software + "\\Docking Station");
                break;
            case 2:
                system.setRegistryString(software + "\\Docking Station", "Main Directory", main);
                system.setRegistryString(software + "\\Docking Station", "Catalogue Directory",
                                         std::string(kEngineFolder) + "\\Catalogue");
                break;
            case 3:
                for (const char* game : {"Docking Station", "Creatures 3", "Creatures Village"}) {
                    system.setRegistryString(software + "\\" + game, "Main Directory", "D:\\Old");
                }
                break;
            case 4:
                // A name that no key can have (a backslash in it) has no key.
                try {
                    system.setRegistryString(software + "\\" + cfgGame(state), "Main Directory",
                                             main + "\\\\");
                    system.setRegistryString(software + "\\" + cfgGame(state),
                                             "Catalogue Directory",
                                             std::string(kEngineFolder) + "/");
                } catch (const std::invalid_argument&) {
                }
                break;
            default: break;
        }
    }

    EngineSetup docking;
    switch (state[kObjects]) {
        case 1: addEngine(system, state, docking); break;
        case 2:
            docking.createRequestEvent = false;
            docking.createResultEvent = false;
            addEngine(system, state, docking);
            break;
        case 3: system.endProcess(addEngine(system, state, docking)); break;
        case 4:
            docking.magic = 0x12345678;
            addEngine(system, state, docking);
            break;
        case 5:
            docking.processOpenable = false;
            addEngine(system, state, docking);
            system.restrictObjectAccess("Docking Station_mutex", 0);
            break;
        case 6: {
            EngineSetup inverter;
            inverter.gameName = "CPXSHM";
            inverter.exeName = u"cpxinvrt.exe";
            addEngine(system, state, inverter);
            break;
        }
        case 7: {
            EngineSetup fan;
            fan.gameName = kFanGame;
            addEngine(system, state, fan);
            break;
        }
        case 8: {
            EngineSetup c3;
            c3.gameName = "Creatures 3";
            addEngine(system, state, c3);
            EngineSetup village;
            village.gameName = "Creatures Village";
            village.magic = 0;
            addEngine(system, state, village);
            break;
        }
        default: break;
    }

    const std::uint8_t refused = state[kRefused];
    if (refused == 1 || refused == 3) {
        system.refuseRegistryAccess("Software\\Gameware Development\\Creatures Engine",
                                    win::kKeyRead);
    }
    if (refused == 2 || refused == 3) {
        system.failRegistrySet("Software\\CyberLife Technology\\Creatures Engine", 5);
    }
}

// Everything a run of `state` shows, by name: the report; each row of the window as the
// list shows it and its details box; the Engine Processes box; what Fix Registry shows
// and, where it asks, what applying the fixes shows; --check's status and line; the JSON
// document without the keys that only findings beyond the session fill; and the time the
// run took on the model's clock.
using Shown = std::vector<std::pair<std::string, std::string>>;

inline std::string kindWord(TextKind kind) {
    return kind == TextKind::Host ? "host text: " : "code page: ";
}

inline Shown shownBy(const State& state, BeyondSessionSearch search,
                     const std::string& cfgTail = "") {
    EmulatedSystem system;
    build(system, state, cfgTail);
    DiagnosticRunner runner(system, search);
    runner.runAll();
    const RunnerState& run = runner.state();
    Shown shown;
    shown.emplace_back("the report", runner.generateReport());
    for (std::size_t i = 0; i < run.results.size(); ++i) {
        const DiagnosticResult& row = run.results[i];
        const std::string name = "row " + std::to_string(i + 1);
        shown.emplace_back(name, kindWord(row.textKind) + categoryWord(row.category) + " | " +
                                     row.testName + " | " + statusWord(row.status) + " | " +
                                     listCellText(row.details));
        const DetailsBox box = resultDetails(row, run.registryFixes);
        shown.emplace_back(name + "'s details box", box.caption + "\n" + box.message);
    }
    shown.emplace_back("the Engine Processes box",
                       run.processes.empty()
                           ? kindWord(beyondSessionBoxKind(run)) + noEngineProcessesText(run)
                           : kindWord(TextKind::CodePage) + engineProcessesText(run.processes));

    const CheckVerdict verdict = judgeForScripts(run);
    shown.emplace_back("--check", std::string(verdict.ok() ? "exit 0: " : "exit 3: ") +
                                      kindWord(verdict.messageKind) + verdict.message);
    nlohmann::json document = nlohmann::json::parse(reportJson(run, system, verdict));
    for (const char* key : {"otherPrefixEngines", "linuxEngines", "bridge"}) document.erase(key);
    for (const char* key : {"bridgeAnswered", "cause"}) document["verdict"].erase(key);
    shown.emplace_back("the JSON document", document.dump(1));
    shown.emplace_back("the run's time", std::to_string(system.clockMs()) + " ms");

    std::size_t flagged = 0;
    for (const RegistryFix& fix : run.registryFixes) flagged += fix.needsUpdate ? 1 : 0;
    std::string fixBox;
    if (run.registryFixes.empty()) {
        fixBox =
            "No Fixes Needed: " + kindWord(beyondSessionBoxKind(run)) + noRegistryFixesText(run);
    } else if (flagged == 0) {
        fixBox = run.withheldFixes > 0 ? std::string("No Fixes Proposed: ") + kNoFixesProposed
                                       : "No Fixes Needed: All registry keys are already correct!";
    } else {
        fixBox =
            "Confirm Registry Fixes: " + fixConfirmationText(run.registryFixes, run.detectedGame);
        std::vector<std::string> errors;
        const bool applied = runner.applyRegistryFixes(errors);
        shown.emplace_back("applying the fixes", applied && errors.empty()
                                                     ? "Success"
                                                     : "Fix Errors: " + fixErrorsText(errors));
    }
    shown.emplace_back("Fix Registry", fixBox);
    shown.emplace_back("handles left open", system.nothingOpen() ? "none" : "some");
    // The states hold nothing beyond the session: a finding there is itself a difference.
    const bool found = !run.otherPrefixEngines.empty() || !run.unknownPrefixEngines.empty() ||
                       !run.linuxEngines.empty() || run.bridge.has_value();
    shown.emplace_back("findings beyond the session", found ? "some" : "none");
    return shown;
}

// What differs first between two showings, named; nothing when they are the same.
inline std::optional<std::string> firstDifference(const Shown& searched, const Shown& plain) {
    for (std::size_t i = 0; i < searched.size() || i < plain.size(); ++i) {
        if (i >= searched.size() || i >= plain.size()) {
            return std::string("one run shows more: ") +
                   (i < searched.size() ? searched[i].first : plain[i].first);
        }
        if (searched[i] == plain[i]) continue;
        // The first line that differs, counted from 1.
        const std::string& a = searched[i].second;
        const std::string& b = plain[i].second;
        std::size_t at = 0, line = 1;
        while (at < a.size() && at < b.size() && a[at] == b[at]) {
            if (a[at] == '\n') ++line;
            ++at;
        }
        const auto lineAround = [&](const std::string& text) {
            const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
            const std::size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
            return text.substr(from, text.find('\n', from) - from);
        };
        return searched[i].first + " differs at line " + std::to_string(line) +
               ":\n  searching beyond the session: " + lineAround(a) +
               "\n  not searching:                " + lineAround(b);
    }
    return std::nullopt;
}

}  // namespace generated
