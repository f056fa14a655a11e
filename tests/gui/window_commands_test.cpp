// The window's commands, driven by real clicks and key presses: the message boxes each
// shows (message, caption, style, parent) and what it changes.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <atomic>
#include <thread>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "app/command_texts.h"
#include "gui_support.h"
#include "gui_test_app.h"
#include "tests/support/model_lc2e.h"
#include "window_fixture.h"

namespace {

// Drives the main window over an emulated system and compares the message boxes its commands show,
// word for word, with the expected ones. A test first shapes the emulated registry, files and
// processes and then calls openWindow, because the run that fills the list reads that setup. click
// and doubleClick keep a BoxRecorder alive while the command runs and hand back what it collected,
// in the order shown. Where a text needs findings that are awkward to set up, the test writes them
// into window->diagnostics() after opening, and the command picks them up from there. Registry
// tree, list rows and clipboard are compared before and after to prove what a command changed or
// left alone.
const std::string kCyberLifeEngine = "Software\\CyberLife Technology\\Creatures Engine";
const std::string kGamewareEngine = "Software\\Gameware Development\\Creatures Engine";
const std::string kCyberLifeGame = "Software\\CyberLife Technology\\Docking Station";
const std::string kGamewareGame = "Software\\Gameware Development\\Docking Station";

// The length is passed in because the window's underlines have fixed lengths that do not follow
// the heading: 21 signs stand under the 22 characters of "Engine Processes Found". The parentheses
// in the body matter, since braces would ask for a list of characters instead of a repeat count.
std::string rule(std::size_t length, char c) {
    return std::string(length, c);
}

// Both failures come back as marker texts, so a failed comparison shows whether the clipboard
// could not be opened or held no text, instead of an empty string. The text is returned as UTF-8
// to match the literals it is compared with.
std::string clipboardText() {
    wxTextDataObject data;
    if (!wxTheClipboard->Open()) return "<clipboard closed>";
    // Kept in a variable so that Close runs whether or not there was text; a clipboard left open
    // would spoil the next Open in the same test.
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return got ? data.GetText().utf8_string() : "<no text>";
}

// Seeds a known text, so that a later comparison can tell "left alone" from "overwritten" and a
// leftover from an earlier test cannot pass for a result. If the clipboard does not open, nothing
// is put on it and nothing is reported here; the test's own comparison has to show it.
void putOnClipboard(const wxString& text) {
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

// Adds to the window fixture the three steps that nearly all tests below share: raise a command,
// collect its boxes, and build the box to compare with. All three use the open window, so
// openWindow has to come first.
class CommandTest : public WindowTest {
protected:
    // Clicks the button and returns the boxes it showed, answered with `answers`.
    std::vector<ShownBox> click(int id, std::deque<int> answers = {}) {
        // Must exist before the click, because the handler shows its boxes while the click is
        // being processed. The answers belong to the boxes that ask something; tests pass none
        // when only an information or error box is due.
        BoxRecorder recorder(std::move(answers));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns the boxes.
        EXPECT_TRUE(clickButton(*window, id)) << "button " << id << " raised no event";
        return recorder.boxes;
    }
    // The row is the zero-based position in the list, which shows the results in their own order,
    // so a position in diagnostics().results can be passed as it is. No answers can be given here;
    // a test that needs them uses doubleClickRow with its own BoxRecorder.
    std::vector<ShownBox> doubleClick(long row) {
        BoxRecorder recorder;
        EXPECT_TRUE(doubleClickRow(window->list(), row)) << "row " << row << " not activated";
        return recorder.boxes;
    }
    // Takes the window as the parent at the moment of the call, so comparing with it also proves
    // that the box belongs to the main window.
    ShownBox box(const std::string& message, const std::string& caption, long style) const {
        return {message, caption, style, window};
    }
    // The engine runs healthy; the old company key names another game and the new one
    // has no Default Game, so two fixes are flagged (the second with no current value).
    void openWindowOverMismatch() {
        installHealthyDockingStation(system);
        setDefaultGames(system, "Creatures 3", "");
        // Opened last, because the run made on opening reads the registry as the two lines above
        // left it.
        openWindow();
    }
};

// The confirmation for the mismatch of openWindowOverMismatch.
const std::string kMismatchConfirmation =
    "The following registry keys will be updated:\n\n"
    "Key: Software\\CyberLife Technology\\Creatures Engine\\Default Game\n"
    "  Current: Creatures 3\n"
    "  New: Docking Station\n"
    "  Reason: CyberLife Technology tools: 'Creatures 3' should be 'Docking Station'\n\n"
    "Key: Software\\Gameware Development\\Creatures Engine\\Default Game\n"
    "  Current: (not set)\n"
    "  New: Docking Station\n"
    "  Reason: Key not set (Gameware Development tools may fail)\n\n"
    "Game detected: Docking Station\n\n"
    "Do you want to apply these fixes?";

}  // namespace

TEST_F(CommandTest, EngineProcessesWithoutAnyProcessSaysSo) {
    openWindow();
    EXPECT_EQ(click(ID_ENGINE_PROCESSES),
              std::vector<ShownBox>{box("No Creatures engine processes found.", "Engine Processes",
                                        kInformationBox)});
}

TEST_F(CommandTest, EngineProcessesListsEachProcessWithItsPathWhenKnown) {
    installHealthyDockingStation(system);
    openWindow();
    EXPECT_EQ(click(ID_ENGINE_PROCESSES),
              std::vector<ShownBox>{box("Engine Processes Found\n" + rule(21, '=') +
                                            "\n\n"
                                            "Process: engine.exe\n"
                                            "  PID: 1000\n"
                                            "  Path: C:\\Games\\Docking Station\\engine.exe\n\n",
                                        "Engine Processes", kInformationBox)});

    // Replaces the findings of the run; the command builds its text from this list at the click.
    // The second process has no path, so its Path line is left out while the blank line after the
    // entry stays. Its PID is the largest 32-bit value, 4294967295, which would come out as -1 if
    // it were printed as signed.
    window->diagnostics().processes = {{"engine.exe", 12, "D:\\DS\\engine.exe"},
                                       {"Creatures3.EXE", 4294967295u, ""}};
    EXPECT_EQ(click(ID_ENGINE_PROCESSES),
              std::vector<ShownBox>{box("Engine Processes Found\n" + rule(21, '=') +
                                            "\n\n"
                                            "Process: engine.exe\n"
                                            "  PID: 12\n"
                                            "  Path: D:\\DS\\engine.exe\n\n"
                                            "Process: Creatures3.EXE\n"
                                            "  PID: 4294967295\n\n",
                                        "Engine Processes", kInformationBox)});
}

TEST_F(CommandTest, FixRegistryWithoutFixesSaysThereAreNone) {
    openWindow();  // no engine, so no game and no fix list
    // An empty list is what leads to this box. A list that has entries but none flagged leads to
    // "All registry keys are already correct!" instead.
    ASSERT_TRUE(window->diagnostics().registryFixes.empty());
    // A copy of the whole registry, so that a write to any key, not just the expected ones, would
    // show up after the click.
    const auto registry = system.registryTree();
    EXPECT_EQ(click(ID_FIX_REGISTRY),
              std::vector<ShownBox>{
                  box("No registry fixes available.\nEither the engine is not running, or all "
                      "registry keys are already correct.",
                      "No Fixes Needed", kInformationBox)});
    EXPECT_EQ(system.registryTree(), registry);
}

// An engine in another prefix under this program's Wine: its row's advice ends with the
// command that opens Quenlark there.
void addEngineInAnotherPrefix(EmulatedSystem& system) {
    system.setWineVersion("8.0");
    system.setOwnWinePrefix("/home/player/.wine");
    system.setHostViewReadable(true);
    // The two prefix folders get different identities, {2049, 100} here and {2049, 200} below, so
    // they stand for two separate folders and not for one under two names.
    system.addHostDirectory("/home/player/.wine", {2049, 100});
    system.addHostDirectory("/home/player/Games/ds", {2049, 200});
    // Only the heading line of the TCP table, so no listening socket appears in it.
    system.addHostFile("/proc/net/tcp", "  sl  local_address rem_address   st\n");
    // The space in the folder name is deliberate: it forces the quotes around the program's path
    // in the expected command, while the prefix path without a space goes in bare.
    system.setOwnProgramHostPath("/home/player/Quenlark 1.0/quenlark.exe");
    EmulatedSystem::HostProcessSetup engine;
    engine.pid = 31337;
    engine.argv0 = "C:\\Games\\Docking Station\\engine.exe";
    // This differs from the program's own prefix set above, which is what puts the engine in
    // another prefix, and it supplies the WINEPREFIX part of the command.
    engine.environment = {{"WINEPREFIX", "/home/player/Games/ds"}};
    system.addHostProcess(engine);
}

// The details box of that row offers to copy the command alone, with Copy Report's boxes;
// closed with OK (Enter or Escape), it copies nothing.
TEST_F(CommandTest, TheDetailsOfARowWithACommandCopyTheCommandAlone) {
    addEngineInAnotherPrefix(system);
    openWindow();
    // A reference, with an iterator taken from it below. Both stay valid only while nothing in
    // this test starts another run that replaces the results.
    const std::vector<DiagnosticResult>& results = window->diagnostics().results;
    const auto row = std::find_if(results.begin(), results.end(), [](const auto& result) {
        return result.testName == "Engine in Another Wine Prefix";
    });
    // Has to be fatal: with no such row, the iterator would be past the end, and the lines below
    // read through it.
    ASSERT_NE(row, results.end());
    const long index = row - results.begin();
    const std::string command =
        "WINEPREFIX=/home/player/Games/ds wine '/home/player/Quenlark 1.0/quenlark.exe'";
    // The advice is prose followed by a colon and the command. This ties the expected command to
    // the tail of that advice, so the clipboard check at the end proves that the prose was cut
    // off.
    ASSERT_TRUE(row->recommendation.ends_with(": " + command)) << row->recommendation;
    // Cancel is the default button here, so Enter gives the same answer as Escape and neither
    // copies. The text comes from resultDetails, because this test is about the buttons and the
    // copying, not the wording.
    const ShownBox details = box(resultDetails(*row, {}).message, "Test Details",
                                 wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_INFORMATION);
    // The labels are swapped against the habit: the box's OK button reads "Copy Command" and its
    // Cancel button reads "OK". Hence wxID_CANCEL below means that the user closed the box, and
    // wxID_OK that the command was asked for.
    const std::pair<std::string, std::string> labels = {"Copy Command", "OK"};

    putOnClipboard("earlier text");
    {
        // Used directly instead of doubleClick, which can neither pass an answer nor return the
        // button labels. The block ends this recorder before the next one is made.
        BoxRecorder recorder({wxID_CANCEL});
        ASSERT_TRUE(doubleClickRow(window->list(), index));
        EXPECT_EQ(recorder.boxes, std::vector<ShownBox>{details});
        EXPECT_EQ(recorder.okCancelLabels,
                  (std::vector<std::pair<std::string, std::string>>{labels}));
    }
    EXPECT_EQ(clipboardText(), "earlier text");
    {
        // The answer of the "Copy Command" button; a second box has to follow it to confirm the
        // copy.
        BoxRecorder recorder({wxID_OK});
        ASSERT_TRUE(doubleClickRow(window->list(), index));
        EXPECT_EQ(recorder.boxes,
                  (std::vector<ShownBox>{
                      details, box("Command copied to clipboard", "Success", kInformationBox)}));
    }
    EXPECT_EQ(clipboardText(), command);

    // Every other row keeps its box as it was: one OK button.
    for (long other = 0; other < static_cast<long>(results.size()); ++other) {
        if (other == index) continue;
        const std::vector<ShownBox> boxes = doubleClick(other);
        // Fatal, because the next line reads the first box.
        ASSERT_EQ(boxes.size(), 1u) << results[static_cast<std::size_t>(other)].testName;
        EXPECT_EQ(boxes[0].style, kInformationBox)
            << results[static_cast<std::size_t>(other)].testName;
    }
}

// With the engine beyond the session, both boxes say where it runs instead.
TEST_F(CommandTest, BeyondTheSessionTheBoxesSayWhereTheEngineRuns) {
    openWindow();
    // Written in after a run that found no engine, so the lists of Windows processes and registry
    // fixes are still empty and both commands have to fall back on this entry. Of its numbers, the
    // PID 4242 appears in the first box; the port 20001 does not.
    window->diagnostics().linuxEngines = {{4242, 20001, LinuxEngineOutcome::Answered}};
    EXPECT_EQ(click(ID_ENGINE_PROCESSES),
              std::vector<ShownBox>{box("No Creatures engine processes found in this session.\n\n"
                                        "lc2e (PID 4242) runs on the Linux host\n\n"
                                        "Windows tools reach lc2e through a bridge: see Linux "
                                        "Engine (lc2e).",
                                        "Engine Processes", kInformationBox)});
    EXPECT_EQ(click(ID_FIX_REGISTRY),
              std::vector<ShownBox>{box("No registry fixes available.\nThe engine is the Linux "
                                        "lc2e, which keeps no registry values (see Linux Engine "
                                        "(lc2e)).",
                                        "No Fixes Needed", kInformationBox)});
}

TEST_F(CommandTest, FixRegistryWithNothingFlaggedSaysAllIsCorrect) {
    installHealthyDockingStation(system);
    setDefaultGames(system, "Docking Station", "Docking Station");
    openWindow();
    // The list also holds entries that are already right, marked as needing no fix. So a list with
    // entries does not by itself mean that there is something to write, and the command has to
    // look at the marks.
    ASSERT_FALSE(window->diagnostics().registryFixes.empty());
    const auto registry = system.registryTree();
    EXPECT_EQ(click(ID_FIX_REGISTRY),
              std::vector<ShownBox>{box("All registry keys are already correct!", "No Fixes Needed",
                                        kInformationBox)});
    EXPECT_EQ(system.registryTree(), registry);
}

// Both Main Directory values are wrong, but the folder machine.cfg names cannot be written
// so that the next run reads it back: nothing is flagged, and the box does not call the
// keys correct.
TEST_F(CommandTest, FixRegistryWithOnlyWithheldValuesSaysNoneCanBeProposed) {
    installHealthyDockingStation(system);
    // Both Default Game values are made right, so that no flagged fix is left; a flagged one would
    // bring up the confirmation instead of the box tested here.
    setDefaultGames(system, "Docking Station", "Docking Station");
    system.addFile("C:\\Games\\Docking Station\\machine.cfg",
                   "\"Game Name\" \"Docking Station\"\r\n"
                   "\"Main Directory\" C:\\Spiele\\????\\Main\r\n"
                   "\"Catalogue Directory\" Catalogue\r\n");
    openWindow();
    ASSERT_EQ(window->diagnostics().withheldFixes, 2u);
    const auto registry = system.registryTree();
    EXPECT_EQ(
        click(ID_FIX_REGISTRY),
        std::vector<ShownBox>{box("No registry fix can be proposed.\nThe Registry Mismatch "
                                  "Analysis row says which values were not proposed, and why.",
                                  "No Fixes Proposed", kInformationBox)});
    EXPECT_EQ(system.registryTree(), registry);
}

TEST_F(CommandTest, FixRegistryAnsweredNoWritesNothingAndKeepsTheList) {
    openWindowOverMismatch();
    const auto registry = system.registryTree();
    // Taken along with the registry, because a run started after the answer No could change the
    // rows even if nothing was written.
    const auto rows = listRows(window->list());
    EXPECT_EQ(
        click(ID_FIX_REGISTRY, {wxID_NO}),
        std::vector<ShownBox>{box(kMismatchConfirmation, "Confirm Registry Fixes", kQuestionBox)});
    EXPECT_EQ(system.registryTree(), registry);
    EXPECT_EQ(listRows(window->list()), rows);
}

TEST_F(CommandTest, FixRegistryConfirmedWritesEveryFlaggedValueAndRunsAgain) {
    openWindowOverMismatch();
    // One answer is enough for two boxes: only the confirmation asks something, and the success
    // box has a single button.
    EXPECT_EQ(click(ID_FIX_REGISTRY, {wxID_YES}),
              (std::vector<ShownBox>{
                  box(kMismatchConfirmation, "Confirm Registry Fixes", kQuestionBox),
                  box("Registry keys updated successfully!\n\nAll Creatures tools should now be "
                      "able to connect to the engine.",
                      "Success", kInformationBox)}));
    for (const std::string& key : {kCyberLifeEngine, kGamewareEngine}) {
        const auto value = system.registryValue(key, "Default Game");
        ASSERT_TRUE(value.has_value()) << key;
        EXPECT_EQ(value->type, win::kRegSz);
        // A registry string is stored with its terminating NUL, so 16 bytes are expected for the
        // 15 characters. The NUL is added as a separate character because a literal with "\0" at
        // its end would be cut there when turned into a string.
        EXPECT_EQ(std::string(value->data.begin(), value->data.end()),
                  std::string("Docking Station") + '\0');
    }
    // The list shows the run made after the writes.
    const auto& results = window->diagnostics().results;
    EXPECT_EQ(listRows(window->list()), rowsFor(results));
    const auto analysis = std::find_if(results.begin(), results.end(), [](const auto& result) {
        return result.testName == "Registry Mismatch Analysis";
    });
    ASSERT_NE(analysis, results.end());
    // The same setup gives FAIL in this row before the fix, so a pass can only come from a run
    // made after both values were written.
    EXPECT_EQ(analysis->status, DiagnosticStatus::Pass);
}

// lc2e on the host and CAOSProxy's inverter answering in this prefix, CPXSHM named under
// CyberLife Technology only: the one fix is Gameware Development's Default Game, asked
// like every fix and written only once confirmed.
TEST_F(CommandTest, FixRegistryForLc2esBridgeProposesTheDefaultGameThatTheOtherKeyLacks) {
    addWineAndLc2e(system);
    system.addHostFile("/proc/net/tcp",
                       "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                       "retrnsmt   uid  timeout inode\n"
                       "   0: 0100007F:4E21 00000000:0000 0A 00000000:00000000 00:00000000 "
                       "00000000  1000        0 555 1 0000000000000000 100 0 0 10 0\n");
    system.addHostFile("/home/player/.creaturesengine/port", "20001\n");
    system.listenOnTcp(20001, {EmulatedSystem::TcpPeer::Behaviour::Answer, "DiagnosticTest", 0});
    system.setRegistryString(kCyberLifeEngine, "Default Game", "CPXSHM");
    EngineSetup inverter;
    inverter.gameName = "CPXSHM";
    inverter.exeName = u"cpxinvrt.exe";
    inverter.imagePath = "Z:\\opt\\caosproxy\\cpxinvrt.exe";
    // Answers any request alike. The length is given because the reply counts its closing NUL: 14
    // characters and the NUL make 15, and without the length the string would end before it.
    inverter.handler = [](const std::string&) {
        return EngineReply{EngineReply::Kind::Answer, std::string("DiagnosticTest\0", 15), 0, {}};
    };
    installEngine(system, inverter);
    openWindow();

    const std::string confirmation =
        "The following registry keys will be updated:\n\n"
        "Key: Software\\Gameware Development\\Creatures Engine\\Default Game\n"
        "  Current: (not set)\n"
        "  New: CPXSHM\n"
        "  Reason: Key not set (Gameware Development tools do not find the bridge CPXSHM)\n\n"
        "Game detected: CPXSHM\n\n"
        "Do you want to apply these fixes?";
    // Answered No first, on the same window that is then asked again, which shows that a refusal
    // leaves the fix available.
    EXPECT_EQ(click(ID_FIX_REGISTRY, {wxID_NO}),
              std::vector<ShownBox>{box(confirmation, "Confirm Registry Fixes", kQuestionBox)});
    EXPECT_FALSE(system.registryValue(kGamewareEngine, "Default Game").has_value());

    // Two boxes, the confirmation and the one that reports the outcome. Only their number is
    // checked, since the confirmation's text was compared just above.
    EXPECT_EQ(click(ID_FIX_REGISTRY, {wxID_YES}).size(), 2u);
    const auto value = system.registryValue(kGamewareEngine, "Default Game");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(std::string(value->data.begin(), value->data.end()), std::string("CPXSHM") + '\0');
}

TEST_F(CommandTest, FixRegistryPartlyFailedListsEachErrorAndKeepsThePreviousRun) {
    installHealthyDockingStation(system);
    setDefaultGames(system, "Creatures 3", "Creatures Village");
    // Set after the healthy installation, so that this wrong path is the one the run finds.
    system.setRegistryString(kCyberLifeGame, "Main Directory", "C:\\Old");
    openWindow();
    // Both Default Game writes fail, one per company; the old company's Main Directory,
    // flagged between them, is still written.
    system.refuseRegistryAccess(kCyberLifeEngine, win::kKeySetValue);
    // The two keys fail at different steps, opening the key for writing and setting the value, so
    // each wording of the error is covered; both carry error 5, access denied. The failures are
    // put in place after openWindow so that they affect the fixing and not the run before it.
    system.failRegistrySet(kGamewareEngine, win::kErrorAccessDenied);
    const auto rows = listRows(window->list());
    // A copy, not a reference: a reference would compare the results with themselves after the
    // click and pass even if a new run had replaced them.
    const auto results = window->diagnostics().results;

    const auto boxes = click(ID_FIX_REGISTRY, {wxID_YES});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Confirm Registry Fixes");
    EXPECT_EQ(boxes[1],
              box("Some registry fixes failed:\n\n"
                  "- Failed to fix Software\\CyberLife Technology\\Creatures Engine\\Default "
                  "Game: Failed to open key (error 5)\n"
                  "- Failed to fix Software\\Gameware Development\\Creatures Engine\\Default "
                  "Game: Failed to set value (error 5)\n"
                  "\nYou may need to run this program as Administrator.",
                  "Fix Errors", kErrorBox));
    const auto written = system.registryValue(kCyberLifeGame, "Main Directory");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(std::string(written->data.begin(), written->data.end()),
              std::string("C:\\Games\\Docking Station\\Main") + '\0');
    // One value has changed in the registry by now, yet no new run is made after a partial
    // failure, so results and rows still describe the state before the fixes.
    EXPECT_EQ(window->diagnostics().results, results);
    EXPECT_EQ(listRows(window->list()), rows);
}

TEST_F(CommandTest, CopyReportPutsExactlyTheReportOnTheClipboard) {
    installHealthyDockingStation(system);
    setDefaultGames(system, "Creatures 3", "Docking Station");
    openWindow();
    putOnClipboard("something else");
    EXPECT_EQ(click(ID_COPY_REPORT),
              std::vector<ShownBox>{
                  box("Diagnostic report copied to clipboard", "Success", kInformationBox)});
    EXPECT_EQ(clipboardText(), window->diagnostics().generateReport());
}

TEST_F(CommandTest, CopyReportCarriesTheRowsAfterANulWithTheNulShown) {
    installHealthyDockingStation(system, [](const std::string&) {
        // A CAOS error as the engine sends it: the NUL that ends the text is counted.
        return EngineReply{EngineReply::Kind::Answer, std::string("Unknown command\0", 16), 1,
                           std::nullopt};
    });
    openWindow();
    // Built before the click, because the expected text is derived from it and not from what the
    // command copied.
    const std::string report = window->diagnostics().generateReport();
    const std::size_t nul = report.find('\0');
    ASSERT_NE(nul, std::string::npos);
    ASSERT_LT(nul + 1, report.size());  // rows follow it
    EXPECT_EQ(click(ID_COPY_REPORT),
              std::vector<ShownBox>{
                  box("Diagnostic report copied to clipboard", "Success", kInformationBox)});
    std::string expected = report;
    // The one NUL byte becomes the visible sign for it, which takes three bytes in UTF-8, so the
    // expected text is two bytes longer than the report. A copy that stopped at the NUL would lose
    // the rows that follow.
    expected.replace(nul, 1, "␀");
    // Proves that the report held a single NUL, so the one replacement above covers it completely.
    ASSERT_EQ(expected.find('\0'), std::string::npos);
    EXPECT_EQ(clipboardText(), expected);
}

#ifdef __WXMSW__
// Another program that holds the clipboard open makes setting the data fail, although the
// toolkit's Open succeeded (it leaves opening to the system's clipboard calls). The error
// box comes instead of "Success", and the clipboard keeps what it had.
TEST_F(CommandTest, CopyReportThatTheClipboardRefusesShowsTheError) {
    openWindow();
    putOnClipboard("earlier text");
    // Atomic because two threads share them: the holder sets this one, and the test's thread sets
    // the other.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        // Opened and closed in the same thread, since Windows ties the open clipboard to the
        // thread that opened it. If opening fails, the flag stays false, the loop is skipped and
        // the thread ends at once.
        held = ::OpenClipboard(nullptr) != 0;
        while (held && !release) ::Sleep(5);
        if (held) ::CloseClipboard();
    });
    // The click must wait until the clipboard is really held, or the copy could succeed first.
    // Pumping keeps the window's events handled in the meantime.
    ASSERT_TRUE(pumpUntil([&] { return held.load(); }, 2s));
    const auto boxes = click(ID_COPY_REPORT);
    // Released and joined before the checks, because clipboardText has to open the clipboard
    // itself.
    release = true;
    holder.join();
    EXPECT_EQ(boxes, std::vector<ShownBox>{box("Failed to copy to clipboard", "Error", kErrorBox)});
    EXPECT_EQ(clipboardText(), "earlier text");
}
#endif

