#include "app/clipboard_text.h"

#include "app/ui_text.h"

wxString clipboardText(const std::string& report) {
    const wxUniChar symbolForNull(0x2400);
    wxString text;
    std::size_t start = 0;
    for (std::size_t nul = report.find('\0'); nul != std::string::npos;
         nul = report.find('\0', start)) {
        text += toUiText(report.substr(start, nul - start));
        text += symbolForNull;
        start = nul + 1;
    }
    text += toUiText(report.substr(start));
    return text;
}
