// Game names as the real registry of the Wine prefix takes them: a game's key path holds at
// most 260 characters, and the ANSI code page decides which bytes are characters. The suite
// runs these tests once more in a Japanese locale, under code page 932.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/win32_system.h"
#include "support/registry_sandbox.h"
#include "support/running_engine.h"
#include "tests/support/printers.h"
#include "tests/support/result_named.h"

namespace {

const std::string kCyberLifeKey = "Software\\CyberLife Technology\\";

std::string machineCfgNaming(const std::string& game) {
    return "\"Game Name\" \"" + game +
           "\"\r\n\"Main Directory\" .\r\n\"Catalogue Directory\" Catalogue\r\n";
}

// The code page this process runs under; a run meant for another one fails.
UINT codePage() {
    if (const char* wanted = std::getenv("QUENLARK_CODE_PAGE")) {
        EXPECT_EQ(std::to_string(GetACP()), wanted) << "the locale did not give that code page";
    }
    return GetACP();
}

std::int32_t openStatus(const std::string& keyPath) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    return status;
}

// The game is found, its fixes are written, and the next run reads every one back.
void expectFixedAndReadBack(const std::string& game) {
    Win32System system;
    DiagnosticRunner runner(system);
    runner.runAll();
    ASSERT_EQ(runner.detectedGame, game);
    ASSERT_NE(resultNamed(runner, "Registry Fixes Available"), nullptr);
    std::vector<std::string> errors;
    EXPECT_TRUE(runner.applyRegistryFixes(errors));
    EXPECT_EQ(errors, std::vector<std::string>{});
    runner.runAll();
    for (const RegistryFix& fix : runner.registryFixes) {
        EXPECT_FALSE(fix.needsUpdate) << fix.keyPath << "\\" << fix.valueName;
    }
    EXPECT_EQ(resultNamed(runner, "Registry Fixes Available"), nullptr);
}

// 230 characters is the longest name whose key path fits: 30 go to the company's key. A
// longer name, up to the 255 characters of a key name, is the game all the same: its
// Default Game is written and read back under the short engine key, and only the values
// under its own key, whose path could be neither created nor opened, are withheld. One
// more than 255 is no key name at all.
TEST(GameNamesUnderWine, TheLongestNameThatFitsIsFixedAndOneMoreIsRefused) {
    codePage();
    RegistrySandbox sandbox;
    {
        const std::string game(230, 'D');
        RunningEngine engine("GameNames", machineCfgNaming(game), {});
        ASSERT_TRUE(engine.ready()) << engine.error();
        expectFixedAndReadBack(game);
        EXPECT_EQ(openStatus(kCyberLifeKey + game), ERROR_SUCCESS);
    }
    {
        const std::string game(231, 'D');
        RunningEngine engine("GameNames", machineCfgNaming(game), {});
        ASSERT_TRUE(engine.ready()) << engine.error();
        expectFixedAndReadBack(game);
        Win32System system;
        DiagnosticRunner runner(system);
        runner.runAll();
        const DiagnosticResult* mismatch = resultNamed(runner, "Registry Mismatch Analysis");
        ASSERT_NE(mismatch, nullptr);
        EXPECT_EQ(
            mismatch->details,
            "Both CyberLife Technology and Gameware Development keys correctly point to: " + game +
                "\n"
                "CyberLife Technology: Main Directory not proposed (its key path has 261 "
                "characters; at most 260)\n"
                "CyberLife Technology: Catalogue Directory not proposed (its key path has "
                "261 characters; at most 260)\n"
                "Gameware Development: Main Directory not proposed (its key path has 261 "
                "characters; at most 260)\n"
                "Gameware Development: Catalogue Directory not proposed (its key path has "
                "261 characters; at most 260)\n");
        // Why: the path of 261 characters is refused to create and to open alike.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (kCyberLifeKey + game).c_str(), 0, nullptr, 0,
                                  KEY_READ, nullptr, &key, nullptr),
                  ERROR_MORE_DATA);
        EXPECT_EQ(openStatus(kCyberLifeKey + game), ERROR_MORE_DATA);
    }
    {
        const std::string game(256, 'D');
        RunningEngine engine("GameNames", machineCfgNaming(game), {});
        ASSERT_TRUE(engine.ready()) << engine.error();
        Win32System system;
        DiagnosticRunner runner(system);
        runner.runAll();
        const DiagnosticResult* detection = resultNamed(runner, "Actual Running Game Detection");
        ASSERT_NE(detection, nullptr);
        EXPECT_EQ(detection->details,
                  "Game name in machine.cfg cannot be a registry key name (256 characters; a key "
                  "name holds at most 255): " +
                      std::string(64, 'D') + "...");
        EXPECT_EQ(runner.detectedGame, "");
    }
}

// The bytes 83 5C: in 932 the one character SO (U+30BD), one key name; in a code page of
// one byte a character (1252, 1250, 1251 and the others) the byte 5C is a backslash, which
// would add a level. Other pages of two bytes (936 and the like) read the pair by tables
// of their own that nothing here holds.
TEST(GameNamesUnderWine, TheCodePageDecidesWhetherTheBytesOfSoAreOneKeyName) {
    const std::string so = "\x83\x5c";
    const UINT page = codePage();
    CPINFO info{};
    const bool singleByte = GetCPInfo(page, &info) != FALSE && info.MaxCharSize == 1;
    if (page != 932 && !singleByte) {
        GTEST_SKIP() << "no expectation for the bytes 83 5C in code page " << page
                     << ", which reads two bytes as one character by its own table";
    }
    RegistrySandbox sandbox;
    RunningEngine engine("GameNames", machineCfgNaming(so), {});
    ASSERT_TRUE(engine.ready()) << engine.error();
    if (page == 932) {
        expectFixedAndReadBack(so);
        EXPECT_EQ(openStatus(kCyberLifeKey + so), ERROR_SUCCESS);
        EXPECT_EQ(openStatus(kCyberLifeKey + "\x83"), ERROR_FILE_NOT_FOUND);
    } else {
        Win32System system;
        DiagnosticRunner runner(system);
        runner.runAll();
        const DiagnosticResult* detection = resultNamed(runner, "Actual Running Game Detection");
        ASSERT_NE(detection, nullptr);
        EXPECT_EQ(
            detection->details,
            "Game name in machine.cfg cannot be a registry key name (holds a backslash): " + so);
        EXPECT_EQ(runner.registryFixes, std::vector<RegistryFix>{});
    }
}

}  // namespace