#ifdef __WXGTK__
// On this port the clipboard refuses to open only while it is already open (and says
// so with an assertion); the error box must come and nothing be put on it.
TEST_F(CommandTest, CopyReportWithTheClipboardBusyShowsTheErrorOnly) {
    openWindow();
    putOnClipboard("earlier text");
    ASSERT_TRUE(wxTheClipboard->Open());
    // Allowed only around the click, so that an unexpected assertion elsewhere in the test is
    // still reported.
    wxGetApp().tolerateAssertions(true);
    const auto boxes = click(ID_COPY_REPORT);
    wxGetApp().tolerateAssertions(false);
    // Closed before the comparison; otherwise clipboardText would find it open and return its
    // marker text.
    wxTheClipboard->Close();
    EXPECT_EQ(boxes, std::vector<ShownBox>{box("Failed to open clipboard", "Error", kErrorBox)});
    EXPECT_EQ(clipboardText(), "earlier text");
}
#endif

TEST_F(CommandTest, DetailsOfPlatformDetectionUseTheGeneralForm) {
    openWindow();
    // The platform row comes first in the list, and this run finds no engine, so the row does not
    // depend on one.
    EXPECT_EQ(doubleClick(0),
              std::vector<ShownBox>{box("Test: Platform Detection\n" + rule(45, '=') +
                                            "\n\n"
                                            "Category: Platform\n\n"
                                            "Status: PASS\n\n"
                                            "Details:\nWindows\n",
                                        "Test Details", kInformationBox)});
}

