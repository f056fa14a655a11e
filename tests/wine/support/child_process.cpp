#include "support/child_process.h"

#include <cstdio>

#include "support/wide_text.h"

namespace {

// Made once and never closed: the handle goes when this process ends, however it ends,
// and with the last handle the job ends every process in it.
HANDLE makeJob() {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) {
        std::fprintf(stderr, "child job: CreateJobObjectW failed (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        std::fprintf(stderr, "child job: SetInformationJobObject failed (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

HANDLE childJob() {
    static const HANDLE job = makeJob();
    return job;
}

}  // namespace

BOOL createChildProcess(const std::string& application, const std::string& commandLine,
                        SECURITY_ATTRIBUTES* processAttributes, BOOL inheritHandles, DWORD flags,
                        STARTUPINFOW& startup, PROCESS_INFORMATION& info) {
    const std::wstring wideApplication = fromUtf8(application);
    std::wstring wideCommandLine = fromUtf8(commandLine);
    const bool staySuspended = (flags & CREATE_SUSPENDED) != 0;
    if (CreateProcessW(application.empty() ? nullptr : wideApplication.c_str(),
                       wideCommandLine.data(), processAttributes, nullptr, inheritHandles,
                       flags | CREATE_SUSPENDED, nullptr, nullptr, &startup, &info) == FALSE) {
        return FALSE;
    }
    // A host program that Wine starts (a Unix one) comes with no process handle: it is
    // not a Windows process, and no job can hold it.
    if (info.hProcess == nullptr) return TRUE;
    const HANDLE job = childJob();
    if (job != nullptr && !AssignProcessToJobObject(job, info.hProcess)) {
        // Where a job in a job is refused, the child runs as before, outside the job.
        std::fprintf(stderr, "child job: %s runs outside the job (error %lu)\n",
                     commandLine.c_str(), static_cast<unsigned long>(GetLastError()));
    }
    if (!staySuspended) ResumeThread(info.hThread);
    return TRUE;
}

std::string quotedCommandLine(const std::string& program, const std::vector<std::string>& args) {
    std::string line;
    auto append = [&line](const std::string& word) {
        if (!line.empty()) line += ' ';
        line += '"';
        for (char c : word) {
            if (c == '"') line += '\\';
            line += c;
        }
        line += '"';
    };
    append(program);
    for (const auto& arg : args) append(arg);
    return line;
}

bool startChild(const std::string& program, const std::vector<std::string>& args, ChildPipes& child,
                std::string& error, bool pipeErrors) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &inputWrite, &inheritable, 0)) {
        error = "CreatePipe failed";
        return false;
    }
    if (!CreatePipe(&outputRead, &outputWrite, &inheritable, 0)) {
        CloseHandle(inputRead);
        CloseHandle(inputWrite);
        error = "CreatePipe failed";
        return false;
    }
    HANDLE errorRead = nullptr, errorWrite = nullptr;
    if (pipeErrors && !CreatePipe(&errorRead, &errorWrite, &inheritable, 0)) {
        for (HANDLE handle : {inputRead, inputWrite, outputRead, outputWrite}) CloseHandle(handle);
        error = "CreatePipe failed";
        return false;
    }
    // Only the child's ends are inherited.
    SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    if (pipeErrors) SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = pipeErrors ? errorWrite : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    const std::string commandLine = quotedCommandLine(program, args);
    const BOOL started = createChildProcess("", commandLine, nullptr, TRUE, 0, startup, info);
    const DWORD startError = GetLastError();
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    if (pipeErrors) CloseHandle(errorWrite);
    if (!started) {
        CloseHandle(inputWrite);
        CloseHandle(outputRead);
        if (pipeErrors) CloseHandle(errorRead);
        error = "cannot start " + commandLine + " (error " + std::to_string(startError) + ")";
        return false;
    }
    CloseHandle(info.hThread);
    child = {info.hProcess, inputWrite, outputRead, info.dwProcessId, errorRead};
    return true;
}

bool readPipe(HANDLE pipe, std::string& text, const std::string& until, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (!until.empty() && text.find(until) != std::string::npos) return true;
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            return until.empty();  // the writer has gone: the pipe has ended
        }
        if (available > 0) {
            std::string chunk(available, '\0');
            DWORD got = 0;
            if (!ReadFile(pipe, chunk.data(), available, &got, nullptr)) return until.empty();
            text.append(chunk, 0, got);
            continue;
        }
        if (GetTickCount64() >= deadline) return false;
        Sleep(1);
    }
}

namespace {

bool runToEnd(const std::string& program, const std::vector<std::string>& args, std::string& output,
              std::string* errors, DWORD& exitCode, DWORD timeoutMs) {
    ChildPipes child;
    std::string error;
    // Why a run failed goes to this test's standard error, where the test's output shows it.
    if (!startChild(program, args, child, error, errors != nullptr)) {
        std::fprintf(stderr, "runProgram: %s\n", error.c_str());
        return false;
    }
    CloseHandle(child.input);
    // Standard error is read once standard output has ended; a crash report is short.
    const bool ended = readPipe(child.output, output, "", timeoutMs) &&
                       (errors == nullptr || readPipe(child.errors, *errors, "", timeoutMs)) &&
                       WaitForSingleObject(child.process, timeoutMs) == WAIT_OBJECT_0;
    if (!ended) {
        std::fprintf(stderr, "runProgram: %s did not end within %lu ms; it is ended by force\n",
                     quotedCommandLine(program, args).c_str(),
                     static_cast<unsigned long>(timeoutMs));
        TerminateProcess(child.process, 9);
    }
    GetExitCodeProcess(child.process, &exitCode);
    CloseHandle(child.output);
    if (child.errors != nullptr) CloseHandle(child.errors);
    CloseHandle(child.process);
    return ended;
}

}  // namespace

bool runProgram(const std::string& program, const std::vector<std::string>& args,
                std::string& output, DWORD& exitCode, DWORD timeoutMs) {
    return runToEnd(program, args, output, nullptr, exitCode, timeoutMs);
}

bool runProgram(const std::string& program, const std::vector<std::string>& args,
                std::string& output, std::string& errors, DWORD& exitCode, DWORD timeoutMs) {
    return runToEnd(program, args, output, &errors, exitCode, timeoutMs);
}
