// The rows a game name of each length gives, in code page 1252 (one byte a character) and
// 932 (two bytes a character), stated case by case: a name of up to 255 characters is the
// game, with the mismatch analysis and its fixes; only the values that cannot be written
// and read back are withheld, each on a line of its own; a longer name is no key name.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"

namespace {

constexpr const char* kFolder = "C:\\Program Files\\Docking Station";

enum class Letters { Latin1, Japanese };

// `length` characters: letters and é in 1252, SO (83 5C, its second byte the backslash's)
// in 932.
std::string nameOf(Letters letters, std::size_t length) {
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        if (letters == Letters::Japanese) {
            name += "\x83\x5C";
        } else {
            name += i % 3 == 1 ? '\xE9' : static_cast<char>('a' + i % 26);
        }
    }
    return name;
}

struct NameCase {
    Letters letters;
    std::size_t length;
    // What the table states for the name: whether it is the game; the reason its Default
    // Game is withheld, if it is; the reason its directories are withheld, if they are.
    bool detected;
    std::string defaultGameWithheld;
    std::string directoriesWithheld;
};

const std::string kKeyName255 = "a key name holds at most 255";

std::vector<NameCase> nameCases() {
    const auto keyPath = [](int n) {
        return "its key path has " + std::to_string(n) + " characters; at most 260";
    };
    return {
        {Letters::Latin1, 1, true, "", ""},
        {Letters::Latin1, 30, true, "", ""},
        {Letters::Latin1, 229, true, "", ""},
        {Letters::Latin1, 230, true, "", ""},
        {Letters::Latin1, 231, true, "", keyPath(261)},
        {Letters::Latin1, 240, true, "", keyPath(270)},
        {Letters::Latin1, 255, true, "", keyPath(285)},
        {Letters::Latin1, 256, false, "", ""},
        {Letters::Latin1, 259, false, "", ""},
        {Letters::Latin1, 260, false, "", ""},
        {Letters::Latin1, 300, false, "", ""},
        {Letters::Japanese, 1, true, "", ""},
        {Letters::Japanese, 129, true, "", ""},
        {Letters::Japanese, 130, true,
         "130 characters (260 bytes); the engine reads at most 259 bytes", ""},
        {Letters::Japanese, 230, true,
         "230 characters (460 bytes); the engine reads at most 259 bytes", ""},
        {Letters::Japanese, 231, true,
         "231 characters (462 bytes); the engine reads at most 259 bytes", keyPath(261)},
        {Letters::Japanese, 255, true,
         "255 characters (510 bytes); the engine reads at most 259 bytes", keyPath(285)},
        {Letters::Japanese, 256, false, "", ""},
        {Letters::Japanese, 300, false, "", ""},
    };
}

std::string label(const NameCase& c) {
    return std::to_string(c.length) + " characters in code page " +
           (c.letters == Letters::Latin1 ? "1252" : "932");
}

// The engine of Docking Station's objects, its machine.cfg naming `name` and two folders.
void setUp(EmulatedSystem& system, const NameCase& c, const std::string& name) {
    system.setCodePage(c.letters == Letters::Latin1 ? 1252 : 932);
    EngineSetup engine;
    engine.imagePath = std::string(kFolder) + "\\engine.exe";
    installEngine(system, engine);
    system.addFile(std::string(kFolder) + "\\machine.cfg",
                   "\"Game Name\" \"" + name +
                       "\"\r\n\"Main Directory\" Main\r\n\"Catalogue Directory\" Catalogue\r\n");
}

const DiagnosticResult* rowNamed(const DiagnosticRunner& runner, const std::string& name) {
    for (const DiagnosticResult& row : runner.results) {
        if (row.testName == name) return &row;
    }
    return nullptr;
}

// The name as the row shows it: its first 64 bytes, never half a pair, and "...".
std::string shownLongName(const std::string& name) {
    return name.substr(0, 64) + "...";
}

// A row as the report words it, so that a failure shows which text differs.
std::string text(const DiagnosticResult& row) {
    return row.testName + " : " + statusWord(row.status) + " [" + categoryWord(row.category) +
           "] - " + row.details + "\n    Recommendation: " + row.recommendation;
}

}  // namespace

