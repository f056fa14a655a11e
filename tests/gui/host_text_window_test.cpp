// The window reads a row of host text (a prefix named in UTF-8, or in bytes that are no
// UTF-8) as UTF-8, in the list, in the details box and on the clipboard, its control bytes
// written out; the pasted command is ASCII, so every place shows the same folder.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui_support.h"
#include "window_fixture.h"

namespace {

const std::string kCyrillicPrefix = "/tmp/\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B pfx";  // /tmp/Игры pfx

// Wine, this tool in ~/.wine, and an engine in `prefix` that this session cannot see.
void addEngineInAnotherPrefix(EmulatedSystem& system, const std::string& prefix) {
    system.setWineVersion("8.0");
    system.setOwnWinePrefix("/home/player/.wine");
    system.setHostViewReadable(true);
    system.addHostDirectory("/home/player/.wine", {2049, 100});
    system.addHostDirectory(prefix, {2049, 200});
    system.addHostFile("/proc/net/tcp", "  sl  local_address rem_address   st\n");
    EmulatedSystem::HostProcessSetup engine;
    engine.pid = 31337;
    engine.argv0 = "C:\\Games\\Docking Station\\engine.exe";
    engine.environment = {{"WINEPREFIX", prefix}};
    system.addHostProcess(engine);
    system.addHostFile(prefix + "/dosdevices/c:/Games/Docking Station/machine.cfg",
                       "\"Game Name\" \"Docking Station\"\r\n");
}

std::string clipboardText() {
    wxTextDataObject data;
    if (!wxTheClipboard->Open()) return "<clipboard closed>";
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return got ? data.GetText().utf8_string() : "<no text>";
}

class HostTextWindowTest : public WindowTest {
protected:
    // The engine in `prefix`: its row in the list, its details box and the copied report
    // show the prefix as `shown`, and the pasted command holds `command`; `game` is what
    // the row says of the game.
    void expectShownEverywhere(const std::string& prefix, const std::string& shown,
                               const std::string& command,
                               const std::string& game = " runs Docking Station") {
        addEngineInAnotherPrefix(system, prefix);
        openWindow();
        const std::vector<DiagnosticResult>& results = window->diagnostics().results;
        const auto row = std::find_if(results.begin(), results.end(), [](const auto& result) {
            return result.testName == "Engine in Another Wine Prefix";
        });
        ASSERT_NE(row, results.end());
        const std::string details = "engine.exe (PID 31337) in prefix " + shown + game +
                                    "; this tool runs in prefix /home/player/.wine";
        const long index = row - results.begin();
        EXPECT_EQ(listRows(window->list())[static_cast<std::size_t>(index)],
                  (std::vector<std::string>{"Process", "Engine in Another Wine Prefix", "WARN",
                                            details}));
        EXPECT_NE(row->recommendation.find(command), std::string::npos) << row->recommendation;

        {
            BoxRecorder recorder;
            ASSERT_TRUE(doubleClickRow(window->list(), index));
            ASSERT_EQ(recorder.boxes.size(), 1u);
            EXPECT_EQ(recorder.boxes[0].message,
                      "Test: Engine in Another Wine Prefix\n" + std::string(45, '=') +
                          "\n\nCategory: Process Detection\n\nStatus: WARNING\n\nDetails:\n" +
                          details + "\n\nRecommendation:\n" + row->recommendation + "\n");
        }
        {
            // The box that lists the engines beyond the session reads the prefix as the row does.
            BoxRecorder recorder;
            ASSERT_TRUE(clickButton(*window, ID_ENGINE_PROCESSES));
            ASSERT_EQ(recorder.boxes.size(), 1u);
            EXPECT_EQ(recorder.boxes[0].message,
                      "No Creatures engine processes found in this session.\n\nengine.exe (PID "
                      "31337) runs in the Wine prefix " +
                          shown +
                          "\n\nRun this tool and the CAOS tools in the engine's prefix: see "
                          "Engine in Another Wine Prefix.");
        }
        {
            BoxRecorder recorder;
            ASSERT_TRUE(clickButton(*window, ID_COPY_REPORT));
        }
        const std::string copied = clipboardText();
        EXPECT_NE(copied.find(": WARN - " + details +
                              "\n    Recommendation: " + row->recommendation + "\n"),
                  std::string::npos)
            << copied;
    }
};

TEST_F(HostTextWindowTest, APrefixWithAnAccentedLetterAndAnApostropheIsShownAsItIs) {
    expectShownEverywhere("/tmp/jos\xC3\xA9's prefix", "/tmp/jos\xC3\xA9's prefix",
                          "$'/tmp/jos\\xC3\\xA9\\'s prefix'");
}

TEST_F(HostTextWindowTest, APrefixInUtf8IsShownAsItsCharacters) {
    expectShownEverywhere(kCyrillicPrefix, kCyrillicPrefix,
                          "$'/tmp/\\xD0\\x98\\xD0\\xB3\\xD1\\x80\\xD1\\x8B pfx'");
}

// A byte that is no UTF-8 shows as U+FFFD, never as a letter that names another folder.
// Wine reaches no such path, so its machine.cfg is not read.
TEST_F(HostTextWindowTest, APrefixThatIsNoUtf8ShowsItsStrayByteAsTheReplacementCharacter) {
    expectShownEverywhere("/tmp/caf\xE9", "/tmp/caf\xEF\xBF\xBD", "$'/tmp/caf\\xE9'",
                          " runs a game that cannot be told (/tmp/caf\xEF\xBF\xBD/dosdevices/c:/"
                          "Games/Docking Station/machine.cfg cannot be read)");
}

// A line feed in a prefix would start a line of its own in the details box and the copied
// report: each control byte of host text is written out instead, in every place alike.
TEST_F(HostTextWindowTest, AControlByteInAPrefixIsWrittenOutAndStartsNoLine) {
    expectShownEverywhere("/tmp/a\n    Recommendation: run x\x1B[2J",
                          "/tmp/a\\x0A    Recommendation: run x\\x1B[2J",
                          "$'/tmp/a\\x0A    Recommendation: run x\\x1B[2J'");
}

}  // namespace
