/*
 * Asks Windows for two paths and gives them in UTF-8, or empty on failure.
 */
#include "support/own_paths.h"

#include <windows.h>

#include <vector>

#include "support/wide_text.h"

std::string ownImagePath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A cut path returns the full buffer size, so only a smaller length is complete; otherwise
        // the buffer doubles, 260, 520 and so on.
        if (length < path.size()) return toUtf8(std::wstring(path.data(), length));
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

std::string temporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return {};
    return toUtf8(std::wstring(folder, length));
}
