// The main window: built and filled before it is shown, its controls and layout, the
// row colours, Refresh, resizing and closing.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <string>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "gui_support.h"
#include "gui_test_app.h"
#include "window_fixture.h"

namespace {

// Throws instead of returning null, so callers can use the reference unchecked and a missing
// button fails the test with its id.
wxButton& buttonOf(wxWindow& window, int id) {
    auto* button = dynamic_cast<wxButton*>(window.FindWindow(id));
    if (button == nullptr) throw std::runtime_error("no button " + std::to_string(id));
    return *button;
}

// A control's rectangle, borders included, in the frame's client coordinates. Taken from
// its rectangle in its parent: on wxMSW the screen rectangle of a control starts at its
// client area, inside the list's sunken border, which would shift the list by 2 pixels.
wxRect rectInFrame(wxWindow& frame, wxWindow& control) {
    wxRect rect = control.GetRect();
    // GetRect() is relative to the parent, so the parent's client origin, carried through screen
    // coordinates into the frame, is added. A control at (10, 0) in a panel whose origin is (0, 5)
    // in the frame gives (10, 5).
    rect.Offset(frame.ScreenToClient(control.GetParent()->ClientToScreen(wxPoint(0, 0))));
    return rect;
}

}  // namespace

TEST_F(WindowTest, IsFilledBeforeItIsFirstShown) {
    // Built directly instead of through openWindow(), so that the list can be read while the frame
    // is still hidden. The same comparison after showAndWait() proves that showing the frame
    // neither adds nor drops rows.
    window = new MainWindow(system);
    EXPECT_FALSE(window->IsShown());
    wxListCtrl& list = window->list();
    // Stops the test on an empty list, where front() below would have no row to return.
    ASSERT_GT(list.GetItemCount(), 0);
    EXPECT_EQ(listRows(list).front(),
              (std::vector<std::string>{"Platform", "Platform Detection", "PASS", "Windows"}));
    EXPECT_EQ(list.GetItemTextColour(0), wxColour(0, 128, 0));
    EXPECT_EQ(listRows(list), rowsFor(window->diagnostics().results));
    showAndWait(*window);
    EXPECT_EQ(listRows(list), rowsFor(window->diagnostics().results));
}

TEST_F(WindowTest, FrameIsTitledSizedAndCentred) {
    openWindow();
    EXPECT_EQ(window->GetTitle(), "Quenlark v1.0");
    // 900 by 600 at 96 DPI, scaled to the display's DPI.
    EXPECT_EQ(window->GetSize(), window->FromDIP(wxSize(900, 600)));
    // Every bit of the default style has to be set, while further bits are allowed.
    EXPECT_EQ(window->GetWindowStyleFlag() & wxDEFAULT_FRAME_STYLE, wxDEFAULT_FRAME_STYLE);
    const wxRect area = wxDisplay(window).GetClientArea();
    const wxRect frame = window->GetScreenRect();
    // Halving whole pixels can put the centres one apart: a frame 901 wide centred in an area of
    // 1920 starts at 509, and 509 + 450 is 959, not 960.
    EXPECT_NEAR(frame.x + frame.width / 2, area.x + area.width / 2, 1);
    EXPECT_NEAR(frame.y + frame.height / 2, area.y + area.height / 2, 1);
}

