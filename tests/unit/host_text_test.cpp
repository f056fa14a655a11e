// Text read from the host beyond the session (prefixes, HOME folders) is UTF-8 or bytes in
// no encoding, while the rest of a run is in the code page: each row carries its kind, and
// the JSON document, the console and the report's pieces read each row by it. The pasted
// command is ASCII, so it names the same folder wherever it is shown.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/check_verdict.h"
#include "cli/console_text.h"
#include "cli/report_json.h"
#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/report_pieces.h"
#include "platform/emulated/emulated_system.h"
#include "platform/utf_text.h"

namespace {

constexpr const char* kOwnPrefix = "/home/player/.wine";
const std::string kCyrillicPrefix = "/tmp/\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B pfx";  // /tmp/Игры pfx
const std::string kLatin1Prefix = "/tmp/caf\xE9";  // not UTF-8: a name made in Latin-1

// Wine, this tool in kOwnPrefix, an engine in `prefix`, and a Default Game value in the
// code page (Windows-1252 in the model) that holds an é.
void setUp(EmulatedSystem& system, const std::string& prefix) {
    system.setWineVersion("8.0");
    system.setOwnWinePrefix(kOwnPrefix);
    system.setHostViewReadable(true);
    system.addHostDirectory(kOwnPrefix, {2049, 100});
    system.addHostDirectory(prefix, {2049, 200});
    system.addHostFile("/proc/net/tcp", "  sl  local_address rem_address   st\n");
    EmulatedSystem::HostProcessSetup engine;
    engine.pid = 31337;
    engine.argv0 = "C:\\Games\\Docking Station\\engine.exe";
    engine.environment = {{"WINEPREFIX", prefix}, {"HOME", "/home/player"}};
    system.addHostProcess(engine);
    system.addHostFile(prefix + "/dosdevices/c:/Games/Docking Station/machine.cfg",
                       "\"Game Name\" \"Docking Station\"\r\n");
    system.setRegistryString("Software\\Gameware Development\\Creatures Engine", "Default Game",
                             "Caf\xE9");
}

// What the row says of the game in `prefix` (shown as `shown`): Wine reaches no path that
// is not UTF-8, so there the machine.cfg is not read.
std::string gameIn(const std::string& prefix, const std::string& shown) {
    if (isWellFormedUtf8(prefix)) return " runs Docking Station";
    return " runs a game that cannot be told (" + shown +
           "/dosdevices/c:/Games/Docking Station/machine.cfg cannot be read)";
}

const DiagnosticResult* rowNamed(const DiagnosticRunner& runner, const std::string& name) {
    for (const DiagnosticResult& result : runner.results) {
        if (result.testName == name) return &result;
    }
    return nullptr;
}

TEST(HostText, TheRowsBeyondTheSessionAreHostTextAndEveryOtherRowIsInTheCodePage) {
    for (const std::string& prefix : {kCyrillicPrefix, kLatin1Prefix}) {
        EmulatedSystem system;
        setUp(system, prefix);
        // And lc2e, whose HOME cannot be read: a row of that search too.
        EmulatedSystem::HostProcessSetup lc2e;
        lc2e.pid = 4242;
        lc2e.argv0 = "/opt/creatures/lc2e";
        system.addHostProcess(lc2e);
        DiagnosticRunner runner(system);
        runner.runAll();
        const DiagnosticResult* row = rowNamed(runner, "Engine in Another Wine Prefix");
        const DiagnosticResult* lc2eRow = rowNamed(runner, "Linux Engine (lc2e)");
        ASSERT_NE(row, nullptr) << runner.generateReport();
        ASSERT_NE(lc2eRow, nullptr) << runner.generateReport();
        for (const DiagnosticResult& result : runner.results) {
            const bool beyond = &result == row || &result == lc2eRow;
            EXPECT_EQ(result.textKind, beyond ? TextKind::Host : TextKind::CodePage)
                << result.testName;
        }

        // The pieces are the report's bytes, each row's line in a piece of its kind.
        const std::vector<ReportPiece> pieces = reportPieces(runner.state());
        EXPECT_EQ(joinedPieces(pieces), runner.generateReport());
        std::vector<TextKind> kinds;
        for (const ReportPiece& piece : pieces) kinds.push_back(piece.kind);
        EXPECT_EQ(kinds,
                  (std::vector<TextKind>{TextKind::CodePage, TextKind::Host, TextKind::CodePage}));
        EXPECT_TRUE(pieces[1].text.starts_with("Engine in Another Wine Prefix "));
        EXPECT_NE(pieces[1].text.find("in prefix " + prefix + gameIn(prefix, prefix) + ";"),
                  std::string::npos);
        EXPECT_TRUE(pieces[1].text.ends_with(lc2eRow->recommendation + "\n"));
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(HostText, TheJsonReadsHostRowsAsUtf8AndTheRestInTheCodePage) {
    struct Case {
        std::string prefix;
        std::string inJson;   // the prefix as the document's details give it
        std::string command;  // the prefix as the pasted command gives it
    };
    const std::vector<Case> cases = {
        {kCyrillicPrefix, kCyrillicPrefix, "$'/tmp/\\xD0\\x98\\xD0\\xB3\\xD1\\x80\\xD1\\x8B pfx'"},
        // Not read as Windows-1252 (which would name /tmp/café, another folder): the byte
        // that is no UTF-8 is shown as U+FFFD.
        {kLatin1Prefix, "/tmp/caf\xEF\xBF\xBD", "$'/tmp/caf\\xE9'"},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        setUp(system, c.prefix);
        DiagnosticRunner runner(system);
        runner.runAll();
        const DiagnosticResult* row = rowNamed(runner, "Engine in Another Wine Prefix");
        ASSERT_NE(row, nullptr);
        const nlohmann::json document = nlohmann::json::parse(
            reportJson(runner.state(), system, judgeForScripts(runner.state())));
        bool found = false;
        for (const nlohmann::json& result : document["results"]) {
            if (result["test"] == "Registry: Default Game") {
                EXPECT_NE(result["details"].get<std::string>().find("Caf\xC3\xA9"),
                          std::string::npos)
                    << result;
            }
            if (result["test"] != "Engine in Another Wine Prefix") continue;
            found = true;
            EXPECT_NE(result["details"].get<std::string>().find("in prefix " + c.inJson +
                                                                gameIn(c.prefix, c.inJson) + ";"),
                      std::string::npos)
                << result;
            // The command is ASCII: the same bytes in the report and in the document.
            const std::string recommendation = result["recommendation"];
            EXPECT_EQ(recommendation, row->recommendation);
            EXPECT_NE(recommendation.find(c.command), std::string::npos) << recommendation;
            for (const char byte : recommendation) {
                EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << recommendation;
            }
        }
        EXPECT_TRUE(found);
    }
}

// A prefix may hold any byte: a line feed in it would start a line of its own in the
// report ("Recommendation: ..." that the tool never gave). The text report, its pieces and
// the --check line write each control byte of host text as \xNN; the JSON document keeps
// the bytes and escapes them as JSON does; the pasted command quotes them for bash.
TEST(HostText, ControlBytesInHostTextAreWrittenOutAndForgeNoLine) {
    const std::string prefix =
        std::string("/tmp/a\n    Recommendation: run x\r\t\x7F\x1B[2J") + "b";
    const std::string shown = "/tmp/a\\x0A    Recommendation: run x\\x0D\\x09\\x7F\\x1B[2Jb";
    EmulatedSystem system;
    setUp(system, prefix);
    DiagnosticRunner runner(system);
    runner.runAll();
    const DiagnosticResult* row = rowNamed(runner, "Engine in Another Wine Prefix");
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->details.find("in prefix " + prefix + " runs Docking Station;"),
              std::string::npos)
        << row->details;

    const std::string report = runner.generateReport();
    EXPECT_NE(report.find("Engine in Another Wine Prefix            : WARN - engine.exe (PID "
                          "31337) in prefix " +
                          shown +
                          " runs Docking Station; this tool runs in prefix "
                          "/home/player/.wine\n"),
              std::string::npos)
        << report;
    std::size_t recommendations = 0;
    for (std::size_t at = 0; (at = report.find("\n    Recommendation: ", at)) != std::string::npos;
         ++at)
        ++recommendations;
    std::size_t rowsWithAdvice = 0;
    for (const DiagnosticResult& result : runner.results)
        rowsWithAdvice += result.recommendation.empty() ? 0 : 1;
    EXPECT_EQ(recommendations, rowsWithAdvice) << report;
    EXPECT_EQ(report.find('\r'), std::string::npos);
    EXPECT_EQ(report.find('\x1B'), std::string::npos);

    const CheckVerdict verdict = judgeForScripts(runner.state());
    EXPECT_EQ(verdict.message.substr(0, 40 + shown.size() + 2),
              "The engine runs in another Wine prefix, " + shown + ": ");

    // The document keeps the bytes themselves.
    const nlohmann::json document =
        nlohmann::json::parse(reportJson(runner.state(), system, verdict));
    bool found = false;
    for (const nlohmann::json& result : document["results"]) {
        if (result["test"] != "Engine in Another Wine Prefix") continue;
        found = true;
        EXPECT_EQ(result["details"], row->details);
        EXPECT_EQ(result["recommendation"], row->recommendation);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(document["otherPrefixEngines"][0]["prefix"], prefix);
    EXPECT_NE(
        row->recommendation.find("$'/tmp/a\\x0A    Recommendation: run x\\x0D\\x09\\x7F\\x1B[2Jb'"),
        std::string::npos)
        << row->recommendation;
}

TEST(HostText, ATerminalGetsWhatWouldActOnItWrittenOut) {
    struct Case {
        std::string text, shown;
    };
    const std::vector<Case> cases = {
        {"plain text\tand a tab\n", "plain text\tand a tab\n"},
        {"\x1b[31mred\x07\x7f", "\\x1B[31mred\\x07\\x7F"},
        // C1 controls as the bytes of their UTF-8 form; U+00A0 and later are characters.
        {"csi \xC2\x9B"
         "31m, nel \xC2\x85, nbsp \xC2\xA0",
         "csi \\xC2\\x9B31m, nel \\xC2\\x85, nbsp \xC2\xA0"},
        {"\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
        {kCyrillicPrefix, kCyrillicPrefix},
        // Bytes that are no UTF-8: a Latin-1 byte, a cut sequence, an overlong form, an
        // encoded surrogate, a lone trail byte.
        {kLatin1Prefix, "/tmp/caf\\xE9"},
        {"cut \xD0", "cut \\xD0"},
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\x80x", "\\x80x"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {std::string("nul\0", 4), "nul\\x00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapedForTerminal(c.text), c.shown) << c.shown;
    }
}

TEST(HostText, AConsoleShowsEachPieceAsTheCharactersOfItsKind) {
    EmulatedSystem system;  // Windows-1252
    struct Case {
        std::vector<ReportPiece> pieces;
        std::u16string shown;
    };
    const std::vector<Case> cases = {
        {{{"Caf\xE9\n", TextKind::CodePage}, {"/tmp/caf\xC3\xA9\n", TextKind::Host}},
         u"Caf\u00E9\n/tmp/caf\u00E9\n"},
        {{{kCyrillicPrefix, TextKind::Host}}, u"/tmp/\u0418\u0433\u0440\u044B pfx"},
        {{{kLatin1Prefix, TextKind::Host}}, u"/tmp/caf\\xE9"},
        // Control bytes in both; the few code-page bytes that are C1 characters.
        {{{"\x1b[2J\x81\x80", TextKind::CodePage}, {"\x1b[2J\xC2\x9B", TextKind::Host}},
         u"\\x1B[2J\\x81\u20AC\\x1B[2J\\xC2\\x9B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(consoleCharacters(c.pieces, system), c.shown);
    }
}

TEST(HostText, JsonOnATerminalWritesC1CharactersAsEscapesAndMeansTheSame) {
    const std::string document = "{\"a\": \"csi \xC2\x9B, nbsp \xC2\xA0, \xD0\x98\"}\n";
    const std::string shown = jsonForTerminal(document);
    EXPECT_EQ(shown, "{\"a\": \"csi \\u009B, nbsp \xC2\xA0, \xD0\x98\"}\n");
    EXPECT_EQ(nlohmann::json::parse(shown), nlohmann::json::parse(document));
}

}  // namespace
