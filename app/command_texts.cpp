#include "app/command_texts.h"

#include <algorithm>

namespace {

bool anyNeedsUpdate(const std::vector<RegistryFix>& fixes) {
    return std::any_of(fixes.begin(), fixes.end(),
                       [](const RegistryFix& fix) { return fix.needsUpdate; });
}

// The status as the details box words it: "WARNING" where the list says "WARN".
const char* detailsStatusWord(DiagnosticStatus status) {
    switch (status) {
        case DiagnosticStatus::Pass: return "PASS";
        case DiagnosticStatus::Warn: return "WARNING";
        case DiagnosticStatus::Fail: return "FAIL";
        case DiagnosticStatus::Info: return "INFO";
    }
    return "";
}

const char* detailsCategoryWord(DiagnosticCategory category) {
    switch (category) {
        case DiagnosticCategory::Platform: return "Platform";
        case DiagnosticCategory::Process: return "Process Detection";
        case DiagnosticCategory::Registry: return "Registry";
        case DiagnosticCategory::SharedMemory: return "Shared Memory";
        case DiagnosticCategory::Socket: return "Socket";
        case DiagnosticCategory::Connection: return "Connection";
    }
    return "";
}

const std::string& valueOrNotSet(const std::string& value) {
    static const std::string notSet = "(not set)";
    return value.empty() ? notSet : value;
}

std::string registryDetails(const DiagnosticResult& result, const std::vector<RegistryFix>& fixes) {
    std::string text = "Registry Test: " + result.testName + "\n";
    text.append(45, '=');
    text += "\n\n";
    text += std::string("Status: ") + detailsStatusWord(result.status) + "\n\n";
    text += "Details:\n" + result.details + "\n\n";
    if (!result.recommendation.empty()) {
        text += "Recommendation:\n" + result.recommendation + "\n\n";
    }
    const bool namesFixes = result.testName.find("Mismatch") != std::string::npos ||
                            result.testName.find("Fixes Available") != std::string::npos;
    if (namesFixes && anyNeedsUpdate(fixes)) {
        text += "Registry Keys That Need Updating:\n";
        text.append(35, '-');
        text += "\n\n";
        for (const RegistryFix& fix : fixes) {
            if (!fix.needsUpdate) continue;
            text += "Key: HKEY_CURRENT_USER\\" + fix.keyPath + "\n";
            text += "Value: " + fix.valueName + "\n";
            text += "Current: " + valueOrNotSet(fix.currentValue) + "\n";
            text += "Proposed: " + fix.proposedValue + "\n";
            text += "Reason: " + fix.reason + "\n\n";
        }
        text += "Click 'Fix Registry' button to apply these changes.";
    }
    return text;
}

std::string generalDetails(const DiagnosticResult& result) {
    std::string text = "Test: " + result.testName + "\n";
    text.append(45, '=');
    text += "\n\n";
    text += std::string("Category: ") + detailsCategoryWord(result.category) + "\n\n";
    text += std::string("Status: ") + detailsStatusWord(result.status) + "\n\n";
    text += "Details:\n" + result.details + "\n";
    if (!result.recommendation.empty()) {
        text += "\nRecommendation:\n" + result.recommendation + "\n";
    }
    return text;
}

}  // namespace

std::string engineProcessesText(const std::vector<EngineProcessInfo>& processes) {
    std::string text = "Engine Processes Found\n";
    text.append(21, '=');
    text += "\n\n";
    for (const EngineProcessInfo& process : processes) {
        text += "Process: " + process.exeName + "\n";
        text += "  PID: " + std::to_string(process.pid) + "\n";
        if (!process.imagePath.empty()) text += "  Path: " + process.imagePath + "\n";
        text += "\n";
    }
    return text;
}

std::string fixConfirmationText(const std::vector<RegistryFix>& fixes,
                                const std::string& detectedGame) {
    std::string text = "The following registry keys will be updated:\n\n";
    for (const RegistryFix& fix : fixes) {
        if (!fix.needsUpdate) continue;
        text += "Key: " + fix.keyPath + "\\" + fix.valueName + "\n";
        text += "  Current: " + valueOrNotSet(fix.currentValue) + "\n";
        text += "  New: " + fix.proposedValue + "\n";
        text += "  Reason: " + fix.reason + "\n\n";
    }
    text += "Game detected: " + detectedGame + "\n\n";
    text += "Do you want to apply these fixes?";
    return text;
}

std::string fixErrorsText(const std::vector<std::string>& errors) {
    std::string text = "Some registry fixes failed:\n\n";
    for (const std::string& error : errors) text += "- " + error + "\n";
    text += "\nYou may need to run this program as Administrator.";
    return text;
}

DetailsBox resultDetails(const DiagnosticResult& result, const std::vector<RegistryFix>& fixes) {
    if (result.category == DiagnosticCategory::Registry) {
        return {registryDetails(result, fixes), "Registry Details"};
    }
    return {generalDetails(result), "Test Details"};
}