TEST_F(WindowTest, ListHasFourColumnsInReportStyleWithSingleSelection) {
    openWindow();
    wxListCtrl& list = window->list();
    EXPECT_TRUE(list.HasFlag(wxLC_REPORT));
    EXPECT_TRUE(list.HasFlag(wxLC_SINGLE_SEL));
    struct Column {
        std::string heading;
        wxListColumnFormat align;
        int width;
    };
    const std::vector<Column> expected = {{"Category", wxLIST_FORMAT_LEFT, 140},
                                          {"Test", wxLIST_FORMAT_LEFT, 250},
                                          {"Status", wxLIST_FORMAT_CENTRE, 80},
                                          {"Details", wxLIST_FORMAT_LEFT, 400}};
    // An assertion, because the loop uses the column number as an index into expected.
    ASSERT_EQ(list.GetColumnCount(), static_cast<int>(expected.size()));
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        SCOPED_TRACE(column);
        wxListItem item;
        // GetColumn() fills in only the fields that the mask names, so the text and the format
        // must be asked for here to be compared below.
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
        ASSERT_TRUE(list.GetColumn(column, item));
        EXPECT_EQ(item.GetText().utf8_string(), expected[column].heading);
        EXPECT_EQ(item.GetAlign(), expected[column].align);
        // The expected widths are for 96 DPI. At 144 DPI the first column, 140, has to be 210
        // pixels wide.
        EXPECT_EQ(list.GetColumnWidth(column), window->FromDIP(expected[column].width));
    }
}

// Checks the layout from the top down: the list touches the top of the client area with a border
// at each side, then comes one row of buttons with a border above and below. In a client area 880
// wide at 96 DPI the list is 860 wide.
TEST_F(WindowTest, ButtonsSitBelowTheListWithCloseAtTheRightEdge) {
    openWindow();
    const int border = window->FromDIP(10);  // 10 and 5 at 96 DPI
    const int gap = window->FromDIP(5);
    const wxSize client = window->GetClientSize();
    const wxRect list = rectInFrame(*window, window->list());
    EXPECT_EQ(list.x, border);
    EXPECT_EQ(list.y, 0);
    EXPECT_EQ(list.width, client.x - 2 * border);

    const std::vector<std::pair<int, std::string>> buttons = {
        {ID_REFRESH, "Refresh"},
        {ID_COPY_REPORT, "Copy Report"},
        {ID_ENGINE_PROCESSES, "Engine Processes"},
        {ID_FIX_REGISTRY, "Fix Registry"},
        {wxID_CLOSE, "Close"}};
    // The lookups below use the names and would pass with any numbering, so the numbers themselves
    // are pinned here.
    EXPECT_EQ(ID_REFRESH, 6001);
    EXPECT_EQ(ID_COPY_REPORT, 6002);
    EXPECT_EQ(ID_ENGINE_PROCESSES, 6003);
    EXPECT_EQ(ID_FIX_REGISTRY, 6004);
    // Where the next button of the left-hand group must start. Each button moves it on by its own
    // width and one gap, so no button width is fixed by the test.
    int left = border;
    for (const auto& [id, label] : buttons) {
        SCOPED_TRACE(label);
        wxButton& button = buttonOf(*window, id);
        EXPECT_EQ(button.GetLabel().utf8_string(), label);
        const wxRect rect = rectInFrame(*window, button);
        // GetBottom() is the last pixel row inside the rectangle, hence the + 1. A list 500 high
        // at y 0 has its bottom at 499, and with a border of 10 the buttons start at 510.
        EXPECT_EQ(rect.y, list.GetBottom() + 1 + border);
        if (id == wxID_CLOSE) {
            EXPECT_EQ(rect.GetRight() + 1, client.x - border);
        } else {
            EXPECT_EQ(rect.x, left);
            // A button at x 10 that is 80 wide has its right edge at 89, so with a gap of 5 the
            // next one starts at 95.
            left = rect.GetRight() + 1 + gap;
        }
    }
    const wxRect close = rectInFrame(*window, buttonOf(*window, wxID_CLOSE));
    EXPECT_EQ(close.GetBottom() + 1, client.y - border);
}

