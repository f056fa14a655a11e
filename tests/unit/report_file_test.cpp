// --output FILE on the model: the report lands in FILE whole or not at all, FILE names a
// host path through Z: under Wine, and each failure is one line that names FILE and why.
#include "cli/report_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/emulated/emulated_system.h"
#include "platform/fault_injecting_system.h"

namespace {

using Op = FaultInjectingSystem::Operation;

TEST(ReportFile, TheReportReplacesTheFileAndNothingIsLeftBeside) {
    EmulatedSystem system;
    system.addFile("C:\\Reports\\report.txt", "the old report");
    EXPECT_EQ(writeReportFile(system, "C:\\Reports\\report.txt", "the new\r\nreport"),
              std::nullopt);
    EXPECT_EQ(system.readFile("C:\\Reports\\report.txt"),
              std::optional<std::string>("the new\r\nreport"));
    EXPECT_EQ(system.fileCount(), 1u);

    EXPECT_EQ(writeReportFile(system, "C:\\Reports\\fresh.json", "{}"), std::nullopt);
    EXPECT_EQ(system.readFile("C:\\Reports\\fresh.json"), std::optional<std::string>("{}"));
    EXPECT_EQ(system.fileCount(), 2u);
}

TEST(ReportFile, ASlashLeadingFileIsAHostPathThroughZUnderWineOnly) {
    EmulatedSystem windows;
    EXPECT_EQ(outputFilePath(windows, "/reports/r.txt"),
              std::optional<std::u16string>(u"/reports/r.txt"));
    EXPECT_EQ(outputFilePath(windows, "D:\\r.txt"), std::optional<std::u16string>(u"D:\\r.txt"));

    EmulatedSystem wine;
    wine.setWineVersion("8.0");
    EXPECT_EQ(outputFilePath(wine, "/home/player/report.txt"),
              std::optional<std::u16string>(u"Z:\\home\\player\\report.txt"));
    EXPECT_EQ(outputFilePath(wine, "report.txt"), std::optional<std::u16string>(u"report.txt"));
    EXPECT_EQ(outputFilePath(wine, "C:/users/report.txt"),
              std::optional<std::u16string>(u"C:/users/report.txt"));

    wine.addFolder("Z:\\home\\player");
    EXPECT_EQ(writeReportFile(wine, "/home/player/report.txt", "report"), std::nullopt);
    EXPECT_EQ(wine.readFile("Z:\\home\\player\\report.txt"), std::optional<std::string>("report"));
}

TEST(ReportFile, NewFileNamesTakenAlreadyAreSkippedAndLeftAlone) {
    EmulatedSystem system;
    system.addFile("C:\\r.txt.quenlark-1.tmp", "another run's");
    system.addFile("C:\\r.txt.quenlark-2.tmp", "another run's");
    EXPECT_EQ(writeReportFile(system, "C:\\r.txt", "report"), std::nullopt);
    EXPECT_EQ(system.readFile("C:\\r.txt"), std::optional<std::string>("report"));
    EXPECT_EQ(system.readFile("C:\\r.txt.quenlark-1.tmp"),
              std::optional<std::string>("another run's"));
    EXPECT_EQ(system.fileCount(), 3u);

    for (int i = 1; i <= 16; ++i)
        system.addFile("C:\\s.txt.quenlark-" + std::to_string(i) + ".tmp", "");
    EXPECT_EQ(writeReportFile(system, "C:\\s.txt", "report"),
              std::optional<std::string>("quenlark-report: cannot write C:\\s.txt: no new file "
                                         "could be made beside it: the names are taken\n"));
    EXPECT_EQ(system.readFile("C:\\s.txt"), std::nullopt);
}

TEST(ReportFile, EachFailureNamesTheFileAndWhyAndLeavesTheOldReport) {
    struct Case {
        const char* name;
        void (*setUp)(EmulatedSystem&);
        const char* file;
        std::string line;
    };
    const Case cases[] = {
        {"a folder that is not there",
         [](EmulatedSystem& s) { s.refuseWritesUnder("C:\\Gone", 3); }, "C:\\Gone\\r.txt",
         "quenlark-report: cannot write C:\\Gone\\r.txt: its folder does not exist\n"},
        {"a full disk", [](EmulatedSystem& s) { s.refuseWritesUnder("C:\\Full", 112); },
         "C:\\Full\\r.txt", "quenlark-report: cannot write C:\\Full\\r.txt: the disk is full\n"},
        {"a folder where the file would go",
         [](EmulatedSystem& s) {
             s.addNonRegularFile("C:\\Reports", EmulatedSystem::NonRegularFile::Directory);
         },
         "C:\\Reports",
         "quenlark-report: cannot write C:\\Reports: access is denied (a folder of that name, "
         "or a read-only file or folder)\n"},
        {"a name with a control byte, shown written out",
         [](EmulatedSystem& s) { s.refuseWritesUnder("C:\\Gone", 3); }, "C:\\Gone\\\x1b[2J.txt",
         "quenlark-report: cannot write C:\\Gone\\\\x1B[2J.txt: its folder does not exist\n"},
        {"another status, by its number",
         [](EmulatedSystem& s) { s.refuseWritesUnder("C:\\Odd", 1234); }, "C:\\Odd\\r.txt",
         "quenlark-report: cannot write C:\\Odd\\r.txt: Windows error 1234\n"},
    };
    for (const Case& c : cases) {
        EmulatedSystem system;
        system.addFile("C:\\kept.txt", "kept");
        c.setUp(system);
        EXPECT_EQ(writeReportFile(system, c.file, "report"), std::optional<std::string>(c.line))
            << c.name;
        EXPECT_EQ(system.fileCount(), 1u) << c.name;
        EXPECT_EQ(system.readFile("C:\\kept.txt"), std::optional<std::string>("kept")) << c.name;
    }
}

TEST(ReportFile, AFailedMoveRemovesTheNewFileAndKeepsTheOldReport) {
    EmulatedSystem system;
    system.addFile("C:\\r.txt", "the old report");
    FaultInjectingSystem faults(system);
    faults.failCall(Op::MoveFileReplacing, 1);
    EXPECT_EQ(writeReportFile(faults, "C:\\r.txt", "the new report"),
              std::optional<std::string>(
                  "quenlark-report: cannot write C:\\r.txt: access is denied (a folder of that "
                  "name, or a read-only file or folder)\n"));
    EXPECT_EQ(system.readFile("C:\\r.txt"), std::optional<std::string>("the old report"));
    EXPECT_EQ(system.fileCount(), 1u);
    EXPECT_EQ(faults.callCount(Op::RemoveFile), 1);
}

TEST(ReportFile, AnEmptyNameOrOneTheCodePageCannotSpellIsRefusedBeforeAnyWrite) {
    EmulatedSystem system;
    system.setCodePage(932);
    FaultInjectingSystem faults(system);
    EXPECT_EQ(writeReportFile(faults, "", "report"),
              std::optional<std::string>("quenlark-report: cannot write : the name is empty\n"));
    EXPECT_EQ(writeReportFile(faults, "C:\\r.txt\x81", "report"),
              std::optional<std::string>("quenlark-report: cannot write C:\\r.txt\x81: the name "
                                         "cannot be read in this system's code page\n"));
    EXPECT_EQ(faults.callCount(Op::WriteNewFile), 0);
}

}  // namespace
