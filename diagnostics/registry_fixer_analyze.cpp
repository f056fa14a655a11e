// The fix list: what each engine registry value holds against what the running game needs.
#include <string>
#include <string_view>

#include "diagnostics/registry_fixer.h"
#include "diagnostics/registry_key_name.h"
#include "diagnostics/registry_keys.h"
#include "diagnostics/registry_value.h"

namespace RegistryFixer {

namespace {

std::string readOrEmpty(SystemApi& system, const std::string& keyPath,
                        const std::string& valueName) {
    std::string value;
    readRegistryValue(system, keyPath, valueName, value);
    return value;
}

// A directory entry: correct when both sides agree once their trailing separators are gone.
RegistryFix directoryFix(SystemApi& system, const std::string& company, const std::string& keyPath,
                         const std::string& valueName, const std::string& proposed) {
    RegistryFix fix{keyPath,  valueName, readOrEmpty(system, keyPath, valueName),
                    proposed, "",        true};
    if (fix.currentValue.empty()) {
        fix.reason = company + " tools: " + valueName + " not set";
    } else if (normalizePath(fix.currentValue) != proposed) {
        fix.reason = company + " tools: incorrect path";
    } else {
        fix.reason = company + " " + valueName + " is correct";
        fix.needsUpdate = false;
    }
    return fix;
}

// The longest text the engine and the next run read back: 259 bytes and the zero.
constexpr std::size_t kMaxReadableText = win::kMaxPath - 1;

// An entry that would be written but could not be confirmed is withheld instead.
void withholdUnconfirmable(SystemApi& system, FixAnalysis& analysis, const std::string& company,
                           RegistryFix fix, bool directory) {
    if (fix.needsUpdate) {
        // A value under a key that cannot be opened cannot be written or read back either.
        std::optional<std::string> fault =
            directory ? keyPathFault(system, fix.keyPath) : std::nullopt;
        if (!fault) fault = proposalFault(system, fix.proposedValue, directory);
        if (fault) {
            fix.reason = company + ": " + fix.valueName + " not proposed (" + *fault + ")";
            fix.needsUpdate = false;
            analysis.withheldLines += fix.reason + "\n";
            ++analysis.withheld;
        }
    }
    analysis.fixes.push_back(std::move(fix));
}

}  // namespace

std::optional<std::string> proposalFault(SystemApi& system, const std::string& value,
                                         bool directory) {
    if (value.find('\0') != std::string::npos) {
        return "holds a NUL; the engine reads only the text before it";
    }
    if (value.size() > kMaxReadableText) {
        const std::string bytes = std::to_string(value.size()) + " bytes";
        const std::optional<std::u16string> characters = system.ansiToWideStrict(value);
        if (characters && characters->size() == value.size()) {
            return std::to_string(value.size()) + " characters; the engine reads at most " +
                   std::to_string(kMaxReadableText);
        }
        return (characters ? std::to_string(characters->size()) + " characters (" + bytes + ")"
                           : bytes) +
               "; the engine reads at most " + std::to_string(kMaxReadableText) + " bytes";
    }
    constexpr std::string_view kLongPathPrefix = "\\\\?\\";
    const std::size_t from = value.starts_with(kLongPathPrefix) ? kLongPathPrefix.size() : 0;
    if (directory && value.find('?', from) != std::string::npos) {
        return "holds '?': a folder name outside the code page";
    }
    return std::nullopt;
}

std::string normalizePath(const std::string& path) {
    const std::size_t end = path.find_last_not_of("\\/");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::vector<RegistryFix> analyze(SystemApi& system, const std::string& detectedGame,
                                 const std::string& mainDirectory,
                                 const std::string& catalogueDirectory) {
    return analyzeFixes(system, detectedGame, mainDirectory, catalogueDirectory).fixes;
}

FixAnalysis analyzeFixes(SystemApi& system, const std::string& detectedGame,
                         const std::string& mainDirectory, const std::string& catalogueDirectory) {
    FixAnalysis analysis;
    if (detectedGame.empty()) return analysis;

    const std::string main = normalizePath(mainDirectory);
    const std::string catalogue = normalizePath(catalogueDirectory);
    for (const std::string_view companyName : registryCompanyNames) {
        const std::string company(companyName);
        const std::string engineKey = engineKeyPath(company);

        RegistryFix defaultGame{engineKey,
                                "Default Game",
                                readOrEmpty(system, engineKey, "Default Game"),
                                detectedGame,
                                "",
                                true};
        if (defaultGame.currentValue.empty()) {
            defaultGame.reason = "Key not set (" + company + " tools may fail)";
        } else if (defaultGame.currentValue == detectedGame) {
            defaultGame.reason = company + " key is correct";
            defaultGame.needsUpdate = false;
        } else {
            defaultGame.reason = company + " tools: '" + defaultGame.currentValue +
                                 "' should be '" + detectedGame + "'";
        }
        withholdUnconfirmable(system, analysis, company, std::move(defaultGame), false);

        const std::string gameKey = gameKeyPath(company, detectedGame);
        if (!main.empty()) {
            withholdUnconfirmable(system, analysis, company,
                                  directoryFix(system, company, gameKey, "Main Directory", main),
                                  true);
        }
        if (!catalogue.empty()) {
            withholdUnconfirmable(
                system, analysis, company,
                directoryFix(system, company, gameKey, "Catalogue Directory", catalogue), true);
        }
    }
    return analysis;
}

}  // namespace RegistryFixer