TEST_F(WindowTest, RowsShowTheWordsAndColourOfEachStatus) {
    openWindow();
    struct Row {
        DiagnosticStatus status;
        DiagnosticCategory category;
        std::string status_word, category_word;
        wxColour colour;
    };
    // Pass and Fail each appear under two categories with the same colour, which shows that the
    // colour follows the status and not the category.
    const std::vector<Row> rows = {
        {DiagnosticStatus::Pass, DiagnosticCategory::Platform, "PASS", "Platform", {0, 128, 0}},
        {DiagnosticStatus::Warn, DiagnosticCategory::Process, "WARN", "Process", {255, 140, 0}},
        {DiagnosticStatus::Fail, DiagnosticCategory::Registry, "FAIL", "Registry", {192, 0, 0}},
        {DiagnosticStatus::Info,
         DiagnosticCategory::SharedMemory,
         "INFO",
         "Shared Memory",
         {0, 0, 192}},
        {DiagnosticStatus::Fail, DiagnosticCategory::Socket, "FAIL", "Socket", {192, 0, 0}},
        {DiagnosticStatus::Pass, DiagnosticCategory::Connection, "PASS", "Connection", {0, 128, 0}},
    };
    std::vector<DiagnosticResult> results;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The running number in the name and the details makes rows that changed places fail the
        // comparison.
        results.push_back({"Test " + std::to_string(i), "details " + std::to_string(i),
                           rows[i].status, rows[i].category, "advice"});
    }
    showResults(results);
    wxListCtrl& list = window->list();
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const long row = static_cast<long>(i);
        EXPECT_EQ(listRows(list)[i],
                  (std::vector<std::string>{rows[i].category_word, "Test " + std::to_string(i),
                                            rows[i].status_word, "details " + std::to_string(i)}));
        EXPECT_EQ(list.GetItemTextColour(row), rows[i].colour);
        EXPECT_EQ(list.GetItemTextColour(row).Alpha(), wxALPHA_OPAQUE);
    }
}

// A list cell shows one line, so a line break there would be drawn as a box: each one is a
// blank in the list, and the details box keeps the text's lines.
TEST_F(WindowTest, ADetailsCellShowsEachLineBreakAsABlank) {
    openWindow();
    struct Case {
        std::string details;
        std::string cell;
    };
    // A carriage return with its line feed counts as one break, so "one\r\ntwo" gets one blank,
    // while the two line feeds before "three" give two. The break that ends the first text stays
    // as a trailing blank.
    const Case cases[] = {
        {"MISMATCH detected for 1 company name(s):\nGameware Development: Key not set (new "
         "tools will fail)\n",
         "MISMATCH detected for 1 company name(s): Gameware Development: Key not set (new tools "
         "will fail) "},
        {"one\r\ntwo", "one two"},
        {"one\rtwo\n\nthree", "one two  three"},
        {"no break", "no break"},
    };
    std::vector<DiagnosticResult> results;
    for (const Case& c : cases) {
        results.push_back(
            {"Lines", c.details, DiagnosticStatus::Info, DiagnosticCategory::Socket, ""});
    }
    showResults(results);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(listRows(window->list())[i][3], cases[i].cell) << i;
    }

    // Opens the box of row 0, whose text must still hold the first case with its line feeds. The
    // recorder has to exist before the double-click, as it answers the box.
    BoxRecorder recorder;
    ASSERT_TRUE(doubleClickRow(window->list(), 0));
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_NE(recorder.boxes[0].message.find("Details:\n" + cases[0].details), std::string::npos)
        << recorder.boxes[0].message;
}

