// Turns the runner's narrow text (system code page) into the toolkit's string type with
// the toolkit's default narrow conversion, at the one place where it is shown.
#pragma once

#include <wx/string.h>

#include <string>

inline wxString toUiText(const std::string& text) {
    return wxString(text.data(), wxConvLibc, text.size());
}
