// Paths of the tests under Wine written in UTF-8, so that they can name folders outside
// the ANSI code page, and the forms Windows gives them.
#pragma once

#include <windows.h>

#include <string>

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
