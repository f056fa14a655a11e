/*
 * Runs a gtest program as a child process under a time limit and turns what it leaves behind into
 * one pass or fail. runProgram clears the old XML, opens the log for runInJob to give to the
 * child, then lets judgeReport read the counts from the XML. When time runs out, unfinishedTest
 * finds the running test in the log and hangReport makes an XML in the program's place, so
 * judgeReport reads the same form either way. A pass needs both a good report and exit code 0.
 */
#include "kit_run.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "kit_files.h"
#include "kit_text.h"

namespace {

// Meant for text between double quotes, so an apostrophe may stay as it is. The cast to unsigned
// matters: the bytes of UTF-8 letters are 0x80 and above, and as a signed char they would be
// negative and turn into spaces.
std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default:
                // Control characters other than tab have no place in XML 1.0.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                    escaped += ' ';
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

// The log's bytes are the console's, in the ANSI code page: as UTF-8 for the XML.
std::string fromAnsi(const std::string& bytes) {
    return toUtf8(fromCodePage(CP_ACP, bytes));
}

// The number in attribute `name` of the first element that starts with `element`, or -1.
long attributeOf(const std::string& xml, const std::string& element, const std::string& name) {
    // The space after the element's name keeps a search for testsuite from stopping at testsuites.
    const std::size_t start = xml.find("<" + element + " ");
    if (start == std::string::npos) return -1;
    const std::size_t end = xml.find('>', start);
    const std::string tag =
        xml.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The space in front keeps the name from matching the tail of a longer one. For failures the
    // value starts 8 + 3 characters on, the 3 being the space, the equals sign and the quote;
    // strtol stops at the closing quote.
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return -1;
    return std::strtol(tag.c_str() + at + name.size() + 3, nullptr, 10);
}

long occurrences(const std::string& text, const std::string& what) {
    long count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Says how the XML came out; true when it ran tests and none failed.
bool judgeReport(const std::string& name, const std::wstring& path, const std::string& shown) {
    std::string xml;
    if (!readWholeFile(path, xml)) {
        say(name + ": FAILED, it wrote no " + shown);
        return false;
    }
    // A -1 from either means that the element or attribute is missing, as in an empty or broken
    // file; 0 is a proper count.
    const long failures = attributeOf(xml, "testsuites", "failures");
    const long errors = attributeOf(xml, "testsuites", "errors");
    if (failures < 0 || errors < 0) {
        say(name + ": FAILED, " + shown + " is no complete test report");
        return false;
    }
    // Failed tests are completed too, so they are taken off: 10 completed with 2 failures and 0
    // errors gives 8 passed, 2 failed.
    const long passed = occurrences(xml, "result=\"completed\"") - failures - errors;
    const long skipped = occurrences(xml, "result=\"skipped\"");
    say(name + ": " + std::to_string(passed < 0 ? 0 : passed) + " passed, " +
        std::to_string(failures + errors) + " failed, " + std::to_string(skipped) + " skipped");
    if (failures + errors > 0) return false;
    // No failure is not enough: a filter that matches nothing, or tests that were all skipped, end
    // here.
    if (passed <= 0) {
        say(name + ": FAILED, it ran no test");
        return false;
    }
    return true;
}

// The backslash makes the C runtime's argument parsing take an inner quote as a plain character:
// a"b becomes "a\"b".
std::wstring quoted(const std::wstring& word) {
    std::wstring line = L"\"";
    for (const wchar_t c : word) {
        if (c == L'"') line += L'\\';
        line += c;
    }
    return line + L"\"";
}

// startError has a meaning when started is false, and exitCode when ended is true; otherwise they
// stay 0.
struct Outcome {
    bool started = false;
    DWORD startError = 0;
    bool ended = false;  // by itself, within the limit
    DWORD exitCode = 0;
};

// Starts the program suspended in a job of its own, its output into `log`, and waits for
// it by the wall clock. A program still running at the limit is ended with its whole job,
// the jobs that it made inside it among them.
Outcome runInJob(const std::wstring& image, const std::wstring& commandLine, HANDLE log,
                 unsigned long limitSeconds) {
    Outcome outcome;
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        // Should kit-info itself be ended, the program goes with it.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // No test reads the keyboard: one that tried would wait for it, not fail.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inheritable, OPEN_EXISTING, 0, nullptr);
    startup.hStdInput = nothing;
    startup.hStdOutput = log;
    startup.hStdError = log;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, so it gets a copy. The program
    // starts suspended so that it can be put in the job before it runs any code; a child process
    // that it started earlier would stay outside.
    std::wstring line = commandLine;
    if (!CreateProcessW(image.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process)) {
        // Read before the CloseHandle calls, which may change the last error.
        outcome.startError = GetLastError();
        if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
        if (job != nullptr) CloseHandle(job);
        return outcome;
    }
    outcome.started = true;
    // The child holds its own inherited copy of this handle.
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
        show("kit-info: the program runs outside a job (error " + std::to_string(GetLastError()) +
             "); at the limit only it is ended");
    }
    ResumeThread(process.hThread);
    // Seconds become milliseconds without overflow: 600 gives 600000, and 4294966 still fits a
    // DWORD as 4294966000. From 4294967 on, the wait is capped one below INFINITE, which would
    // mean no limit at all.
    const DWORD limitMs = limitSeconds >= 4294967ul ? INFINITE - 1 : limitSeconds * 1000;
    if (WaitForSingleObject(process.hProcess, limitMs) == WAIT_OBJECT_0) {
        outcome.ended = true;
        GetExitCodeProcess(process.hProcess, &outcome.exitCode);
    } else {
        if (job == nullptr || !TerminateJobObject(job, 1)) TerminateProcess(process.hProcess, 1);
        // Ending a process is asynchronous: this gives it up to 30 s to be gone, and still returns
        // if it is not.
        WaitForSingleObject(process.hProcess, 30000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // With the kill-on-close limit set, this also ends child processes that the program left
    // running in the job.
    if (job != nullptr) CloseHandle(job);
    return outcome;
}

}  // namespace

std::string unfinishedTest(const std::string& log) {
    const std::string run = "[ RUN      ] ";
    const std::string ok = "[       OK ] ";
    const std::string failed = "[  FAILED  ] ";
    std::string open;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(run, 0) == 0) {
            // A new RUN line replaces the name held so far, so one test at most is open.
            open = line.substr(run.size());
        } else if (!open.empty() && (line.rfind(ok, 0) == 0 || line.rfind(failed, 0) == 0)) {
            // "[       OK ] Suite.Test (12 ms)", and a FAILED line names the test the same way.
            const std::string rest = line.substr(ok.size());
            // Both markers are 13 characters long, so the size of ok cuts off either. The
            // character after the name must end it: with A.B open, a line for A.Bc does not close
            // it, while "A.B, where ..." does, the form a failed test with a parameter has.
            if (rest.rfind(open, 0) == 0 &&
                (rest.size() == open.size() || rest[open.size()] == ' ' ||
                 rest[open.size()] == ',')) {
                open.clear();
            }
        }
    }
    return open;
}

