// While the checks run the window cannot answer: it shows the busy cursor, and the clicks
// and key presses made meanwhile are dropped instead of replayed afterwards. The emulated
// engine answers at once, so the tests look from inside the run: its handler notes the
// cursor, and makes the input that a user would make while waiting.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "gui_support.h"
#include "window_fixture.h"

namespace {

// Whether the busy cursor shows now: the toolkit's busy state, and on Windows the cursor
// that the user-interface thread has set.
bool busyCursorShown() {
#ifdef __WXMSW__
    if (::GetCursor() != ::LoadCursor(nullptr, IDC_WAIT)) return false;
#endif
    return wxIsBusy();
}

wxButton& buttonOf(wxWindow& window, int id) {
    auto* button = dynamic_cast<wxButton*>(window.FindWindow(id));
    if (button == nullptr) throw std::runtime_error("no button " + std::to_string(id));
    return *button;
}

class BusyWindowTest : public WindowTest {
protected:
    // A healthy engine whose every request is one run of the checks; `duringRun` is
    // called inside each run.
    void installRecordingEngine(std::function<void()> duringRun = nullptr) {
        installHealthyDockingStation(system, [this, duringRun](const std::string&) {
            busyDuringRuns.push_back(busyCursorShown());
            if (duringRun) duringRun();
            return EngineReply{};
        });
    }

    std::vector<bool> busyDuringRuns;
};

}  // namespace

TEST_F(BusyWindowTest, ChecksRunUnderTheBusyCursorAtStartOnRefreshAndAfterAFix) {
    installRecordingEngine();
    setDefaultGames(system, "Creatures 3", "Docking Station");  // one fix to make
    window = new MainWindow(system);
    EXPECT_EQ(busyDuringRuns, std::vector<bool>{true});
    EXPECT_FALSE(busyCursorShown());
    showAndWait(*window);

    ASSERT_TRUE(clickButton(*window, ID_REFRESH));
    EXPECT_EQ(busyDuringRuns, (std::vector<bool>{true, true}));
    EXPECT_FALSE(busyCursorShown());

    {
        BoxRecorder recorder({wxID_YES});
        ASSERT_TRUE(clickButton(*window, ID_FIX_REGISTRY));
        ASSERT_EQ(recorder.boxes.size(), 2u);
        EXPECT_EQ(recorder.boxes[1].caption, "Success");
    }
    EXPECT_EQ(busyDuringRuns, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(busyCursorShown());
}

TEST_F(BusyWindowTest, ClicksAndKeysMadeDuringARunStartNothingAfterIt) {
    bool userWaiting = false;
    installRecordingEngine([&] {
        if (!userWaiting) return;
        userWaiting = false;
        // Real input while the window is blocked: it queues, as it would for a user.
        wxButton& refresh = buttonOf(*window, ID_REFRESH);
        const wxRect rect = refresh.GetClientRect();
        wxUIActionSimulator input;
        input.MouseMove(refresh.ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
        input.MouseClick();
        input.Char(WXK_SPACE);  // Refresh has the keyboard focus
        input.MouseClick();
    });
    openWindow();
    buttonOf(*window, ID_REFRESH).SetFocus();
    pumpFor(100ms);
    ASSERT_EQ(busyDuringRuns.size(), 1u);

    EventCounter refreshes(wxEVT_BUTTON, ID_REFRESH);
    userWaiting = true;
    ASSERT_TRUE(clickButton(*window, ID_REFRESH));
    // The queued clicks and the key reached the window and were dropped there.
    EXPECT_TRUE(pumpUntil([&] { return refreshes.count >= 4; }, 2s)) << refreshes.count;
    pumpFor(300ms);
    EXPECT_EQ(refreshes.count, 4);
    EXPECT_EQ(busyDuringRuns.size(), 2u);

    // The window answers again once the run is over.
    ASSERT_TRUE(clickButton(*window, ID_REFRESH));
    EXPECT_EQ(busyDuringRuns.size(), 3u);
}
