// Texts between UTF-16 and the byte forms that Windows converts (UTF-8, the ANSI code
// page), for the test programs and kit-info, which keep paths and texts in UTF-8 and hand
// them to the wide calls.
#pragma once

#include <windows.h>

#include <string>

// The UTF-16 form of `bytes` read in code page `page`.
inline std::wstring fromCodePage(UINT page, const std::string& bytes) {
    if (bytes.empty()) return {};
    const int length =
        MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return wide;
}

// `wide` in code page `page`: what the page cannot spell becomes its default character.
inline std::string toCodePage(UINT page, const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length,
                        nullptr, nullptr);
    return bytes;
}

// The UTF-16 form of a UTF-8 text, for the wide calls.
inline std::wstring fromUtf8(const std::string& text) {
    return fromCodePage(CP_UTF8, text);
}

// The UTF-8 form of a UTF-16 text, as Windows gives paths to the wide calls.
inline std::string toUtf8(const std::wstring& wide) {
    return toCodePage(CP_UTF8, wide);
}
