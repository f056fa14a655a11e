// The application object: the toolkit creates one at start-up and runs its event loop
// until the main window is gone.
#pragma once

#include <wx/app.h>

class DiagnosticApp : public wxApp {
public:
    bool OnInit() override;
};
