#include "diagnostics/machine_cfg.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/emulated/emulated_system.h"
#include "platform/fault_injecting_system.h"

namespace {

using Pairs = std::map<std::string, std::string>;

struct LineCase {
    std::string line;
    bool yields;
    std::string key;
    std::string value;
};

const LineCase kLineCases[] = {
    {"\"Game Name\" \"Docking Station\"", true, "Game Name", "Docking Station"},
    {"\"Game Name\" Docking Station", true, "Game Name", "Docking Station"},
    {"\"Game Name\"\t\"Creatures 3\"", true, "Game Name", "Creatures 3"},
    {"\"Main Directory\" \"Main", true, "Main Directory", "Main"},
    {"\"Game Name\" \"\"", true, "Game Name", ""},
    {"\"Game Name\"", false, "", ""},
    {"Game Name Docking Station", false, "", ""},
    {"", false, "", ""},
    {"\"", false, "", ""},
    {"Game Name \"", false, "", ""},
    {"\"Game Name Docking Station", false, "", ""},
    {"\"Game Name\"  \t  ", false, "", ""},
    {"\"Game Name\"Docking Station", true, "Game Name", "Docking Station"},
    {"\"Game Name \" x", true, "Game Name ", "x"},
    {"\" Game Name\" x", true, " Game Name", "x"},
    {"\"\" x", true, "", "x"},
    {"junk before \"Key\" value", true, "Key", "value"},
    {"\"Key\"=value", true, "Key", "=value"},
    {"\"Key\" = value", true, "Key", "= value"},
    {"\"Key\" \"value\" and more text", true, "Key", "value"},
    {"\"Key\" \"first\" \"second\"", true, "Key", "first"},
    {"\"Key\" \"  padded  \"", true, "Key", "  padded"},
    {"\"Key\" \"   \"", true, "Key", "   "},
    {"\"Key\" \"\t \r\"", true, "Key", "\t \r"},
    {"\"Key\" \"", true, "Key", ""},
    {"\"Key\" value  \t", true, "Key", "value"},
    {"\"Key\" value  \r", true, "Key", "value"},
    {"\"Key\" val\rue", true, "Key", "val\rue"},
    {"\"Key\" \t two  words here", true, "Key", "two  words here"},
    {"\"Main Directory\" C:\\Games\\Main\\", true, "Main Directory", "C:\\Games\\Main\\"},
    {"\"Main Directory\" \"C:\\Games\\Main\\\"", true, "Main Directory", "C:\\Games\\Main\\"},
    {"\"Key\\\" value\"", true, "Key\\", "value\""},
};

TEST(ParseCfgLine, SplitsKeyAndValue) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.line);
        std::string key;
        std::string value;
        ASSERT_EQ(parseCfgLine(c.line, key, value), c.yields);
        if (c.yields) {
            EXPECT_EQ(key, c.key);
            EXPECT_EQ(value, c.value);
        }
    }
}

// The same lines as a file's only line: with a line feed, with a carriage return and
// line feed, and with no line end at all they yield the same pair.
TEST(LoadMachineCfg, EachLineEndGivesThePairOfTheLine) {
    const char* const lineEnds[] = {"\n", "\r\n", ""};
    for (const LineCase& c : kLineCases) {
        for (const char* lineEnd : lineEnds) {
            SCOPED_TRACE(c.line + "|" + (lineEnd[0] == '\n' ? "LF" : lineEnd[0] ? "CRLF" : "none"));
            EmulatedSystem system;
            system.addFile("C:\\DS\\machine.cfg", c.line + lineEnd);
            Pairs pairs{{"left over", "from before"}};

            ASSERT_TRUE(loadMachineCfg(system, "C:\\DS\\machine.cfg", pairs));
            const Pairs expected = c.yields ? Pairs{{c.key, c.value}} : Pairs{};
            EXPECT_EQ(pairs, expected);
            EXPECT_TRUE(system.nothingOpen());
        }
    }
}

