// The file read of Win32System under Wine meets what a hostile or broken game folder can
// hold: a machine.cfg that is a link to /dev/zero, a large sparse file, a FIFO, a
// folder. Each reads as a file that cannot be read, at once and without growing.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/game_install.h"
#include "support/running_engine.h"
#include "support/unix_files.h"
#include "support/wide_text.h"
#include "tests/support/printers.h"

namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// A file of `size` bytes that takes no room: the end set past nothing written.
bool makeSparseFile(const std::string& path, LONGLONG size) {
    const HANDLE file = CreateFileW(fromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end{};
    end.QuadPart = size;
    const bool ok =
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN) != FALSE && SetEndOfFile(file) != FALSE;
    CloseHandle(file);
    return ok;
}

TEST(Win32SystemFiles, ReadsOnlyARegularFileOfAtMostOneMebibyte) {
    GameInstall install("Hostile Files", "");
    ASSERT_TRUE(install.ready()) << install.error();
    const std::string dir = install.directory();
    const std::string full(kMebibyte, 'x');
    ASSERT_TRUE(writeWholeFile(dir + "\\full.cfg", full));
    ASSERT_TRUE(writeWholeFile(dir + "\\over.cfg", full + "x"));
    ASSERT_TRUE(makeSparseFile(dir + "\\sparse.cfg", LONGLONG{1} << 30));
    const UnixFileGuard link(dir + "\\machine.cfg");
    ASSERT_TRUE(makeUnixLink("/dev/zero", dir + "\\machine.cfg"));
    const UnixFileGuard fifo(dir + "\\fifo.cfg");
    ASSERT_TRUE(makeUnixFifo(dir + "\\fifo.cfg"));
    ASSERT_TRUE(CreateDirectoryW(fromUtf8(dir + "\\folder.cfg").c_str(), nullptr));

    Win32System system;
    const std::optional<std::string> read = system.readFile(dir + "\\full.cfg");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == full);
    for (const char* name : {"over.cfg", "sparse.cfg", "machine.cfg", "fifo.cfg", "folder.cfg"}) {
        const DWORD started = GetTickCount();
        EXPECT_EQ(system.readFile(dir + "\\" + name), std::nullopt) << name;
        // Refused by what it is, not after reading it.
        EXPECT_LT(GetTickCount() - started, 2000u) << name;
    }
    EXPECT_EQ(system.readFile("Z:\\dev\\zero"), std::nullopt);

    for (const char* name : {"full.cfg", "over.cfg", "sparse.cfg"}) {
        DeleteFileW(fromUtf8(dir + "\\" + name).c_str());
    }
    RemoveDirectoryW(fromUtf8(dir + "\\folder.cfg").c_str());
}

// The run that grew to gigabytes: the engine's machine.cfg is a link to /dev/zero.
TEST(Win32SystemFiles, AMachineCfgLinkedToDevZeroIsAnUnreadableMachineCfg) {
    RunningEngine docking("Docking Station", "", {});
    ASSERT_TRUE(docking.ready()) << docking.error();
    const std::string cfg = docking.install.directory() + "\\machine.cfg";
    const UnixFileGuard link(cfg);
    ASSERT_TRUE(makeUnixLink("/dev/zero", cfg));

    Win32System system;
    DiagnosticRunner runner(system);
    runner.detectRunningGame();

    const std::vector<DiagnosticResult> expected = {
        {"Actual Running Game Detection", "Could not determine specific game name from machine.cfg",
         DiagnosticStatus::Warn, DiagnosticCategory::Platform,
         "Check that machine.cfg exists and contains 'Game Name' key"}};
    EXPECT_EQ(runner.results, expected);
    EXPECT_EQ(runner.detectedGame, "");
}

}  // namespace
