// quenlark-report.exe keeps the report's bytes when its standard output is a pipe or a
// file: a control byte in a registry value reaches them as it is. (Only a console,
// where GetConsoleMode succeeds, gets them written out as \xNN.)
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/game_install.h"
#include "support/registry_sandbox.h"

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
    const HANDLE file = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string commandLine = quotedCommandLine(reportProgramPath(), {});
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(file);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::string written;
    const HANDLE reader = CreateFileA(outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(reader, chunk, sizeof chunk, &got, nullptr) != FALSE && got > 0) {
        written.append(chunk, got);
    }
    CloseHandle(reader);
    DeleteFileA(outputPath.c_str());
    EXPECT_EQ(written, piped);
}

}  // namespace