std::string hangReport(const std::string& program, const std::string& test,
                       unsigned long limitSeconds) {
    // The first dot parts the suite from the test. A name without a dot stands as both, since
    // substr(0, npos) takes it whole.
    const std::size_t dot = test.find('.');
    const std::string suite = test.empty() ? program : test.substr(0, dot);
    const std::string caseName = test.empty()               ? std::string("(before any test)")
                                 : dot == std::string::npos ? test
                                                            : test.substr(dot + 1);
    const std::string message = "the program was still running " +
                                (test.empty() ? std::string("before any test") : test) + " after " +
                                std::to_string(limitSeconds) + " s, and was ended";
    std::ostringstream xml;
    // One completed test with one error, in the attributes that judgeReport counts, so it comes
    // out as 0 passed, 1 failed.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites tests=\"1\" failures=\"0\" disabled=\"0\" errors=\"1\" name=\""
        << xmlEscaped(program) << "\">\n"
        << "  <testsuite name=\"" << xmlEscaped(suite)
        << "\" tests=\"1\" failures=\"0\" disabled=\"0\" skipped=\"0\" errors=\"1\">\n"
        << "    <testcase name=\"" << xmlEscaped(caseName)
        << "\" status=\"run\" result=\"completed\" classname=\"" << xmlEscaped(suite) << "\">\n"
        << "      <error message=\"" << xmlEscaped(message) << "\" type=\"timeout\"/>\n"
        << "    </testcase>\n"
        << "  </testsuite>\n"
        << "</testsuites>\n";
    return xml.str();
}

