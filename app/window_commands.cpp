// The window's commands: one handler per button and one for an activated row. Each talks
// to the user through modal message boxes parented to the window.
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/clipboard_text.h"
#include "app/command_texts.h"
#include "app/main_window.h"
#include "app/ui_text.h"
#include "diagnostics/beyond_session_texts.h"
#include "diagnostics/shown_row.h"

namespace {

constexpr long kInformation = wxOK | wxICON_INFORMATION;
constexpr long kError = wxOK | wxICON_ERROR;
constexpr long kQuestion = wxYES_NO | wxICON_QUESTION;

// The details box of a row that ends with a command: its button, and what it says once done.
constexpr const char* kCopyCommandLabel = "Copy Command";
constexpr const char* kCommandCopied = "Command copied to clipboard";

}  // namespace

void MainWindow::onRefresh(wxCommandEvent&) {
    if (ignoringCommands) return;
    runChecks();
}

void MainWindow::copyToClipboard(const wxString& text, const char* copiedMessage) {
    if (!wxTheClipboard->Open()) {
        wxMessageBox("Failed to open clipboard", "Error", kError, this);
        return;
    }
    bool copied = false;
    {
        // The toolkit would add a log box of its own to ours.
        const wxLogNull quiet;
        copied = wxTheClipboard->SetData(new wxTextDataObject(text));
        // Renders the text onto the clipboard now, so that it is no longer served by this
        // program and stays there after the program ends.
        if (copied) wxTheClipboard->Flush();
        wxTheClipboard->Close();
    }
    if (!copied) {
        wxMessageBox(kClipboardWriteFailed, "Error", kError, this);
        return;
    }
    wxMessageBox(copiedMessage, "Success", kInformation, this);
}

void MainWindow::onCopyReport(wxCommandEvent&) {
    if (ignoringCommands) return;
    // The report is made before the clipboard is touched.
    copyToClipboard(clipboardText(reportPieces(runner->state())),
                    "Diagnostic report copied to clipboard");
}

void MainWindow::onEngineProcesses(wxCommandEvent&) {
    if (ignoringCommands) return;
    if (runner->processes.empty()) {
        // The usual text, or where the engine runs when this session cannot see it.
        wxMessageBox(
            toUiText(noEngineProcessesText(runner->state()), beyondSessionBoxKind(runner->state())),
            "Engine Processes", kInformation, this);
        return;
    }
    wxMessageBox(toUiText(engineProcessesText(runner->processes)), "Engine Processes", kInformation,
                 this);
}

void MainWindow::onFixRegistry(wxCommandEvent&) {
    if (ignoringCommands) return;
    const std::vector<RegistryFix>& fixes = runner->registryFixes;
    if (fixes.empty()) {
        wxMessageBox(
            toUiText(noRegistryFixesText(runner->state()), beyondSessionBoxKind(runner->state())),
            "No Fixes Needed", kInformation, this);
        return;
    }
    const bool anyFlagged = std::any_of(fixes.begin(), fixes.end(),
                                        [](const RegistryFix& fix) { return fix.needsUpdate; });
    if (!anyFlagged) {
        // Values that would be wrong but cannot be written safely are not "correct".
        if (runner->withheldFixes > 0) {
            wxMessageBox(kNoFixesProposed, "No Fixes Proposed", kInformation, this);
            return;
        }
        wxMessageBox("All registry keys are already correct!", "No Fixes Needed", kInformation,
                     this);
        return;
    }
    // Without an engine in this session, the one fix is a bridge's game.
    const std::string& game = runner->detectedGame.empty() && runner->bridge ? runner->bridge->game
                                                                             : runner->detectedGame;
    const wxString confirmation = toUiText(fixConfirmationText(fixes, game));
    if (wxMessageBox(confirmation, "Confirm Registry Fixes", kQuestion, this) != wxYES) return;

    std::vector<std::string> errors;
    if (runner->applyRegistryFixes(errors) && errors.empty()) {
        wxMessageBox(
            "Registry keys updated successfully!\n\nAll Creatures tools should now be able to "
            "connect to the engine.",
            "Success", kInformation, this);
        runChecks();
        return;
    }
    // What did get written stays written; the list keeps showing the run before the attempt.
    wxMessageBox(toUiText(fixErrorsText(errors)), "Fix Errors", kError, this);
}

void MainWindow::onClose(wxCommandEvent&) {
    if (ignoringCommands) return;
    Close(true);
}

void MainWindow::onItemActivated(wxListEvent& event) {
    if (ignoringCommands) return;
    const long index = event.GetIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= runner->results.size()) return;
    const DiagnosticResult result = shownRow(runner->results[static_cast<std::size_t>(index)]);
    const DetailsBox box = resultDetails(result, runner->registryFixes);
    // The box's own words are ASCII, read alike in both kinds of text.
    const wxString message = toUiText(box.message, result.textKind);
    const wxString caption = toUiText(box.caption, result.textKind);
    const std::optional<std::string> command = copyableCommand(runner->state(), result);
    if (!command) {
        wxMessageBox(message, caption, kInformation, this);
        return;
    }
    // A row beyond the session that ends with a command: the box offers to copy it alone,
    // since the box's text cannot be selected and wraps the command where it is long.
    // Enter and Escape close the box without copying.
    wxMessageDialog dialog(this, message, caption,
                           wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_INFORMATION);
    dialog.SetOKCancelLabels(kCopyCommandLabel, "OK");
    if (dialog.ShowModal() != wxID_OK) return;
    copyToClipboard(toUiText(*command, TextKind::Host), kCommandCopied);
}
