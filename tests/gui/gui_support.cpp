/*
 * Drives a real wxWidgets window from a test and tells the test what came of it. Clicks and key
 * presses go through wxUIActionSimulator, after which the input helpers pump events until an
 * EventCounter, a filter over the toolkit's whole event dispatch, has seen the expected event.
 * Waiting rests on pumpUntil, because nothing is delivered unless the test lets events run.
 * BoxRecorder hooks modal dialogs, so a message box raised during such a wait is noted and
 * answered at once instead of blocking it.
 */
#include "gui_support.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

// Other style bits, such as wxCENTRE, are masked off, so that a recorded style compares equal to
// constants like kErrorBox.
constexpr long kBoxStyleBits = wxOK | wxCANCEL | wxYES_NO | wxICON_MASK | wxCANCEL_DEFAULT;

wxPoint centreOnScreen(const wxWindow& window, const wxRect& rect) {
    return window.ClientToScreen(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
}

// Moves the pointer there first and lets the toolkit see it arrive, as a user's hand would.
void moveTo(wxUIActionSimulator& input, const wxPoint& point) {
    input.MouseMove(point);
    pumpFor(50ms);
}

// When the simulator last pressed a mouse button.
std::chrono::steady_clock::time_point lastPress;

void press(wxUIActionSimulator& input, bool twice) {
    if (twice) {
        // A double-click soon after another press would count as a third click.
        const auto quiet =
            std::chrono::milliseconds(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 100);
        // With a double-click time of 500 ms, quiet is 600 ms: a press 50 ms ago makes this wait
        // for another 550 ms.
        const auto since = std::chrono::steady_clock::now() - lastPress;
        if (since < quiet)
            pumpFor(std::chrono::duration_cast<std::chrono::milliseconds>(quiet - since));
        input.MouseDblClick();
    } else {
        input.MouseClick();
    }
    // Noted after single clicks too, since those are what a following double-click has to keep
    // clear of.
    lastPress = std::chrono::steady_clock::now();
}

}  // namespace

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        // Asked after the events are handled and before the clock is read, so even a timeout of
        // zero handles one round and can still succeed.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        wxMilliSleep(5);
    }
}

void pumpFor(std::chrono::milliseconds duration) {
    pumpUntil([] { return false; }, duration);
}

void showAndWait(wxFrame& frame) {
    frame.Show(true);
    frame.Raise();
    pumpUntil([&] { return frame.IsShownOnScreen(); });
    // The first size and position from the display arrive just after the window is mapped.
    pumpFor(200ms);
}

void destroyAndWait(wxFrame* frame) {
    frame->Destroy();
    // Destroy() on a frame only queues the deletion for idle time, so events must run until the
    // toolkit's list of top-level windows is empty. Any other top-level window still open holds up
    // this wait as well.
    pumpUntil([] { return wxTopLevelWindows.empty(); });
}

bool clickButton(wxWindow& parent, int id) {
    auto* button = dynamic_cast<wxButton*>(parent.FindWindow(id));
    if (button == nullptr) return false;
    // Starts counting before the press, so an event dispatched early is not missed.
    EventCounter clicks(wxEVT_BUTTON, id);
    wxUIActionSimulator input;
    moveTo(input, centreOnScreen(*button, button->GetClientRect()));
    press(input, false);
    return pumpUntil([&] { return clicks.count > 0; });
}

bool doubleClickRow(wxListCtrl& list, long row) {
    wxRect rect;
    if (!list.GetItemRect(row, rect)) return false;
    EventCounter activations(wxEVT_LIST_ITEM_ACTIVATED, wxID_ANY);
    wxUIActionSimulator input;
    moveTo(input, list.ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    // A plain click first leaves the list's click tracking in a known state: without it,
    // every second double-click in a row on the same row went unnoticed here.
    press(input, false);
    pumpFor(50ms);
    press(input, true);
    return pumpUntil([&] { return activations.count > 0; });
}

bool pressEnterOnRow(wxListCtrl& list, long row) {
    wxRect rect;
    if (!list.GetItemRect(row, rect)) return false;
    wxUIActionSimulator input;
    // The pointer over the list keeps the keyboard there even without a window manager.
    moveTo(input, list.ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    list.SetFocus();
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    pumpFor(50ms);
    // Made only after the selection has settled, so that just activations from the Enter key
    // onwards count.
    EventCounter activations(wxEVT_LIST_ITEM_ACTIVATED, wxID_ANY);
    input.Char(WXK_RETURN);
    return pumpUntil([&] { return activations.count > 0; });
}

void PrintTo(const ShownBox& box, std::ostream* out) {
    *out << "{message \"" << box.message << "\", caption \"" << box.caption << "\", style 0x"
         << std::hex << box.style << std::dec << ", parent " << box.parent << "}";
}

BoxRecorder::BoxRecorder(std::deque<int> answers) : answers_(std::move(answers)) {
    Register();
}

BoxRecorder::~BoxRecorder() {
    Unregister();
}

int BoxRecorder::Enter(wxDialog* dialog) {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    // wxID_NONE leaves the dialog to the hooks registered earlier, and to being shown if none of
    // them answers.
    if (box == nullptr) return wxID_NONE;
    const long style = box->GetMessageDialogStyle() & kBoxStyleBits;
    boxes.push_back({box->GetMessage().utf8_string(), box->GetCaption().utf8_string(), style,
                     box->GetParent()});
    // Added in step with boxes, so one index finds a box and its labels.
    okCancelLabels.push_back(
        {box->GetOKLabel().utf8_string(), box->GetCancelLabel().utf8_string()});
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    if ((style & wxCANCEL) != 0) return wxID_CANCEL;
    return (style & wxOK) != 0 ? wxID_OK : wxID_NO;
}

EventCounter::EventCounter(wxEventType type, int id) : type_(type), id_(id) {
    wxEvtHandler::AddFilter(this);
}

EventCounter::~EventCounter() {
    wxEvtHandler::RemoveFilter(this);
}

int EventCounter::FilterEvent(wxEvent& event) {
    if (event.GetEventType() == type_ && (id_ == wxID_ANY || event.GetId() == id_)) ++count;
    // Event_Skip lets normal handling go on, so counting does not change what the window does.
    return Event_Skip;
}

wxImage captureFromScreen(const wxRect& rect) {
    wxBitmap bitmap(rect.width, rect.height, 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    // The bitmap has to be released from the memory DC before it is converted.
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}