TEST_F(CommandTest, DetailsOfTheMismatchListTheFlaggedFixesWithTheHive) {
    openWindowOverMismatch();
    const auto& results = window->diagnostics().results;
    const auto mismatch = std::find_if(results.begin(), results.end(), [](const auto& result) {
        return result.testName == "Registry Mismatch Analysis";
    });
    ASSERT_NE(mismatch, results.end());
    // Three line breaks follow the details where the form itself adds two: the details of this row
    // already end with one. Unlike the confirmation, which joins key and value name into one path,
    // this box puts them on separate lines and starts the key with its hive.
    EXPECT_EQ(
        doubleClick(mismatch - results.begin()),
        std::vector<ShownBox>{box(
            "Registry Test: Registry Mismatch Analysis\n" + rule(45, '=') +
                "\n\n"
                "Status: FAIL\n\n"
                "Details:\n"
                "MISMATCH detected for 2 company name(s):\n"
                "CyberLife Technology: 'Creatures 3' should be 'Docking Station'\n"
                "Gameware Development: Key not set (new tools will fail)\n\n\n"
                "Recommendation:\n"
                "Use 'Fix Registry' to update all registry keys to: Docking Station\n\n"
                "Registry Keys That Need Updating:\n" +
                rule(35, '-') +
                "\n\n"
                "Key: HKEY_CURRENT_USER\\Software\\CyberLife Technology\\Creatures Engine\n"
                "Value: Default Game\n"
                "Current: Creatures 3\n"
                "Proposed: Docking Station\n"
                "Reason: CyberLife Technology tools: 'Creatures 3' should be 'Docking Station'\n\n"
                "Key: HKEY_CURRENT_USER\\Software\\Gameware Development\\Creatures Engine\n"
                "Value: Default Game\n"
                "Current: (not set)\n"
                "Proposed: Docking Station\n"
                "Reason: Key not set (Gameware Development tools may fail)\n\n"
                "Click 'Fix Registry' button to apply these changes.",
            "Registry Details", kInformationBox)});
}

