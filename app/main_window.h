// The tool's one window: the results list of the last run, coloured by status, and the
// row of buttons beneath it. It owns the runner and runs every check once before it is
// first shown; each button and a row's activation is one command handler. Its fixed sizes
// are sizes at 96 DPI, scaled to the display it is on; when that DPI changes, its smallest
// size follows the layout at the new DPI.
#pragma once

#include <wx/frame.h>

#include <memory>

#include "diagnostics/diagnostic_runner.h"
#include "platform/system_api.h"

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxPanel;

inline constexpr int ID_REFRESH = 6001;
inline constexpr int ID_COPY_REPORT = 6002;
inline constexpr int ID_ENGINE_PROCESSES = 6003;
inline constexpr int ID_FIX_REGISTRY = 6004;

class MainWindow : public wxFrame {
public:
    // Runs all checks over `system` and fills the list; the window is not yet shown.
    explicit MainWindow(SystemApi& system = defaultSystem());
    ~MainWindow() override;

    // Replaces the rows with one row per result of the runner, in order.
    void populateList();

    // The diagnostic state behind the window and the list that shows it.
    DiagnosticRunner& diagnostics() { return *runner; }
    wxListCtrl& list() { return *resultsList; }

private:
    void buildLayout();
    // The layout's smallest size becomes the frame's smallest client size; a frame smaller
    // than that grows to it, a larger one keeps its size.
    void fitToLayoutMinimum();
    // Runs every check and refills the list with the busy cursor showing, then throws
    // away the clicks and key presses that queued up meanwhile.
    void runChecks();

    void onRefresh(wxCommandEvent& event);
    void onCopyReport(wxCommandEvent& event);
    void onEngineProcesses(wxCommandEvent& event);
    void onFixRegistry(wxCommandEvent& event);
    void onClose(wxCommandEvent& event);
    void onItemActivated(wxListEvent& event);
    // Puts `text` on the clipboard and says so in the box "Success" with `copiedMessage`,
    // or in the box "Error" why it could not.
    void copyToClipboard(const wxString& text, const char* copiedMessage);
    void onDpiChanged(wxDPIChangedEvent& event);

    wxPanel* panel = nullptr;
    wxListCtrl* resultsList = nullptr;
    wxButton* refreshButton = nullptr;
    wxButton* copyReportButton = nullptr;
    wxButton* processesButton = nullptr;
    wxButton* fixRegistryButton = nullptr;
    wxButton* closeButton = nullptr;
    std::unique_ptr<DiagnosticRunner> runner;
    // True while the checks run and while the input queued during them is handled: the
    // commands then do nothing.
    bool ignoringCommands = false;

    wxDECLARE_EVENT_TABLE();
};
