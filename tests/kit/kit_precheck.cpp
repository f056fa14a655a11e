/*
 * Decides whether a folder can hold a test run, and answers with the sentence to show when it
 * cannot. folderFault asks in a fixed order: the path's form, its letters, its length, then real
 * writes; the first fault found is the answer. The first three steps change nothing on disk, while
 * the last makes the results and manual folders and leaves them there. The length check reads the
 * names of the files in the folder, so the programs must already be in it.
 */
#include "kit_precheck.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "kit_text.h"

namespace {

// Windows' limit for a path without the \\?\ form, less its terminating null.
constexpr std::size_t pathLimit = MAX_PATH - 1;

// The conversion only measures, and usedDefault reports a letter that the page had to replace.
// Without WC_NO_BEST_FIT_CHARS a lookalike letter would pass as a match, though the path spelt
// with it is another one. UTF-8 must return early, because WideCharToMultiByte refuses a
// usedDefault pointer for that page.
bool spelledInAnsiPage(const std::wstring& text) {
    if (text.empty()) return true;
    const UINT page = GetACP();
    if (page == CP_UTF8) return true;
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                            nullptr, 0, nullptr, &usedDefault);
    return length > 0 && usedDefault == FALSE;
}

std::vector<std::wstring> filesOf(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Can a file be made in `folder`? 0, or the error.
DWORD writeError(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\quenlark-kit-write-check.tmp";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    // Closing the handle deletes the probe, so a success leaves no file behind.
    CloseHandle(file);
    return 0;
}

DWORD makeFolder(const std::wstring& folder) {
    if (CreateDirectoryW(folder.c_str(), nullptr)) return 0;
    // Kept at once, since GetFileAttributesW may overwrite it. A plain file of that name also
    // gives ERROR_ALREADY_EXISTS, so the attributes must show a folder before it counts as made.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    return error;
}

}  // namespace

std::size_t longestRelativePath(const std::wstring& folder) {
    // What the kit writes besides one XML and one log a program, and what the checks by
    // hand and the window tests write.
    std::size_t longest = 0;
    for (const wchar_t* fixed :
         {L"results.zip", L"results\\summary.txt", L"results\\system.txt", L"results\\window.bmp",
          L"manual\\as-administrator.txt", L"manual\\both-as-administrator.txt",
          L"quenlark-kit-write-check.tmp"}) {
        longest = std::max(longest, std::wstring(fixed).size());
    }
    for (const std::wstring& name : filesOf(folder)) {
        longest = std::max(longest, name.size());
        const std::size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos && _wcsicmp(name.c_str() + dot, L".exe") == 0) {
            // abc.exe has its dot at 3, so 8 + 3 + 4 = 15 is the length of results\abc.xml, and of
            // its .log.
            longest = std::max(longest, std::wstring(L"results\\").size() + dot + 4);
        }
    }
    return longest;
}

std::string folderFault(const std::wstring& folder) {
    if (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\') {
        return "This folder is a network or device path, which the test programs cannot run "
               "from: copy the kit into a folder on this computer's own drive, such as "
               "C:\\quenlark-tests, and run it there.";
    }
    if (!spelledInAnsiPage(folder)) {
        return "This folder's path has letters that this Windows's code page " +
               std::to_string(GetACP()) +
               " cannot spell, and the test programs write their results through that page: "
               "move the kit into a folder whose path it can spell, such as C:\\quenlark-tests.";
    }
    // The 1 is the backslash between them. With a longest name of 32, a folder of 226 characters
    // gives 259 and passes; one of 227 gives 260 and is refused.
    const std::size_t length = folder.size() + 1 + longestRelativePath(folder);
    if (length > pathLimit) {
        return "This folder's path is " + std::to_string(folder.size()) +
               " characters long, and with the longest file the kit writes in it a path would "
               "be " +
               std::to_string(length) + ", over Windows's limit of " + std::to_string(pathLimit) +
               ": move the kit into a shorter folder, such as C:\\quenlark-tests.";
    }
    // The results folder must exist before it can be probed, and the first error skips the steps
    // after it.
    DWORD error = makeFolder(folder + L"\\results");
    if (error == 0) error = makeFolder(folder + L"\\manual");
    if (error == 0) error = writeError(folder + L"\\results");
    if (error == 0) error = writeError(folder);
    if (error != 0) {
        return "This folder cannot be written (Windows error " + errorText(error) +
               "): unpack the kit into a folder of your own, such as one in Downloads, and run "
               "it there.";
    }
    return {};
}
