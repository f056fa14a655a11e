// Entry point of the window tests. Listing the tests needs no display, so it is answered
// before the toolkit starts; everything else runs inside the toolkit's event loop.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "gui_test_app.h"

namespace {

// Registered first, so asked last: a modal dialog that no test expected fails the test
// and is dismissed, instead of waiting for a user that a headless run does not have.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        std::string what = dialog->GetTitle().utf8_string();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            what += ": " + box->GetMessage().utf8_string();
        }
        ADD_FAILURE() << "Unexpected modal dialog " << what;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

bool GuiTestApp::OnInit() {
    // No base start-up: the test runner's options are not the toolkit's.
    delete wxLog::SetActiveTarget(new wxLogStderr);
#if wxUSE_LIBPNG  // the static wxMSW of the Windows build has no PNG support
    wxImage::AddHandler(new wxPNGHandler);
#endif
    unexpectedDialogs_ = std::make_unique<UnexpectedDialogHook>();
    unexpectedDialogs_->Register();
    return true;
}

int GuiTestApp::OnRun() {
    CallAfter([this] {
        testsRunning_ = true;
        result_ = RUN_ALL_TESTS();
        testsRunning_ = false;
        ExitMainLoop();
    });
    wxApp::OnRun();
    return result_;
}

int GuiTestApp::OnExit() {
    unexpectedDialogs_.reset();
    return wxApp::OnExit();
}

void GuiTestApp::ExitMainLoop() {
    if (testsRunning_) {
        ++exitRequests_;
        return;
    }
    wxApp::ExitMainLoop();
}

void GuiTestApp::OnAssertFailure(const wxChar* file, int line, const wxChar* func,
                                 const wxChar* cond, const wxChar* msg) {
    if (tolerateAssertions_) {
        ++toleratedAssertions_;
        return;
    }
    ADD_FAILURE_AT(wxString(file).utf8_string().c_str(), line)
        << "toolkit assertion in " << wxString(func).utf8_string() << ": "
        << wxString(cond).utf8_string() << " " << wxString(msg).utf8_string();
}

int main(int argc, char** argv) {
#ifdef _WIN32
    // In text mode every line would end in a carriage return, and the test list that
    // ctest reads would carry it into every test name.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    return wxEntry(argc, argv);
}
