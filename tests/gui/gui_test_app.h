// The application object of the window tests: it runs every test from the first idle
// of a real event loop, logs to stderr (the toolkit's default log target would open
// message boxes), and turns toolkit assertions into test failures.
#pragma once

#include <wx/app.h>
#include <wx/modalhook.h>

#include <memory>

class GuiTestApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // While the tests run, a request to end the event loop (the toolkit makes one when
    // the last top-level window is gone) is counted instead of obeyed.
    void ExitMainLoop() override;
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;

    int exitRequests() const { return exitRequests_; }
    // Toolkit assertions expected by a test are counted instead of failing it.
    void tolerateAssertions(bool tolerate) { tolerateAssertions_ = tolerate; }
    int toleratedAssertions() const { return toleratedAssertions_; }

private:
    std::unique_ptr<wxModalDialogHook> unexpectedDialogs_;
    bool testsRunning_ = false;
    int result_ = 1;
    int exitRequests_ = 0;
    bool tolerateAssertions_ = false;
    int toleratedAssertions_ = 0;
};

wxDECLARE_APP(GuiTestApp);
