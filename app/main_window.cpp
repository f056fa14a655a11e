#include "app/main_window.h"

#include <wx/button.h>
#include <wx/colour.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "app/application_icon.h"
#include "app/list_cell_text.h"
#include "app/ui_text.h"
#include "diagnostics/shown_row.h"

namespace {

// The smallest list, at 96 DPI: a few rows; the buttons set the smallest width.
constexpr int kListMinWidth = 200;
constexpr int kListMinHeight = 100;

wxColour rowColour(DiagnosticStatus status) {
    switch (status) {
        case DiagnosticStatus::Pass: return wxColour(0, 128, 0);
        case DiagnosticStatus::Warn: return wxColour(255, 140, 0);
        case DiagnosticStatus::Fail: return wxColour(192, 0, 0);
        case DiagnosticStatus::Info: return wxColour(0, 0, 192);
    }
    return *wxBLACK;
}

}  // namespace

MainWindow::MainWindow(SystemApi& system)
    : wxFrame(nullptr, wxID_ANY, "Quenlark v1.0", wxDefaultPosition,
              wxWindow::FromDIP(wxSize(900, 600), nullptr), wxDEFAULT_FRAME_STYLE),
      runner(std::make_unique<DiagnosticRunner>(system)) {
    setApplicationIcon(*this);
    buildLayout();
    runChecks();
    Centre(wxBOTH);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLayout() {
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);

    resultsList = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxLC_REPORT | wxLC_SINGLE_SEL);
    resultsList->AppendColumn("Category", wxLIST_FORMAT_LEFT, FromDIP(140));
    resultsList->AppendColumn("Test", wxLIST_FORMAT_LEFT, FromDIP(250));
    resultsList->AppendColumn("Status", wxLIST_FORMAT_CENTRE, FromDIP(80));
    resultsList->AppendColumn("Details", wxLIST_FORMAT_LEFT, FromDIP(400));
    // Its best size would hold every column; shrinking the frame shrinks the list instead.
    resultsList->SetMinSize(FromDIP(wxSize(kListMinWidth, kListMinHeight)));
    mainSizer->Add(resultsList, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    refreshButton = new wxButton(panel, ID_REFRESH, "Refresh");
    copyReportButton = new wxButton(panel, ID_COPY_REPORT, "Copy Report");
    processesButton = new wxButton(panel, ID_ENGINE_PROCESSES, "Engine Processes");
    fixRegistryButton = new wxButton(panel, ID_FIX_REGISTRY, "Fix Registry");
    closeButton = new wxButton(panel, wxID_CLOSE, "Close");
    buttonRow->Add(refreshButton, 0, wxRIGHT, FromDIP(5));
    buttonRow->Add(copyReportButton, 0, wxRIGHT, FromDIP(5));
    buttonRow->Add(processesButton, 0, wxRIGHT, FromDIP(5));
    buttonRow->Add(fixRegistryButton, 0, wxRIGHT, FromDIP(5));
    buttonRow->AddStretchSpacer(1);
    buttonRow->Add(closeButton, 0, 0, 0);
    mainSizer->Add(buttonRow, 0, wxEXPAND | wxALL, FromDIP(10));

    panel->SetSizer(mainSizer);
    // No smaller than the layout needs: every button stays whole and on screen.
    SetMinClientSize(mainSizer->GetMinSize());
}

void MainWindow::fitToLayoutMinimum() {
    const wxSize minimum = panel->GetSizer()->GetMinSize();
    SetMinClientSize(minimum);
    wxSize client = GetClientSize();
    client.IncTo(minimum);
    if (client != GetClientSize()) SetClientSize(client);
    panel->Layout();
}

// Moved to a monitor of another DPI. The toolkit has rescaled the fonts, the borders and the
// list's smallest size by now, but the buttons' text does not scale exactly with the DPI, so
// the frame's smallest size is taken from the layout again. The toolkit then gives the frame
// the size the system proposes for the new DPI, no smaller than that.
void MainWindow::onDpiChanged(wxDPIChangedEvent& event) {
    fitToLayoutMinimum();
    event.Skip();
}

void MainWindow::runChecks() {
    const wxBusyCursor busy;
    ignoringCommands = true;
    runner->runAll();
    populateList();
    // The window did not answer while the checks ran, so what was clicked or typed then
    // waits in the queue; handled now with the commands ignored, it is dropped instead of
    // starting another run. Before the event loop runs there is no window to click yet.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
    ignoringCommands = false;
}

void MainWindow::populateList() {
    resultsList->DeleteAllItems();
    long position = 0;
    for (const DiagnosticResult& found : runner->results) {
        const DiagnosticResult result = shownRow(found);
        const long row = resultsList->InsertItem(position, categoryWord(result.category));
        resultsList->SetItem(row, 1, toUiText(result.testName, result.textKind));
        resultsList->SetItem(row, 2, statusWord(result.status));
        resultsList->SetItemTextColour(row, rowColour(result.status));
        resultsList->SetItem(row, 3, toUiText(listCellText(result.details), result.textKind));
        ++position;
    }
}

// The commands, bound by identifier (the handlers are in window_commands.cpp). The table
// macros take no semicolons, so the formatter leaves them alone.
// clang-format off
wxBEGIN_EVENT_TABLE(MainWindow, wxFrame)
    EVT_BUTTON(ID_REFRESH, MainWindow::onRefresh)
    EVT_BUTTON(ID_COPY_REPORT, MainWindow::onCopyReport)
    EVT_BUTTON(ID_ENGINE_PROCESSES, MainWindow::onEngineProcesses)
    EVT_BUTTON(ID_FIX_REGISTRY, MainWindow::onFixRegistry)
    EVT_BUTTON(wxID_CLOSE, MainWindow::onClose)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, MainWindow::onItemActivated)
    EVT_DPI_CHANGED(MainWindow::onDpiChanged)
wxEND_EVENT_TABLE()
