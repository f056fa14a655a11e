// quenlark-report.exe keeps the report's bytes when its standard output is a pipe or a
// file: a control byte in a registry value reaches them as it is. On a console (Wine
// gives a program started on a terminal one) they are written out as \xNN.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/game_install.h"
#include "support/registry_sandbox.h"
#include "support/unix_files.h"
#include "support/wide_text.h"
#include "tests/support/console_drawing.h"

namespace {

const std::string kHostileValue = "Docking Station\x1b[31m\x07";

TEST(ReportProgramBytes, APipeAndAFileGetTheControlBytesAsTheyAre) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(setStringValue("Software\\Gameware Development\\Creatures Engine", "Default Game",
                               kHostileValue));
    const std::string line =
        "Registry: Default Game                   : PASS - Found: " + kHostileValue + "\n";

    std::string piped;
    DWORD exitCode = 1;
    ASSERT_TRUE(runProgram(reportProgramPath(), {}, piped, exitCode, 30000));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_NE(piped.find(line), std::string::npos) << piped;

    // The same program with its standard output on a file.
    GameInstall folder("Report Bytes", "");
    ASSERT_TRUE(folder.ready()) << folder.error();
    const std::string outputPath = folder.directory() + "\\report.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file = CreateFileW(fromUtf8(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = createChildProcess("", quotedCommandLine(reportProgramPath(), {}), nullptr,
                                            TRUE, 0, startup, process);
    CloseHandle(file);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::string written;
    const HANDLE reader = CreateFileW(fromUtf8(outputPath).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(reader, chunk, sizeof chunk, &got, nullptr) != FALSE && got > 0) {
        written.append(chunk, got);
    }
    CloseHandle(reader);
    DeleteFileW(fromUtf8(outputPath).c_str());
    EXPECT_EQ(written, piped);
}

std::string readWhole(const std::string& path) {
    std::string text;
    const HANDLE file =
        CreateFileW(fromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE && got > 0) {
        text.append(chunk, got);
    }
    CloseHandle(file);
    return text;
}

// The program started on a pseudo-terminal by the host's script(1), as a player starts
// it from a terminal under Wine, its terminal output caught in a file.
TEST(ReportProgramBytes, AConsoleGetsThemWrittenOut) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(setStringValue("Software\\Gameware Development\\Creatures Engine", "Default Game",
                               kHostileValue));
    GameInstall folder("Report Console", "");
    ASSERT_TRUE(folder.ready()) << folder.error();
    const std::string capture = folder.directory() + "\\terminal.txt";
    const std::optional<std::string> captureOnHost = unixPathOf(capture);
    const std::optional<std::string> programOnHost = unixPathOf(reportProgramPath());
    ASSERT_TRUE(captureOnHost && programOnHost);

    startHostProgram(
        "/usr/bin/script",
        {"-qec", "stty cols 250; /usr/bin/wine '" + *programOnHost + "'", *captureOnHost});
    std::string shown;
    for (int waited = 0; waited < 30000; waited += 50) {
        shown = withoutConsoleDrawing(readWhole(capture));
        if (shown.find("| Info: ") != std::string::npos && shown.back() == '\n') break;
        Sleep(50);
    }
    DeleteFileW(fromUtf8(capture).c_str());

    EXPECT_NE(shown.find("Registry: Default Game                   : PASS - Found: Docking "
                         "Station\\x1B[31m\\x07\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("\x1b[31m"), std::string::npos) << shown;
}

}  // namespace
