// quenlark-report.exe --output under Wine: FILE as a Windows path and as a Linux path
// through Z:, the report in it byte for byte as on standard output, nothing beside it
// afterwards, and a FILE that cannot be written told in one line with exit status 1.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/own_paths.h"
#include "support/registry_sandbox.h"
#include "support/unix_files.h"
#include "support/wide_text.h"

namespace {

struct Outcome {
    std::string out;
    std::string err;
    DWORD exitCode = 99;
};

Outcome runReport(const std::vector<std::string>& arguments) {
    Outcome run;
    EXPECT_TRUE(runProgram(reportProgramPath(), arguments, run.out, run.err, run.exitCode, 30000));
    return run;
}

std::optional<std::string> fileBytes(const std::string& path) {
    const HANDLE file = CreateFileW(fromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE && got > 0) {
        bytes.append(chunk, got);
    }
    CloseHandle(file);
    return bytes;
}

// A fresh folder under the prefix's temporary folder, removed with what is left in it.
class Folder {
public:
    Folder() {
        path_ = temporaryFolder() + "quenlark-output-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryW(fromUtf8(path_).c_str(), nullptr);
    }
    ~Folder() {
        for (const std::string& name : names()) DeleteFileW(fromUtf8(path_ + "\\" + name).c_str());
        RemoveDirectoryW(fromUtf8(path_).c_str());
    }
    const std::string& path() const { return path_; }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        WIN32_FIND_DATAW entry{};
        const HANDLE search = FindFirstFileW(fromUtf8(path_ + "\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) return found;
        do {
            const std::string name = toUtf8(entry.cFileName);
            if (name != "." && name != "..") found.push_back(name);
        } while (FindNextFileW(search, &entry) != FALSE);
        FindClose(search);
        return found;
    }

private:
    std::string path_;
};

TEST(ReportOutput, TheReportGoesIntoTheFileWhole) {
    RegistrySandbox sandbox;
    Folder folder;
    const std::string file = folder.path() + "\\report.txt";

    // Two runs in this prefix's own PID namespace see the same machine: the same report.
    const Outcome printed = runReport({});
    ASSERT_EQ(printed.exitCode, 0u);
    const Outcome written = runReport({"--output", file});
    EXPECT_EQ(written.exitCode, 0u);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(fileBytes(file), std::optional<std::string>(printed.out));

    // Written again, as JSON: the old report is replaced whole, and nothing is left beside.
    const Outcome json = runReport({"--json", "--output", file});
    EXPECT_EQ(json.exitCode, 0u);
    const std::optional<std::string> document = fileBytes(file);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->rfind("{\n  \"schema\": 1,\n", 0), 0u) << *document;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"report.txt"});
}

// Standard error is in text mode, as every Windows program's: its line ends in CR LF.
std::string failureLine(const std::string& file, const std::string& reason) {
    return "quenlark-report: cannot write " + file + ": " + reason + "\r\n";
}

TEST(ReportOutput, AFileThatCannotBeWrittenIsOneLineAndExitStatusOne) {
    RegistrySandbox sandbox;
    Folder folder;
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {folder.path() + "\\none\\report.txt", "its folder does not exist"},
        {folder.path(), "access is denied (a folder of that name, or a read-only file or folder)"},
    };
    for (const Case& c : cases) {
        const Outcome run = runReport({"--output", c.file});
        EXPECT_EQ(run.exitCode, 1u) << c.file;
        EXPECT_EQ(run.out, "") << c.file;
        EXPECT_EQ(run.err, failureLine(c.file, c.reason));
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// A FILE that starts with '/' is the host's: reached through Z:, as a player's terminal
// names it, and a folder missing there is told as on a Windows path.
TEST(ReportOutput, ALinuxPathIsReachedThroughZ) {
    RegistrySandbox sandbox;
    Folder folder;
    const std::optional<std::string> hostFolder = unixPathOf(folder.path());
    ASSERT_TRUE(hostFolder);

    const Outcome printed = runReport({});
    const Outcome written = runReport({"--output", *hostFolder + "/report.txt"});
    EXPECT_EQ(written.exitCode, 0u);
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(fileBytes(folder.path() + "\\report.txt"), std::optional<std::string>(printed.out));

    const std::string missing = *hostFolder + "/none/report.txt";
    const Outcome refused = runReport({"--output", missing});
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_EQ(refused.err, failureLine(missing, "its folder does not exist"));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"report.txt"});
}

}  // namespace
