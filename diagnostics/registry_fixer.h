// RegistryFixer: the stateless operations that decide which engine registry values are
// wrong for the running game and write the corrections below HKEY_CURRENT_USER. The
// writer is the only code in the tool that changes the registry.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_types.h"
#include "platform/system_api.h"

namespace RegistryFixer {

// The path without its trailing backslashes and slashes; nothing else changes.
std::string normalizePath(const std::string& path);

// One entry per value examined under both company keys, correct ones included: the
// "Default Game" of each, and its "Main Directory" and "Catalogue Directory" when the
// engine's configuration names them. Empty when no game is known. Reads only.
std::vector<RegistryFix> analyze(SystemApi& system, const std::string& detectedGame,
                                 const std::string& mainDirectory,
                                 const std::string& catalogueDirectory);

// What analyzeFixes finds: the entries of analyze, and one line per value it would have
// proposed but withheld, in the order of the entries, each ending in a line feed.
struct FixAnalysis {
    std::vector<RegistryFix> fixes;
    std::string withheldLines;
    std::size_t withheld = 0;  // the entries withheld, one line each
};

// Why a value must not be proposed, or nothing when it may be: the next run must be able
// to read back what the fixer writes, and the engine reads these values into 260 bytes
// through the narrow calls. So no value of more than 259 bytes, none with a NUL (the
// read stops at it), and no directory with a '?': that is what the narrow calls give for
// a folder name outside the code page, and no real folder name holds one (a leading
// "\\?\" prefix aside).
// A value's length is told in characters of the code page, and in bytes where they differ,
// since the limit is in bytes.
std::optional<std::string> proposalFault(SystemApi& system, const std::string& value,
                                         bool directory);

// As analyze, and a value that proposalFault refuses is not flagged: its entry keeps
// needsUpdate false, its reason is its withheld line, and the line goes to withheldLines.
FixAnalysis analyzeFixes(SystemApi& system, const std::string& detectedGame,
                         const std::string& mainDirectory, const std::string& catalogueDirectory);

// Writes every entry flagged `needsUpdate`, in list order, carrying on past failures.
// `errors` is emptied first and gets one text per entry that could not be written;
// the result is true exactly when it stays empty.
bool applyFixes(SystemApi& system, const std::vector<RegistryFix>& fixes,
                std::vector<std::string>& errors);

// Stores `value` as a string value, creating the key (and any missing key above it) when
// it does not exist. On failure `error` says which call failed and with what status.
bool writeValue(SystemApi& system, const std::string& keyPath, const std::string& valueName,
                const std::string& value, std::string& error);

}  // namespace RegistryFixer
