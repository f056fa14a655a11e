// What the rows say instead of "start the engine" when the run found the engine where
// this session cannot see it: in another Wine prefix, or as the Linux engine lc2e. They
// point at the row of the finding. In every other state the rows keep their own texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/runner_state.h"

enum class BeyondSession { None, OtherPrefix, LinuxEngine };

// The finding that stands first: an engine in another prefix, then lc2e.
BeyondSession beyondSessionFinding(bool otherPrefix, bool linuxEngine);
BeyondSession beyondSessionFinding(const RunnerState& state);

// The advice of each row that would contradict the finding; `finding` is not None.
std::string engineProcessAdvice(BeyondSession finding);
std::string defaultGameAdvice(BeyondSession finding);
std::string sharedMemoryAdvice(BeyondSession finding);
std::string skippedConnectionAdvice(BeyondSession finding, bool bridgeRow);

// The Engine Processes box with no engine in this session, and Fix Registry's box with
// no fix: the texts for the state, the usual texts when nothing was found beyond it. The
// Engine Processes box is host text, its control bytes written out.
std::string noEngineProcessesText(const RunnerState& state);
std::string noRegistryFixesText(const RunnerState& state);
// The kind of text of those two boxes: host text where they speak of a finding beyond the
// session (they quote its prefixes and names), the code page otherwise.
TextKind beyondSessionBoxKind(const RunnerState& state);

// The command a row beyond the session ends its advice with, which the details box offers
// to copy: for a row "Engine in Another Wine Prefix", the command that opens Quenlark in
// that prefix. Nothing for every other row, the rows of the specified states among them.
std::optional<std::string> copyableCommand(const RunnerState& state, const DiagnosticResult& row);
