#include "app/diagnostic_app.h"

#include "app/main_window.h"
#include "platform/crash_report.h"

bool DiagnosticApp::OnInit() {
    reportCrashesOnStandardError();
    // The toolkit's own start-up, with its standard command-line options.
    if (!wxApp::OnInit()) return false;
    // A top-level window: the toolkit owns it and destroys it when it closes.
    auto* window = new MainWindow();
    window->Show(true);
    return true;
}