bool runProgram(const std::string& name, const std::string& filter, unsigned long limitSeconds) {
    const std::wstring folder = kitFolder();
    const std::wstring wideName = fromUtf8(name);
    const std::wstring image = folder + L"\\" + wideName + L".exe";
    const DWORD attributes = GetFileAttributesW(image.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        say(name + ": FAILED, " + name + ".exe is missing");
        return false;
    }
    say("running " + name + " ...");
    const std::string shownXml = "results\\" + name + ".xml";
    const std::string shownLog = "results\\" + name + ".log";
    const std::wstring xmlPath = folder + L"\\results\\" + wideName + L".xml";
    const std::wstring logPath = folder + L"\\results\\" + wideName + L".log";
    // An XML left from an earlier run must not stand for this one.
    DeleteFileW(xmlPath.c_str());

    // Inheritable, because the child gets this handle as its output and error.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE log = CreateFileW(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
        say(name + ": FAILED, " + shownLog + " cannot be written (error " +
            errorText(GetLastError()) + ")");
        return false;
    }
    // The output path relative, as the window tests and a maintainer's own runs have it.
    const std::wstring commandLine = quoted(image) + L" " +
                                     quoted(L"--gtest_filter=" + fromUtf8(filter)) + L" " +
                                     quoted(L"--gtest_output=xml:results\\" + wideName + L".xml");
    // The child takes over this process's current directory, so the relative XML path meets
    // xmlPath when that directory is the kit's folder. From elsewhere the report would land in
    // another place, and judgeReport would not find it.
    const Outcome outcome = runInJob(image, commandLine, log, limitSeconds);
    CloseHandle(log);
    if (!outcome.started) {
        say(name + ": FAILED, it could not be started (error " + errorText(outcome.startError) +
            ")");
        return false;
    }
    if (!outcome.ended) {
        std::string logText;
        readWholeFile(logPath, logText);
        // The log's bytes are in the ANSI code page, while the XML of hangReport declares UTF-8.
        const std::string test = fromAnsi(unfinishedTest(logText));
        writeWholeFile(xmlPath, hangReport(name, test, limitSeconds));
        say(name + ": FAILED, it did not end within " + std::to_string(limitSeconds) +
            " s and was ended while it ran " + (test.empty() ? std::string("no test yet") : test) +
            " (see " + shownLog + ")");
        // Called for the line of counts that it prints; the run has failed whatever it answers.
        judgeReport(name, xmlPath, shownXml);
        return false;
    }
    bool passed = judgeReport(name, xmlPath, shownXml);
    // Checked beside the XML, because a program can write a good report and still crash on its way
    // out.
    if (outcome.exitCode != 0) {
        // As cmd shows an exit code, and the NTSTATUS form of a crash beside it.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(outcome.exitCode));
        // An access violation shows as -1073741819 (0xC0000005), since both its top bits are set;
        // exit code 1 shows as plain 1.
        say(name + ": FAILED, it exited with " +
            std::to_string(static_cast<long>(static_cast<LONG>(outcome.exitCode))) +
            ((outcome.exitCode & 0xC0000000u) == 0xC0000000u ? std::string(" (") + hex + ")" : "") +
            " (see " + shownLog + ")");
        passed = false;
    }
    return passed;
}
