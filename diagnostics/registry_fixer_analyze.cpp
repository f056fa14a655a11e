// The fix list: what each engine registry value holds against what the running game needs.
#include <string>

#include "diagnostics/registry_fixer.h"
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

}  // namespace

std::string normalizePath(const std::string& path) {
    const std::size_t end = path.find_last_not_of("\\/");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::vector<RegistryFix> analyze(SystemApi& system, const std::string& detectedGame,
                                 const std::string& mainDirectory,
                                 const std::string& catalogueDirectory) {
    std::vector<RegistryFix> fixes;
    if (detectedGame.empty()) return fixes;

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
        fixes.push_back(defaultGame);

        const std::string gameKey = gameKeyPath(company, detectedGame);
        if (!main.empty()) {
            fixes.push_back(directoryFix(system, company, gameKey, "Main Directory", main));
        }
        if (!catalogue.empty()) {
            fixes.push_back(
                directoryFix(system, company, gameKey, "Catalogue Directory", catalogue));
        }
    }
    return fixes;
}

}  // namespace RegistryFixer