namespace {

// One row of the table below: the result and the fixes go into the window, and message and caption
// are what its details box must then show. The label only names the case when it fails.
struct DetailsCase {
    std::string label;
    DiagnosticResult result;
    std::vector<RegistryFix> fixes;
    std::string message;
    std::string caption;
};

// Needs fixing, as its last member says; the current and the proposed path differ to match. Its
// texts are repeated in kFlaggedSection, so the two have to be changed together.
const RegistryFix kFlagged{"Software\\Gameware Development\\Docking Station",
                           "Main Directory",
                           "D:\\DS",
                           "C:\\DS",
                           "Gameware Development tools: incorrect path",
                           true};
// The counterpart that must not be listed: its last member is false, and its current value already
// equals the proposed one.
const RegistryFix kCorrect{"Software\\Gameware Development\\Creatures Engine",
                           "Default Game",
                           "Docking Station",
                           "Docking Station",
                           "Gameware Development key is correct",
                           false};

// What the details box appends for kFlagged alone. It closes the message, so no line break follows
// its last sentence.
const std::string kFlaggedSection = "Registry Keys That Need Updating:\n" + rule(35, '-') +
                                    "\n\n"
                                    "Key: HKEY_CURRENT_USER\\Software\\Gameware "
                                    "Development\\Docking Station\n"
                                    "Value: Main Directory\n"
                                    "Current: D:\\DS\n"
                                    "Proposed: C:\\DS\n"
                                    "Reason: Gameware Development tools: incorrect path\n\n"
                                    "Click 'Fix Registry' button to apply these changes.";

// The category picks the form: Registry gives the "Registry Test:" heading without a Category
// line, and the others give the general form. The section of fixes also needs one of the two
// analysis names and at least one flagged fix; the cases leave out one condition at a time. An
// empty recommendation drops its heading, while empty details keep theirs.
std::vector<DetailsCase> detailsCases() {
    using S = DiagnosticStatus;
    using C = DiagnosticCategory;
    // The underline is 45 signs long whatever the test's name, so one string serves all the cases.
    const std::string equals = rule(45, '=');
    return {
        {"general form with a recommendation",
         {"Engine Process Detection", "No engine processes found", S::Warn, C::Process,
          "Start the engine"},
         {},
         "Test: Engine Process Detection\n" + equals +
             "\n\nCategory: Process Detection\n\nStatus: WARNING\n\n"
             "Details:\nNo engine processes found\n\nRecommendation:\nStart the engine\n",
         "Test Details"},
        {"general form, empty details",
         {"Connection Test", "", S::Info, C::Connection, ""},
         {},
         "Test: Connection Test\n" + equals +
             "\n\nCategory: Connection\n\nStatus: INFO\n\nDetails:\n\n",
         "Test Details"},
        {"general form, shared memory",
         {"Shared Memory: Creatures 3", "Memory object not found", S::Fail, C::SharedMemory, ""},
         {},
         "Test: Shared Memory: Creatures 3\n" + equals +
             "\n\nCategory: Shared Memory\n\nStatus: FAIL\n\nDetails:\nMemory object not found\n",
         "Test Details"},
        {"general form, socket",
         {"Socket", "reserved", S::Pass, C::Socket, ""},
         {},
         "Test: Socket\n" + equals + "\n\nCategory: Socket\n\nStatus: PASS\n\nDetails:\nreserved\n",
         "Test Details"},
        {"registry form without a fix section for other names",
         {"Registry: Default Game", "Found: Docking Station", S::Pass, C::Registry, ""},
         {kFlagged},
         "Registry Test: Registry: Default Game\n" + equals +
             "\n\nStatus: PASS\n\nDetails:\nFound: Docking Station\n\n",
         "Registry Details"},
        {"registry form, names are matched case-sensitively",
         {"registry mismatch", "x", S::Fail, C::Registry, "advice"},
         {kFlagged},
         "Registry Test: registry mismatch\n" + equals +
             "\n\nStatus: FAIL\n\nDetails:\nx\n\nRecommendation:\nadvice\n\n",
         "Registry Details"},
        {"registry form, mismatch with nothing flagged",
         {"Registry Mismatch Analysis", "Both keys point to: Docking Station", S::Pass, C::Registry,
          ""},
         {kCorrect},
         "Registry Test: Registry Mismatch Analysis\n" + equals +
             "\n\nStatus: PASS\n\nDetails:\nBoth keys point to: Docking Station\n\n",
         "Registry Details"},
        {"registry form, fixes available lists the flagged fixes only",
         {"Registry Fixes Available", "1 registry key(s) need updating", S::Warn, C::Registry,
          "Click 'Fix Registry' button to apply fixes"},
         {kCorrect, kFlagged},
         "Registry Test: Registry Fixes Available\n" + equals +
             "\n\nStatus: WARNING\n\nDetails:\n1 registry key(s) need updating\n\n"
             "Recommendation:\nClick 'Fix Registry' button to apply fixes\n\n" +
             kFlaggedSection,
         "Registry Details"},
    };
}

}  // namespace

