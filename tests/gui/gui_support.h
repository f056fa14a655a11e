// Driving the real window in tests: pumping the event loop, real clicks and key presses
// through the toolkit's input simulator, recording the message boxes it shows, and
// reading back what was painted on the screen.
#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/modalhook.h>

#include <chrono>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class wxFrame;
class wxListCtrl;
class wxWindow;

using namespace std::chrono_literals;

// Handles events until `done` holds (true) or `timeout` has passed (false).
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);
// Handles events for `duration`.
void pumpFor(std::chrono::milliseconds duration);

// Shows the frame and waits until it is on the screen and laid out.
void showAndWait(wxFrame& frame);
// Destroys the frame and waits until the toolkit has deleted it.
void destroyAndWait(wxFrame* frame);

// Real input: each returns once the window has handled the event the input raises
// (false when it never came).
bool clickButton(wxWindow& parent, int id);
bool doubleClickRow(wxListCtrl& list, long row);
bool pressEnterOnRow(wxListCtrl& list, long row);

// The pixels of `rect` (screen coordinates) as they are painted now.
wxImage captureFromScreen(const wxRect& rect);

// One message box as the window asked for it.
struct ShownBox {
    std::string message;
    std::string caption;
    long style = 0;  // the buttons and the icon
    const wxWindow* parent = nullptr;

    bool operator==(const ShownBox&) const = default;
};
void PrintTo(const ShownBox& box, std::ostream* out);

// While alive, every modal message box is recorded instead of shown and answered with
// the next of `answers` (wxID_YES, wxID_NO, ...); without one, wxID_CANCEL for a box with
// a Cancel button, else wxID_OK for a box with an OK button and wxID_NO for a question,
// so nothing is confirmed by default.
class BoxRecorder : public wxModalDialogHook {
public:
    explicit BoxRecorder(std::deque<int> answers = {});
    ~BoxRecorder() override;

    std::vector<ShownBox> boxes;
    // Each box's labels of its OK and Cancel buttons, as the window set them.
    std::vector<std::pair<std::string, std::string>> okCancelLabels;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::deque<int> answers_;
};

// Counts the events of one type (and id, unless wxID_ANY) as the toolkit dispatches them.
class EventCounter : public wxEventFilter {
public:
    EventCounter(wxEventType type, int id);
    ~EventCounter() override;
    int FilterEvent(wxEvent& event) override;

    int count = 0;

private:
    wxEventType type_;
    int id_;
};

// The box styles of the window.
inline constexpr long kInformationBox = wxOK | wxICON_INFORMATION;
inline constexpr long kErrorBox = wxOK | wxICON_ERROR;
inline constexpr long kQuestionBox = wxYES_NO | wxICON_QUESTION;
