// Window start-up: from process start to the window shown with its list filled, for the
// tool's window over a healthy session and for a bare frame holding the same controls
// with the same rows. One program plays both (so both load the same binary):
//   window_startup quenlark | host | bare  shows that window, paints it once, exits
//   window_startup --measure [rounds]      starts itself for each in turn, prints medians
// On Linux (wxGTK) "quenlark" runs the tool's window over EmulatedSystem with a healthy
// engine and "host" over the real host system (HostSystem: this machine's processes and
// files, no engine of its own); on Windows (wxMSW under Wine) "quenlark" runs over the
// real system, against an engine emulator that the caller has started.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/healthy_session.h"

#if defined(_WIN32)
#include <windows.h>

#include "support/healthy_docking_station.h"
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

// The rows a healthy run shows, as plain texts: what the bare frame puts in its list.
struct Row {
    const char* category;
    const char* test;
    const char* status;
    const char* details;
    wxColour colour;
};

const Row kRows[] = {
    {"Platform", "Platform Detection", "PASS", "Windows", wxColour(0, 128, 0)},
    {"Process", "Engine Process Detection", "PASS", "Found 1 process(es): engine.exe (PID 1000)",
     wxColour(0, 128, 0)},
    {"Platform", "Actual Running Game Detection", "PASS", "Detected: Docking Station",
     wxColour(0, 128, 0)},
    {"Registry", "Registry: Default Game", "PASS", "Found: Docking Station", wxColour(0, 128, 0)},
    {"Registry", "Registry: Docking Station", "PASS", "Registry key exists | Main Directory: x",
     wxColour(0, 128, 0)},
    {"Registry", "Registry: Creatures 3", "INFO", "Registry key not found", wxColour(0, 0, 192)},
    {"Registry", "Registry: Creatures Village", "INFO", "Registry key not found",
     wxColour(0, 0, 192)},
    {"Registry", "Registry Mismatch Analysis", "PASS", "Both keys correctly point to: x",
     wxColour(0, 128, 0)},
    {"Shared Memory", "Shared Memory: Docking Station", "PASS", "Valid | PID 1000 | engine.exe",
     wxColour(0, 128, 0)},
    {"Shared Memory", "Shared Memory: Creatures 3", "FAIL", "Memory object not found",
     wxColour(192, 0, 0)},
    {"Shared Memory", "Shared Memory: Creatures Village", "FAIL", "Memory object not found",
     wxColour(192, 0, 0)},
    {"Connection", "Connection Test", "PASS", "Successfully executed test command",
     wxColour(0, 128, 0)},
};

// The same panel, list, columns, buttons and sizers as the tool's window, and no runner.
class BareFrame : public wxFrame {
public:
    BareFrame()
        : wxFrame(nullptr, wxID_ANY, "Bare Frame", wxDefaultPosition, wxSize(900, 600),
                  wxDEFAULT_FRAME_STYLE) {
        auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxNO_BORDER);
        auto* mainSizer = new wxBoxSizer(wxVERTICAL);
        auto* list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxLC_REPORT | wxLC_SINGLE_SEL);
        list->AppendColumn("Category", wxLIST_FORMAT_LEFT, 140);
        list->AppendColumn("Test", wxLIST_FORMAT_LEFT, 250);
        list->AppendColumn("Status", wxLIST_FORMAT_CENTRE, 80);
        list->AppendColumn("Details", wxLIST_FORMAT_LEFT, 400);
        mainSizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
        auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
        for (const char* label : {"Refresh", "Copy Report", "Engine Processes", "Fix Registry"}) {
            buttonRow->Add(new wxButton(panel, wxID_ANY, label), 0, wxRIGHT, 5);
        }
        buttonRow->AddStretchSpacer(1);
        buttonRow->Add(new wxButton(panel, wxID_CLOSE, "Close"), 0, 0, 0);
        mainSizer->Add(buttonRow, 0, wxEXPAND | wxALL, 10);
        panel->SetSizer(mainSizer);

        list->DeleteAllItems();
        long position = 0;
        for (const Row& row : kRows) {
            const long item = list->InsertItem(position++, row.category);
            list->SetItem(item, 1, row.test);
            list->SetItem(item, 2, row.status);
            list->SetItemTextColour(item, row.colour);
            list->SetItem(item, 3, row.details);
        }
        Centre(wxBOTH);
    }
};

class StartupApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        const wxString which = argv[1];
        wxFrame* frame = nullptr;
        if (which == "quenlark") {
#if defined(_WIN32)
            auto* window = new MainWindow();
#else
            installHealthySession(system_);
            auto* window = new MainWindow(system_);
#endif
            // Only a healthy run counts: its exchange passed and every result has its row.
            const auto& results = window->diagnostics().results;
            if (results.empty() || results.back().status != DiagnosticStatus::Pass ||
                window->list().GetItemCount() != static_cast<int>(results.size())) {
                std::fprintf(stderr, "window_startup: the run is not healthy\n");
                window->Destroy();
                return false;
            }
            frame = window;
#if !defined(_WIN32)
        } else if (which == "host") {
            // Whatever this machine holds: every result must still have its row.
            auto* window = new MainWindow();
            if (window->list().GetItemCount() !=
                static_cast<int>(window->diagnostics().results.size())) {
                std::fprintf(stderr, "window_startup: the host run left rows out\n");
                window->Destroy();
                return false;
            }
            frame = window;
#endif
        } else if (which == "bare") {
            frame = new BareFrame();
        } else {
            return false;
        }
        frame->Show(true);
        // Once the loop runs: paint the shown window now, then close it, which ends the
        // loop and the program.
        CallAfter([frame] {
            frame->Update();
            frame->Destroy();
        });
        return true;
    }

private:
    EmulatedSystem system_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Starts this program with `which` and waits for its end; seconds, or a negative value
// when it failed.
double runOnce(const char* self, const char* which) {
    const auto start = std::chrono::steady_clock::now();
#if defined(_WIN32)
    std::string commandLine = std::string("\"") + self + "\" " + which;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1.0;
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) return -1.0;
#else
    char* args[] = {const_cast<char*>(self), const_cast<char*>(which), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0) return -1.0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1.0;
    }
#endif
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int measure(const char* self, int rounds) {
#if defined(_WIN32)
    // A healthy Docking Station for the tool's window to find: the emulator and the keys.
    HealthyDockingStation docking;
    if (!docking.ready()) {
        std::fprintf(stderr, "window_startup: no healthy Docking Station: %s\n",
                     docking.error().c_str());
        return 1;
    }
#endif
    struct Side {
        const char* mode;
        const char* label;
        std::vector<double> seconds{};
    };
    std::vector<Side> sides {
        {"quenlark", "the tool's window shown, list filled (ms)"},
#if !defined(_WIN32)
            {"host", "the same over the real host system (ms)"},
#endif
        {
            "bare", "a bare frame with the same controls (ms)"
        }
    };
    for (int round = 0; round < rounds; ++round) {
        // Rotating which goes first, so that none always runs on a warmer cache.
        for (std::size_t turn = 0; turn < sides.size(); ++turn) {
            Side& side = sides[(turn + static_cast<std::size_t>(round)) % sides.size()];
            const double seconds = runOnce(self, side.mode);
            if (seconds < 0) {
                std::fprintf(stderr, "window_startup: the %s window did not start and end\n",
                             side.mode);
                return 1;
            }
            side.seconds.push_back(seconds);
        }
    }
    const double bare = median(sides.back().seconds);
    for (const Side& side : sides) {
        std::printf("  %-58s %9.2f ms\n", side.label, median(side.seconds) * 1e3);
    }
    for (std::size_t i = 0; i + 1 < sides.size(); ++i) {
        const double ratio = median(sides[i].seconds) / bare;
        const std::string what = std::string("window start-up over bare frame") +
                                 (std::string(sides[i].mode) == "host" ? ", host system" : "");
        std::printf("  %-58s %7.2fx  (goal <= 1.20x: %s)\n", what.c_str(), ratio,
                    ratio > 0 && ratio <= 1.2 ? "met" : "MISSED");
    }
    return 0;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(StartupApp);

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--measure") {
        return measure(argv[0], argc >= 3 ? std::max(3, std::atoi(argv[2])) : 15);
    }
#if defined(_WIN32)
    // As WinMain would: the toolkit registers its window classes with this instance.
    return wxEntry(GetModuleHandleA(nullptr));
#else
    return wxEntry(argc, argv);
#endif
}
