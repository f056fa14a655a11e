// The engines that run under Wine in another prefix: one row per prefix, saying where
// they run and giving the command that opens Quenlark there, under the game's own Wine
// or launcher; and the same findings as records for the JSON report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_types.h"
#include "diagnostics/search_deadline.h"
#include "platform/system_api.h"

struct ForeignEngine {
    std::string name;  // its executable's file name
    std::uint32_t pid = 0;
    std::string prefix;
    std::string program = {};  // its first argument: the program as Wine was asked to start it
};

// Appends one row per prefix, in the order the engines' prefixes first appear, and one
// record per engine. `ownPrefix` is this program's prefix, nothing outside Wine. An engine
// whose reads the search's deadline cut short gets neither: it is named in `cut`, since
// the command its row would give may be wrong.
void reportOtherPrefixEngines(SearchDeadlineSystem& system,
                              const std::vector<ForeignEngine>& engines,
                              const std::optional<std::string>& ownPrefix,
                              std::vector<DiagnosticResult>& results,
                              std::vector<OtherPrefixEngine>& records,
                              std::vector<std::string>& cut);

// One row for the engines whose prefix is unknown, after the rows of reportOtherPrefixEngines.
void reportUnknownPrefixEngines(const std::vector<UnknownPrefixEngine>& engines,
                                const std::optional<std::string>& ownPrefix,
                                std::vector<DiagnosticResult>& results);