// Neither company key is set: the names that are a game get the mismatch of both keys and
// the fixes, less the values withheld.
TEST(GameNameRows, EachLengthAndCodePageGivesItsRows) {
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(label(c));
        const std::string name = nameOf(c.letters, c.length);
        EmulatedSystem system;
        setUp(system, c, name);
        DiagnosticRunner runner(system);
        runner.runAll();

        const DiagnosticResult* detection = rowNamed(runner, "Actual Running Game Detection");
        const DiagnosticResult* mismatch = rowNamed(runner, "Registry Mismatch Analysis");
        const DiagnosticResult* available = rowNamed(runner, "Registry Fixes Available");
        ASSERT_NE(detection, nullptr);
        ASSERT_NE(mismatch, nullptr);
        if (!c.detected) {
            EXPECT_EQ(
                text(*detection),
                text(DiagnosticResult{"Actual Running Game Detection",
                                      "Game name in machine.cfg cannot be a registry key name (" +
                                          std::to_string(c.length) + " characters; " + kKeyName255 +
                                          "): " + shownLongName(name),
                                      DiagnosticStatus::Warn, DiagnosticCategory::Platform,
                                      "Correct the 'Game Name' key in machine.cfg"}));
            EXPECT_EQ(
                text(*mismatch),
                text(DiagnosticResult{"Registry Mismatch Analysis",
                                      "Cannot analyze mismatches - actual game name unknown",
                                      DiagnosticStatus::Info, DiagnosticCategory::Registry, ""}));
            EXPECT_EQ(available, nullptr);
            EXPECT_TRUE(runner.registryFixes.empty());
            continue;
        }

        EXPECT_EQ(text(*detection),
                  text(DiagnosticResult{"Actual Running Game Detection", "Detected: " + name,
                                        DiagnosticStatus::Pass, DiagnosticCategory::Platform, ""}));
        std::string withheld;
        std::size_t withheldCount = 0;
        for (const char* company : {"CyberLife Technology", "Gameware Development"}) {
            if (!c.defaultGameWithheld.empty()) {
                withheld += std::string(company) + ": Default Game not proposed (" +
                            c.defaultGameWithheld + ")\n";
                ++withheldCount;
            }
            if (!c.directoriesWithheld.empty()) {
                for (const char* value : {"Main Directory", "Catalogue Directory"}) {
                    withheld += std::string(company) + ": " + value + " not proposed (" +
                                c.directoriesWithheld + ")\n";
                    ++withheldCount;
                }
            }
        }
        EXPECT_EQ(
            text(*mismatch),
            text(DiagnosticResult{"Registry Mismatch Analysis",
                                  "MISMATCH detected for 2 company name(s):\n"
                                  "CyberLife Technology: Key not set (old tools will fail)\n"
                                  "Gameware Development: Key not set (new tools will fail)\n" +
                                      withheld,
                                  DiagnosticStatus::Fail, DiagnosticCategory::Registry,
                                  "Use 'Fix Registry' to update all registry keys to: " + name}));

        // Six entries, in the order of both companies' Default Game, Main Directory and
        // Catalogue Directory, each flagged unless withheld.
        EXPECT_EQ(runner.registryFixes.size(), 6u);
        if (runner.registryFixes.size() != 6u) continue;
        const std::string main = std::string(kFolder) + "\\Main";
        const std::string catalogue = std::string(kFolder) + "\\Catalogue";
        const std::string proposed[] = {name, main, catalogue, name, main, catalogue};
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(runner.registryFixes[i].proposedValue, proposed[i]) << i;
        }
        const std::size_t flagged = 6 - withheldCount;
        if (flagged == 0) {
            EXPECT_EQ(available, nullptr);
        } else {
            EXPECT_NE(available, nullptr);
            if (available == nullptr) continue;
            EXPECT_EQ(
                text(*available),
                text(DiagnosticResult{"Registry Fixes Available",
                                      std::to_string(flagged) + " registry key(s) need updating",
                                      DiagnosticStatus::Warn, DiagnosticCategory::Registry,
                                      "Click 'Fix Registry' button to apply fixes"}));
        }
        EXPECT_TRUE(system.nothingOpen());
    }
}

// Both company keys name the game: a value of up to 259 bytes reads back whole and the
// keys are correct; a longer one does not fit the 260-byte read and counts as not set.
TEST(GameNameRows, DefaultGamesThatNameTheGameAreReadBackUpTo259Bytes) {
    for (const NameCase& c : nameCases()) {
        if (!c.detected) continue;
        SCOPED_TRACE(label(c));
        const std::string name = nameOf(c.letters, c.length);
        EmulatedSystem system;
        setUp(system, c, name);
        for (const char* company : {"CyberLife Technology", "Gameware Development"}) {
            system.setRegistryString(std::string("Software\\") + company + "\\Creatures Engine",
                                     "Default Game", name);
        }
        DiagnosticRunner runner(system);
        runner.runAll();

        const DiagnosticResult* mismatch = rowNamed(runner, "Registry Mismatch Analysis");
        ASSERT_NE(mismatch, nullptr);
        if (c.defaultGameWithheld.empty()) {
            EXPECT_EQ(mismatch->status, DiagnosticStatus::Pass);
            EXPECT_TRUE(mismatch->details.starts_with(
                "Both CyberLife Technology and Gameware Development keys correctly point to: " +
                name))
                << mismatch->details;
        } else {
            EXPECT_EQ(mismatch->status, DiagnosticStatus::Fail);
            EXPECT_TRUE(mismatch->details.starts_with(
                "MISMATCH detected for 2 company name(s):\n"
                "CyberLife Technology: Key not set (old tools will fail)\n"
                "Gameware Development: Key not set (new tools will fail)\n"))
                << mismatch->details;
        }
    }
}
