// RegistryFixer: the stateless operations that decide which engine registry values are
// wrong for the running game and write the corrections below HKEY_CURRENT_USER. The
// writer is the only code in the tool that changes the registry.
#pragma once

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