TEST(LoadMachineCfg, ReadsEveryLineAndTheLastOfARepeatedKeyWins) {
    EmulatedSystem system;
    system.addFile("C:\\DS\\machine.cfg",
                   "\"Game Name\" \"Creatures 3\"\r\n"
                   "\r\n"
                   "# not a pair\n"
                   "\"Main Directory\" Main\n"
                   "\"Game Name\" \"Docking Station\"\r\n"
                   "\"Catalogue Directory\" Catalogue");
    Pairs pairs;

    ASSERT_TRUE(loadMachineCfg(system, "C:\\DS\\machine.cfg", pairs));
    const Pairs expected{{"Catalogue Directory", "Catalogue"},
                         {"Game Name", "Docking Station"},
                         {"Main Directory", "Main"}};
    EXPECT_EQ(pairs, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(LoadMachineCfg, CarriageReturnWithoutLineFeedDoesNotEndTheLine) {
    EmulatedSystem system;
    // Only the carriage return right before a line feed belongs to the line end: after
    // the D key one is left, and a value of nothing else stays as it is.
    system.addFile("C:\\DS\\machine.cfg",
                   "\"A\" 1\r\"B\" 2\r\r\n\"C\" \"3\r\"\n\"D\" \r\r\n\"E\" \r\n");
    Pairs pairs;

    ASSERT_TRUE(loadMachineCfg(system, "C:\\DS\\machine.cfg", pairs));
    const Pairs expected{{"A", "1\r\"B\" 2"}, {"C", "3"}, {"D", "\r"}};
    EXPECT_EQ(pairs, expected);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(LoadMachineCfg, FileThatCannotBeReadLeavesTheMapAlone) {
    struct Unreadable {
        const char* what;
        std::string path;
        bool readFails;
    };
    const Unreadable cases[] = {
        {"empty path", "", false},
        {"missing file", "C:\\Missing\\machine.cfg", false},
        {"read refused", "C:\\DS\\machine.cfg", true},
    };
    const Pairs before{{"Game Name", "Creatures 3"}};
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        system.addFile("C:\\DS\\machine.cfg", "\"Game Name\" \"Docking Station\"\n");
        system.addFile("machine.cfg", "\"Game Name\" \"Docking Station\"\n");
        FaultInjectingSystem faults(system);
        if (c.readFails) faults.failCall(FaultInjectingSystem::Operation::ReadFile, 1);
        Pairs pairs = before;

        EXPECT_FALSE(loadMachineCfg(faults, c.path, pairs));
        EXPECT_EQ(pairs, before);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(LoadMachineCfg, EmptyFileIsReadAndYieldsNoPairs) {
    EmulatedSystem system;
    system.addFile("C:\\DS\\machine.cfg", "");
    Pairs pairs{{"Game Name", "Creatures 3"}};

    EXPECT_TRUE(loadMachineCfg(system, "C:\\DS\\machine.cfg", pairs));
    EXPECT_EQ(pairs, Pairs{});
    EXPECT_TRUE(system.nothingOpen());
}

TEST(ReadCfgValue, FindsOnlyTheExactKey) {
    EmulatedSystem system;
    system.addFile("C:\\DS\\machine.cfg",
                   "\"Game Name\" \"Docking Station\"\n"
                   "\"Main Directory \" Main\n"
                   "\"Empty\" \"\"\n");
    struct Lookup {
        std::string key;
        std::string value;
    };
    const Lookup lookups[] = {
        {"Game Name", "Docking Station"},
        {"game name", ""},
        {"GAME NAME", ""},
        {"Game Name ", ""},
        {"Main Directory", ""},
        {"Main Directory ", "Main"},
        {"Empty", ""},
        {"Absent", ""},
    };
    for (const Lookup& l : lookups) {
        EXPECT_EQ(readCfgValue(system, l.key, "C:\\DS\\machine.cfg"), l.value) << l.key;
    }
    EXPECT_EQ(readCfgValue(system, "Game Name", "C:\\Missing\\machine.cfg"), "");
    EXPECT_EQ(readCfgValue(system, "Game Name", ""), "");
    EXPECT_TRUE(system.nothingOpen());
}

TEST(ReadCfgValue, ReadsTheFileAnewEachTime) {
    EmulatedSystem system;
    system.addFile("C:\\DS\\machine.cfg", "\"Game Name\" \"Creatures 3\"\n");
    EXPECT_EQ(readCfgValue(system, "Game Name", "C:\\DS\\machine.cfg"), "Creatures 3");

    system.addFile("C:\\DS\\machine.cfg", "\"Game Name\" \"Docking Station\"\n");
    EXPECT_EQ(readCfgValue(system, "Game Name", "C:\\DS\\machine.cfg"), "Docking Station");

    system.removeFile("C:\\DS\\machine.cfg");
    EXPECT_EQ(readCfgValue(system, "Game Name", "C:\\DS\\machine.cfg"), "");
    EXPECT_TRUE(system.nothingOpen());
}

struct DirectoryCase {
    std::string path;
    std::optional<std::string> line;  // the file's only line; none: no file
    std::string directory;
};

TEST(ReadCfgDirectory, ResolvesTheValueAgainstTheFolderOfTheFile) {
    const DirectoryCase cases[] = {
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" .", "C:\\Games\\DS"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" Main", "C:\\Games\\DS\\Main"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" \"My Worlds\\\"", "C:\\Games\\DS\\My Worlds\\"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" ..\\Shared", "C:\\Games\\DS\\..\\Shared"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" ./Main", "C:\\Games\\DS\\./Main"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" a/b", "C:\\Games\\DS\\a/b"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" D:\\Data\\", "D:\\Data\\"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" d:relative", "d:relative"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" \\\\server\\share\\DS", "\\\\server\\share\\DS"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" \\Games", "\\Games"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" /opt/ds", "/opt/ds"},
        {"C:\\Games\\DS\\machine.cfg", "\"Dir\" \"\"", ""},
        {"C:\\Games\\DS\\machine.cfg", "\"Other\" Main", ""},
        {"C:\\Games\\DS\\machine.cfg", std::nullopt, ""},
        {"C:/Games/DS/machine.cfg", "\"Dir\" Main", "C:/Games/DS\\Main"},
        {"C:\\Games/DS\\machine.cfg", "\"Dir\" .", "C:\\Games/DS"},
        {"machine.cfg", "\"Dir\" Main", "machine.cfg\\Main"},
        {"", "\"Dir\" Main", ""},
    };
    for (const DirectoryCase& c : cases) {
        SCOPED_TRACE(c.path + " | " + c.line.value_or("(no file)"));
        EmulatedSystem system;
        if (c.line) system.addFile(c.path.empty() ? "machine.cfg" : c.path, *c.line + "\r\n");

        EXPECT_EQ(readCfgDirectory(system, "Dir", c.path), c.directory);
        EXPECT_TRUE(system.nothingOpen());
    }
}

}  // namespace
