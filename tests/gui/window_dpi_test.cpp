// The window at the display's DPI, read from the screen: every column heading and every
// Category and Test text is painted whole, not cut short with an ellipsis. tests/wxmsw/dpi.sh
// runs this at 96 and at 144 DPI under Wine and names the DPI it set in
// QUENLARK_EXPECTED_DPI; elsewhere the display's own DPI is the one checked.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/listctrl.h>

#include <cstdlib>
#include <string>

#ifdef __WXMSW__
#include <wx/msw/wrapcctl.h>
#endif

#include "gui_support.h"
#include "window_fixture.h"

namespace {

// The painted width of the text in `cell` (screen coordinates): from the first to the last
// column of pixels that differ clearly from the cell's background. The top and bottom fifth
// are left out, where the focus rectangle of the current row runs.
int inkWidth(const wxImage& screen, const wxRect& cell) {
    const int backgroundX = cell.GetRight() - 1;
    const int backgroundY = cell.y + cell.height / 2;
    const int red = screen.GetRed(backgroundX, backgroundY);
    const int green = screen.GetGreen(backgroundX, backgroundY);
    const int blue = screen.GetBlue(backgroundX, backgroundY);
    int first = -1;
    int last = -1;
    for (int x = cell.x; x < cell.GetRight(); ++x) {
        for (int y = cell.y + cell.height / 5; y < cell.GetBottom() - cell.height / 5; ++y) {
            const int difference = std::abs(screen.GetRed(x, y) - red) +
                                   std::abs(screen.GetGreen(x, y) - green) +
                                   std::abs(screen.GetBlue(x, y) - blue);
            if (difference > 200) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

struct PaintedText {
    std::string text;
    wxRect cell;  // screen coordinates, the cell's edges and separators left out
    int width;    // what the text needs in the cell's font
};

// The column headings. The native header of wxMSW is a control of its own; the header of
// the other ports is a window of the toolkit's generic list.
std::vector<PaintedText> headings(wxListCtrl& list) {
    std::vector<PaintedText> texts;
    const int inset = list.FromDIP(3);
#ifdef __WXMSW__
    const auto header = reinterpret_cast<HWND>(
        ::SendMessageW(static_cast<HWND>(list.GetHWND()), LVM_GETHEADER, 0, 0));
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        RECT rect{};
        ::SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&rect));
        POINT topLeft{rect.left, rect.top};
        ::ClientToScreen(header, &topLeft);
        const wxRect cell(topLeft.x + inset, topLeft.y, rect.right - rect.left - 2 * inset,
                          rect.bottom - rect.top);
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, item);
        texts.push_back({item.GetText().utf8_string(), cell, list.GetTextExtent(item.GetText()).x});
    }
#else
    // The generic list has two children: the header on top, the rows beneath it.
    wxWindow* header = nullptr;
    for (wxWindow* child : list.GetChildren()) {
        if (header == nullptr || child->GetPosition().y < header->GetPosition().y) header = child;
    }
    if (header == nullptr || list.GetChildren().size() != 2) return texts;
    int left = 0;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        const int width = list.GetColumnWidth(column);
        const wxPoint topLeft = header->ClientToScreen(wxPoint(left, 0));
        const wxRect cell(topLeft.x + inset, topLeft.y, width - 2 * inset,
                          header->GetClientSize().y);
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, item);
        texts.push_back(
            {item.GetText().utf8_string(), cell, header->GetTextExtent(item.GetText()).x});
        left += width;
    }
#endif
    return texts;
}

// The Category and Test texts of every row.
std::vector<PaintedText> categoryAndTestCells(wxListCtrl& list) {
    std::vector<PaintedText> texts;
    const int inset = list.FromDIP(1);
    for (long row = 0; row < list.GetItemCount(); ++row) {
        for (const int column : {0, 1}) {
            wxRect rect;
            if (!list.GetSubItemRect(row, column, rect)) continue;
            const wxPoint topLeft = list.ClientToScreen(rect.GetPosition());
            const wxRect cell(topLeft.x + inset, topLeft.y, rect.width - 2 * inset, rect.height);
            const wxString text = list.GetItemText(row, column);
            texts.push_back({text.utf8_string(), cell, list.GetTextExtent(text).x});
        }
    }
    return texts;
}

}  // namespace

TEST_F(WindowTest, EveryHeadingAndEveryCategoryAndTestTextIsPaintedWhole) {
    installHealthyDockingStation(system);
    setDefaultGames(system, "Creatures 3", "Docking Station");
    openWindow();
    if (const char* expected = std::getenv("QUENLARK_EXPECTED_DPI")) {
        const int dpi = std::atoi(expected);
        EXPECT_EQ(window->GetDPI(), wxSize(dpi, dpi));
        EXPECT_EQ(window->GetSize(), wxSize(900 * dpi / 96, 600 * dpi / 96));
    }
    // Nothing drawn over a row: no selection, and the keyboard away from the list.
    dynamic_cast<wxButton*>(window->FindWindow(ID_REFRESH))->SetFocus();
    window->Refresh();
    window->Update();
    pumpFor(300ms);
    wxListCtrl& list = window->list();
    const wxRect area = list.GetScreenRect();
    const wxImage screen = captureFromScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()));

    std::vector<PaintedText> texts = headings(list);
    ASSERT_EQ(texts.size(), 4u);
    const std::vector<PaintedText> cells = categoryAndTestCells(list);
    ASSERT_EQ(cells.size(), 2 * static_cast<std::size_t>(list.GetItemCount()));
    texts.insert(texts.end(), cells.begin(), cells.end());
    // A text cut short ends in an ellipsis well before its own end: its ink is narrower
    // than the text by more than a glyph's side bearings.
    const int bearings = window->FromDIP(4);
    for (const PaintedText& painted : texts) {
        SCOPED_TRACE(painted.text);
        ASSERT_TRUE(area.Contains(painted.cell.GetTopLeft()));
        ASSERT_TRUE(area.Contains(painted.cell.GetBottomRight()));
        EXPECT_LE(painted.width, painted.cell.width);
        const int ink = inkWidth(screen, painted.cell);
        EXPECT_GE(ink, painted.width - bearings);
        EXPECT_LE(ink, painted.width + 1);
    }
}