TEST_F(CommandTest, DetailsOfEachKindOfResult) {
    openWindow();
    for (const DetailsCase& c : detailsCases()) {
        SCOPED_TRACE(c.label);
        // Set before the double click, because the details combine the row's result with this
        // list.
        window->diagnostics().registryFixes = c.fixes;
        // The filler row puts the tested result at row 1, so a handler that took the first row
        // regardless of the click would fail.
        showResults({{"Above", "row 0", DiagnosticStatus::Pass, DiagnosticCategory::Platform, ""},
                     c.result});
        EXPECT_EQ(doubleClick(1),
                  std::vector<ShownBox>{box(c.message, c.caption, kInformationBox)});
    }
}

TEST_F(CommandTest, EnterOnTheSelectedRowOpensTheSameDetails) {
    installHealthyDockingStation(system);
    openWindow();
    // Row 1 is the engine process row, as the check of its heading below confirms.
    const auto byMouse = doubleClick(1);
    ASSERT_EQ(byMouse.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(byMouse[0].message.rfind("Test: Engine Process Detection\n", 0), 0u);
    // Made only after doubleClick has returned, when the recorder used inside it is gone.
    BoxRecorder recorder;
    ASSERT_TRUE(pressEnterOnRow(window->list(), 1));
    EXPECT_EQ(recorder.boxes, byMouse);
}

TEST_F(CommandTest, ActivationWithoutAValidRowIsIgnored) {
    openWindow();
    const long count = window->list().GetItemCount();
    // No row at all, the first position past the end, and one further out. With n rows the valid
    // ones run from 0 to n - 1, so n catches a check that is off by one.
    for (const long index : {-1L, count, count + 5}) {
        SCOPED_TRACE(index);
        BoxRecorder recorder;
        // Built by hand, because a real click or key press on a row always carries a valid
        // position.
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, window->list().GetId());
        event.SetEventObject(&window->list());
        event.m_itemIndex = index;
        window->list().GetEventHandler()->ProcessEvent(event);
        // The event is handled at once, but a box put off to a later turn of the event loop would
        // still need this time to appear and be recorded.
        pumpFor(50ms);
        EXPECT_TRUE(recorder.boxes.empty());
    }
}
