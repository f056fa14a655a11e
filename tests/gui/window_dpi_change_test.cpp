// The window moved to a monitor of another DPI: its smallest size is the layout's at the new
// DPI, a frame smaller than that grows to it, and a larger one keeps its size. A real change
// needs two monitors of different DPI, so the toolkit's own part of it is done here the way
// wxMSW does it before it sends the change (fonts, smallest sizes and sizer borders rescaled),
// and then the frame gets the toolkit's wxDPIChangedEvent.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gui_support.h"
#include "window_fixture.h"

namespace {

// A size rescaled as the toolkit rescales one: up when it grows, down when it shrinks, and
// an unset one left unset.
int scaled(int coordinate, double factor) {
    if (coordinate == wxDefaultCoord) return coordinate;
    const double exact = coordinate * factor;
    return static_cast<int>(factor > 1 ? std::ceil(exact) : std::floor(exact));
}

wxSize scaled(wxSize size, double factor) {
    return {scaled(size.x, factor), scaled(size.y, factor)};
}

void rescaleSizer(wxSizer* sizer, double factor) {
    if (sizer == nullptr) return;
    for (wxSizerItem* item : sizer->GetChildren()) {
        item->SetBorder(scaled(item->GetBorder(), factor));
        if (item->IsSizer() || item->IsSpacer()) {
            item->SetMinSize(scaled(item->GetMinSize(), factor));
            rescaleSizer(item->GetSizer(), factor);
        }
    }
}

void collectWindows(wxWindow& window, std::vector<wxWindow*>& windows) {
    windows.push_back(&window);
    for (wxWindow* child : window.GetChildren()) {
        if (!child->IsTopLevel()) collectWindows(*child, windows);
    }
}

// The frame's DPI goes from `from` to `to`: every window in it gets its font, its smallest
// size and its sizer's borders rescaled, and then the frame gets the change.
void changeDpi(wxFrame& frame, int from, int to) {
    const double factor = static_cast<double>(to) / from;
    std::vector<wxWindow*> windows;
    collectWindows(frame, windows);
    // The fonts as they were, in case one window's new font reaches its children.
    std::vector<std::pair<wxWindow*, wxFont>> fonts;
    for (wxWindow* window : windows) fonts.emplace_back(window, window->GetFont());
    wxWindow& widest = *frame.FindWindow(ID_ENGINE_PROCESSES);
    const wxSize widestBefore = widest.GetBestSize();
    for (const auto& [window, font] : fonts)
        window->SetFont(font.Scaled(static_cast<float>(factor)));
    // wxGTK measures a control in its new font only once the toolkit below has taken it.
    ASSERT_TRUE(pumpUntil([&] {
        widest.InvalidateBestSize();
        return widest.GetBestSize().x != widestBefore.x;
    }));
    for (wxWindow* window : windows) {
        window->SetMinSize(scaled(window->GetMinSize(), factor));
        rescaleSizer(window->GetSizer(), factor);
        window->InvalidateBestSize();
    }
    wxDPIChangedEvent change(wxSize(from, from), wxSize(to, to));
    change.SetEventObject(&frame);
    frame.HandleWindowEvent(change);
}

wxSizer& layoutOf(MainWindow& window) {
    return *window.list().GetParent()->GetSizer();
}

// A control's rectangle in the frame's client coordinates.
wxRect rectInFrame(wxWindow& frame, int id) {
    wxWindow& control = *frame.FindWindow(id);
    return {frame.ScreenToClient(control.GetScreenPosition()), control.GetSize()};
}

std::string text(wxSize size) {
    return std::to_string(size.x) + "x" + std::to_string(size.y);
}

}  // namespace

TEST_F(WindowTest, CannotBeMadeSmallerThanItsLayoutNeedsAfterTheDpiGrows) {
    openWindow();
    wxSizer& layout = layoutOf(*window);
    const wxSize before = layout.GetMinSize();
    // At its smallest at the first DPI: too small for the layout at the denser one.
    window->SetSize(window->FromDIP(wxSize(200, 150)));
    ASSERT_TRUE(pumpUntil([&] { return window->GetClientSize() == before; }))
        << text(window->GetClientSize());

    const int dpi = window->GetDPI().y;
    changeDpi(*window, dpi, dpi * 3 / 2);
    const wxSize denser = layout.GetMinSize();
    EXPECT_GT(denser.x, before.x);
    EXPECT_GT(denser.y, before.y);
    EXPECT_EQ(text(window->GetMinClientSize()), text(denser));
    EXPECT_TRUE(pumpUntil([&] { return window->GetClientSize() == denser; }))
        << text(window->GetClientSize()) << " instead of " << text(denser);

    // Nor can it be shrunk below that afterwards; Close stays whole at the right edge.
    window->SetSize(window->FromDIP(wxSize(200, 150)));
    pumpFor(100ms);
    EXPECT_EQ(text(window->GetClientSize()), text(denser));
    const wxRect close = rectInFrame(*window, wxID_CLOSE);
    EXPECT_LE(close.GetRight() + 1, window->GetClientSize().x);
    EXPECT_LE(close.GetBottom() + 1, window->GetClientSize().y);
    EXPECT_GE(close.x, rectInFrame(*window, ID_FIX_REGISTRY).GetRight() + 1);
}

TEST_F(WindowTest, CannotBeMadeSmallerThanItsLayoutNeedsAfterTheDpiGoesBack) {
    openWindow();
    wxSizer& layout = layoutOf(*window);
    const wxSize frame = window->GetSize();
    const int dpi = window->GetDPI().y;

    changeDpi(*window, dpi, dpi * 3 / 2);
    const wxSize denser = layout.GetMinSize();
    pumpFor(100ms);
    // Still large enough for the denser layout, so it keeps its size.
    ASSERT_LE(denser.x, window->GetClientSize().x);
    ASSERT_LE(denser.y, window->GetClientSize().y);
    EXPECT_EQ(text(window->GetSize()), text(frame));
    EXPECT_EQ(text(window->GetMinClientSize()), text(denser));

    changeDpi(*window, dpi * 3 / 2, dpi);
    const wxSize sparser = layout.GetMinSize();
    EXPECT_LT(sparser.x, denser.x);
    EXPECT_LT(sparser.y, denser.y);
    EXPECT_EQ(text(window->GetMinClientSize()), text(sparser));
    pumpFor(100ms);
    EXPECT_EQ(text(window->GetSize()), text(frame));
    // Back at the first DPI, it can be made as small as the layout there allows again.
    window->SetSize(window->FromDIP(wxSize(200, 150)));
    EXPECT_TRUE(pumpUntil([&] { return window->GetClientSize() == sparser; }))
        << text(window->GetClientSize()) << " instead of " << text(sparser);
}