TEST_F(WindowTest, RefreshLeavesExactlyTheNewRunsRows) {
    openWindow();
    // Puts in two rows that no run produces, so anything left over after Refresh can be told by
    // its name.
    showResults({{"Stale One", "old", DiagnosticStatus::Fail, DiagnosticCategory::Socket, ""},
                 {"Stale Two", "old", DiagnosticStatus::Warn, DiagnosticCategory::Socket, ""}});
    // The engine starts between the two runs, so the new run differs from the first.
    installHealthyDockingStation(system);
    setDefaultGames(system, "Docking Station", "Docking Station");

    ASSERT_TRUE(clickButton(*window, ID_REFRESH));
    const auto rows = listRows(window->list());
    // Compares the whole list with the window's current results, so a leftover, missing or doubled
    // row fails. The last row's PASS shows that these results come from a run that reached the
    // engine installed above.
    EXPECT_EQ(rows, rowsFor(window->diagnostics().results));
    EXPECT_EQ(rows.front(),
              (std::vector<std::string>{"Platform", "Platform Detection", "PASS", "Windows"}));
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"Connection", "Connection Test", "PASS",
                                                     "Successfully executed test command"}));
    for (const auto& row : rows) EXPECT_EQ(row[1].find("Stale"), std::string::npos);
}

TEST_F(WindowTest, ResizingResizesTheListOnly) {
    openWindow();
    wxButton& close = buttonOf(*window, wxID_CLOSE);
    wxButton& refresh = buttonOf(*window, ID_REFRESH);
    const wxSize listBefore = window->list().GetSize();
    const wxSize closeBefore = close.GetSize();
    const wxSize frameBefore = window->GetSize();
    // Larger by up to 300 by 200 at 96 DPI, as far as the monitor's work area leaves room
    // (a frame is kept on the screen), and smaller by up to 250 by 150, halfway at most to
    // the smallest frame the layout allows.
    const wxSize room = wxDisplay(window).GetClientArea().GetSize() - frameBefore;
    // The frame's own borders and title (frame size less client size) plus the smallest client
    // area. A frame 900 wide with a client width of 880 and a minimum of 500 gives 520.
    const wxSize smallest = frameBefore - window->GetClientSize() + window->GetMinClientSize();
    // A room of 1020 pixels at 96 DPI is cut to 300 and one of 120 is used whole. If the frame
    // already fills the work area, the growth is 0 and that round checks an unchanged size.
    const wxSize grow(std::clamp(room.x, 0, window->FromDIP(300)),
                      std::clamp(room.y, 0, window->FromDIP(200)));
    // With the frame 900 wide and 520 the smallest, half the difference is 190, which is less than
    // 250, so the width shrinks by 190. Staying above the smallest size keeps the frame's minimum
    // from altering the size asked for.
    const wxSize shrink(-std::min(window->FromDIP(250), (frameBefore.x - smallest.x) / 2),
                        -std::min(window->FromDIP(150), (frameBefore.y - smallest.y) / 2));
    ASSERT_LT(shrink.x, 0);
    ASSERT_LT(shrink.y, 0);

    // Both changes start from frameBefore, so the second round goes from the larger frame straight
    // to the smaller one and the sums do not build up.
    for (const wxSize change : {grow, shrink}) {
        SCOPED_TRACE(std::to_string(change.x) + "x" + std::to_string(change.y));
        window->SetSize(frameBefore + change);
        // The new size may take effect only after events have run, so it is waited for, and the
        // extra pumping lets the layout follow before anything is measured.
        ASSERT_TRUE(pumpUntil([&] { return window->GetSize() == frameBefore + change; }));
        pumpFor(100ms);
        // The list takes up the whole change in both directions. The buttons keep their size, and
        // Close moves with the corner while Refresh stays at the left border.
        EXPECT_EQ(window->list().GetSize(), listBefore + change);
        EXPECT_EQ(close.GetSize(), closeBefore);
        const wxSize client = window->GetClientSize();
        EXPECT_EQ(rectInFrame(*window, close).GetRight() + 1, client.x - window->FromDIP(10));
        EXPECT_EQ(rectInFrame(*window, close).GetBottom() + 1, client.y - window->FromDIP(10));
        EXPECT_EQ(rectInFrame(*window, refresh).x, window->FromDIP(10));
    }
}

