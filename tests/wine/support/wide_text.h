// Paths of the tests under Wine written in UTF-8, so that they can name folders outside
// the ANSI code page, and the forms Windows gives them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The UTF-16 form of a UTF-8 text, for the wide calls.
inline std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// The UTF-8 form of a UTF-16 text, as Windows gives paths to the wide calls.
inline std::string toUtf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

// The text in the ANSI code page, as the narrow calls give it: what the code page cannot
// spell becomes '?'.
inline std::string codePageForm(const std::string& utf8) {
    const std::wstring wide = fromUtf8(utf8);
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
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
