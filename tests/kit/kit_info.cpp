// kit-info: the Windows test kit's own program, run by run-tests.cmd from the kit's folder.
//
//   kit-info begin VERSION COMMIT LIMIT
//       checks the folder (one sentence and exit 2 when it will not do), empties results\,
//       makes manual\, and writes results\system.txt
//   kit-info run NAME FILTER LIMIT
//       runs NAME.exe with the gtest filter, at most LIMIT seconds by the wall clock, and
//       exits 0 only when it ended by itself, exited 0, and its XML says it ran tests and
//       none failed
//   kit-info finish PASSED FAILED
//       writes the closing line and results.zip
//
// Every line it shows is kept in results\summary.txt too. Under Wine, `whoami /groups` and
// `net session` do not answer and `chcp` names only the OEM page, so it asks the system.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit_files.h"
#include "kit_precheck.h"
#include "kit_run.h"
#include "kit_system.h"
#include "kit_text.h"
#include "kit_zip.h"

namespace {

// The limit in whole seconds, 1 to a day; 0 when `text` is none.
unsigned long limitOf(const std::string& text) {
    if (text.empty() || text.size() > 5) return 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
    }
    const unsigned long seconds = std::strtoul(text.c_str(), nullptr, 10);
    return seconds >= 1 && seconds <= 86400 ? seconds : 0;
}

bool removeBelow(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool all = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        }
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            all = removeBelow(path) && RemoveDirectoryW(path.c_str()) && all;
        } else {
            all = DeleteFileW(path.c_str()) && all;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return all;
}

bool writeText(const std::wstring& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return writeWholeFile(path, text);
}

std::string valueAfter(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0) return line.substr(start.size());
    }
    return "unknown";
}

int begin(const std::string& version, const std::string& commit, const std::string& limit) {
    const std::string title = "Quenlark " + version + " Windows test kit";
    const unsigned long seconds = limitOf(limit);
    if (seconds == 0) {
        show(title);
        show(
            "The limit must be a whole number of seconds from 1 to 86400, as in: "
            "run-tests.cmd /limit 1200");
        return 2;
    }
    const std::wstring folder = kitFolder();
    if (const std::string fault = folderFault(folder); !fault.empty()) {
        show(title);
        show(fault);
        return 2;
    }
    // A run starts from an empty results\; manual\ holds the checks by hand and stays.
    if (!removeBelow(folder + L"\\results")) {
        show(title);
        show("What an earlier run left in results\\ cannot be removed (error " +
             errorText(GetLastError()) +
             "): close the programs that have those files open, "
             "and run run-tests.cmd again.");
        return 2;
    }
    say(title);
    const std::vector<std::string> lines = systemLines(version, commit, folder);
    if (!writeText(folder + L"\\results\\system.txt", lines)) {
        say("results\\system.txt could not be written (error " + errorText(GetLastError()) + ")");
    }
    say("On " + valueAfter(lines, "Windows: ") + ", " +
        valueAfter(lines, "Processor architecture: ") + ", code page " +
        valueAfter(lines, "ANSI code page: ") + ", " + valueAfter(lines, "System DPI: ") +
        " (all of it in results\\system.txt)");
    say("Each program may run " + std::to_string(seconds) + " s at most");
    say("");
    return 0;
}

int run(const std::string& name, const std::string& filter, const std::string& limit) {
    const unsigned long seconds = limitOf(limit);
    if (seconds == 0) {
        say(name + ": FAILED, no limit of seconds to run it by");
        return 1;
    }
    return runProgram(name, filter, seconds) ? 0 : 1;
}

int finish(const std::string& passed, const std::string& failed) {
    const std::wstring folder = kitFolder();
    const std::string closing = passed + " passed, " + failed + " failed";
    const std::string sendBack = "All of it is in results.zip: send that file back.";
    const std::wstring summary = folder + L"\\results\\summary.txt";
    say("");
    // The summary in the zip ends as the console will.
    const HANDLE file = CreateFileW(summary.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const std::string bytes = sendBack + "\r\n" + closing + "\r\n";
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    const std::string fault = writeZip(folder, {L"results", L"manual"}, folder + L"\\results.zip");
    if (fault.empty()) {
        show(sendBack);
    } else {
        say("results.zip could not be written (" + fault +
            "): send the folders results and manual instead.");
    }
    show(closing);
    return 0;
}

std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; words != nullptr && i < count; ++i) args.push_back(toUtf8(words[i]));
    if (words != nullptr) LocalFree(words);
    return args;
}

}  // namespace

int main() {
    const std::vector<std::string> args = arguments();
    const std::string mode = args.size() > 1 ? args[1] : "";
    if (mode == "begin" && args.size() == 5) return begin(args[2], args[3], args[4]);
    if (mode == "run" && args.size() == 5) return run(args[2], args[3], args[4]);
    if (mode == "finish" && args.size() == 4) return finish(args[2], args[3]);
    show(
        "usage: kit-info begin VERSION COMMIT LIMIT\n       kit-info run NAME FILTER LIMIT\n"
        "       kit-info finish PASSED FAILED");
    return 2;
}
