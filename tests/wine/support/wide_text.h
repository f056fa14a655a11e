// Paths of the tests under Wine written in UTF-8, so that they can name folders outside
// the ANSI code page, and the forms Windows gives them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/windows_text.h"

// The text in the ANSI code page, as the narrow calls give it: what the code page cannot
// spell becomes '?'.
inline std::string codePageForm(const std::string& utf8) {
    return toCodePage(CP_ACP, fromUtf8(utf8));
}

// True when the ANSI code page spells the whole text, with no best-fit letter standing in.
inline bool codePageSpells(const std::string& utf8) {
    const std::wstring wide = fromUtf8(utf8);
    if (wide.empty() || GetACP() == CP_UTF8) return true;
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &usedDefault);
    return length > 0 && usedDefault == FALSE;
}

// A folder name in letters that the ANSI code page cannot spell, found by asking it:
// Cyrillic lies outside 1252, 1250, 932 and 936 but not 1251; Devanagari outside all of
// them and the other ANSI pages; Greek as a last resort.
inline std::string folderNameOutsideTheCodePage() {
    const std::vector<std::string> candidates = {"Игры", "खेल", "Παιχνίδια"};
    for (const std::string& name : candidates) {
        if (!codePageSpells(name)) return name;
    }
    return candidates.back();
}