TEST_F(WindowTest, CannotBeMadeSmallerThanItsLayoutNeeds) {
    openWindow();
    // The sizer belongs to the list's parent, so the minimum is read there and compared with what
    // the frame enforces.
    const wxSize layoutMinimum = window->list().GetParent()->GetSizer()->GetMinSize();
    EXPECT_EQ(window->GetMinClientSize(), layoutMinimum);
    // The buttons alone need more than this; the list needs less.
    EXPECT_GT(layoutMinimum.x, window->FromDIP(400));

    // Asks for less than the layout needs in order to see the frame stop at its minimum. The wait
    // is for the client size, because the minimum is set for the client area without the frame's
    // borders.
    window->SetSize(window->FromDIP(wxSize(200, 150)));
    ASSERT_TRUE(pumpUntil([&] { return window->GetClientSize() == layoutMinimum; }))
        << window->GetClientSize().x << "x" << window->GetClientSize().y;
    pumpFor(100ms);
    const wxSize client = window->GetClientSize();
    const wxRect fix = rectInFrame(*window, buttonOf(*window, ID_FIX_REGISTRY));
    const wxRect close = rectInFrame(*window, buttonOf(*window, wxID_CLOSE));
    // Close is whole, inside the frame, and does not cover Fix Registry.
    EXPECT_EQ(close.GetRight() + 1, client.x - window->FromDIP(10));
    EXPECT_EQ(close.GetBottom() + 1, client.y - window->FromDIP(10));
    // GetRight() is the last column that Fix Registry covers, so Close may start at the very next
    // pixel.
    EXPECT_GE(close.x, fix.GetRight() + 1);
    EXPECT_GT(window->list().GetSize().y, 0);
}

TEST_F(WindowTest, CloseButtonDestroysTheWindowAndEndsTheApplication) {
    openWindow();
    // The count runs on across tests in the one application object, so only its rise during this
    // test means anything.
    const int exitsBefore = wxGetApp().exitRequests();
    ASSERT_TRUE(clickButton(*window, wxID_CLOSE));
    EXPECT_TRUE(pumpUntil([] { return wxTopLevelWindows.empty(); }));
    // The window has deleted itself by now, so the fixture must not keep a pointer to it.
    window = nullptr;
    EXPECT_GT(wxGetApp().exitRequests(), exitsBefore);
}

TEST_F(WindowTest, ClosingTheFrameDestroysTheWindowAndEndsTheApplication) {
    openWindow();
    const int exitsBefore = wxGetApp().exitRequests();
    // What the frame's own close box asks for.
    window->Close();
    EXPECT_TRUE(pumpUntil([] { return wxTopLevelWindows.empty(); }));
    window = nullptr;
    // The request is made when the last top-level window goes. GuiTestApp counts it instead of
    // leaving the event loop, so the remaining tests can still run.
    EXPECT_GT(wxGetApp().exitRequests(), exitsBefore);
}

// The application icon is the frame's, in every size it comes in (on Windows from the
// executable's resources, which the window tests carry too).
TEST_F(WindowTest, ShowsTheApplicationIconInEverySize) {
    openWindow();
    const wxIconBundle icons = window->GetIcons();
    std::vector<int> sizes;
    for (std::size_t i = 0; i < icons.GetIconCount(); ++i) {
        sizes.push_back(icons.GetIconByIndex(i).GetWidth());
        EXPECT_EQ(icons.GetIconByIndex(i).GetHeight(), sizes.back());
    }
    // The order counts as well as the sizes: the bundle has to list its icons from the largest to
    // the smallest.
    EXPECT_EQ(sizes, (std::vector<int>{256, 48, 32, 16}));
#ifdef __WXMSW__
    // WM_GETICON answers with the icon's handle, or 0 if the window has none of that kind, so this
    // asks Windows itself and not the toolkit's copy.
    EXPECT_NE(::SendMessageW(static_cast<HWND>(window->GetHWND()), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(static_cast<HWND>(window->GetHWND()), WM_GETICON, ICON_SMALL, 0), 0);
#endif
}
