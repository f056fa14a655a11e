/*
 * Makes and removes links and FIFOs by running host tools and then watching the file system for
 * the outcome. Each of the three file operations translates the Windows path to its host form,
 * starts the tool on that form and polls the Windows path until it appears or disappears. A tool
 * that fails or never starts therefore shows up only as a wait that runs out.
 */
#include "support/unix_files.h"

#include <windows.h>

#include "support/child_process.h"
#include "support/wide_text.h"

namespace {

// Opened without any access, which neither reads nor waits for a FIFO's writer.
// (GetFileAttributesW fails on a link to a device under Wine, with status 87.)
bool exists(const std::string& windowsPath) {
    const HANDLE file = CreateFileW(fromUtf8(windowsPath).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any failure to open counts as absent, so false does not say why.
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Waits up to 10 s for the host program to have made or removed `windowsPath`.
bool waitUntil(const std::string& windowsPath, bool present) {
    // Up to 1000 polls, 10 ms apart; the time spent in the opens comes on top.
    for (int waited = 0; waited < 10000; waited += 10) {
        if (exists(windowsPath) == present) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

void startHostProgram(const std::string& program, std::initializer_list<std::string> args) {
    std::string commandLine = program;
    // The quotes keep an argument with spaces whole. Quotes inside an argument are not escaped, so
    // it must hold none.
    for (const std::string& arg : args) commandLine += " \"" + arg + "\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (createChildProcess("", commandLine, nullptr, FALSE, 0, startup, process) == FALSE) return;
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
}

std::optional<std::string> unixPathOf(const std::string& windowsPath) {
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // Only Wine's kernel32 exports this function. Elsewhere the callers return false before they
    // start anything.
    if (convert == nullptr) return std::nullopt;
    // The length -1 makes the count include the ending zero, so an empty path gives 1, not 0.
    const int length = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide.data(), length);
    char* unixPath = convert(wide.c_str());
    if (unixPath == nullptr) return std::nullopt;
    std::string path(unixPath);
    // Wine allocates the returned text on the process heap and leaves it to the caller to free,
    // hence the copy first.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return path;
}

bool makeUnixLink(const std::string& target, const std::string& windowsPath) {
    const std::optional<std::string> link = unixPathOf(windowsPath);
    if (!link) return false;
    startHostProgram("/bin/ln", {"-sf", target, *link});
    return waitUntil(windowsPath, true);
}

bool makeUnixFifo(const std::string& windowsPath) {
    const std::optional<std::string> fifo = unixPathOf(windowsPath);
    if (!fifo) return false;
    startHostProgram("/usr/bin/mkfifo", {*fifo});
    return waitUntil(windowsPath, true);
}

bool removeUnixFile(const std::string& windowsPath) {
    const std::optional<std::string> file = unixPathOf(windowsPath);
    if (!file) return false;
    // With -f a missing file is no error and the first poll already succeeds, so removing twice is
    // harmless.
    startHostProgram("/bin/rm", {"-f", *file});
    return waitUntil(windowsPath, false);
}
