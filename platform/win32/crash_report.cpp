#include "platform/crash_report.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Appends to a fixed line, cutting what does not fit.
class Line {
public:
    template <class... Args>
    void add(const char* format, Args... args) {
        const std::size_t room = sizeof text_ - length_;
        const int wanted = std::snprintf(text_ + length_, room, format, args...);
        if (wanted > 0)
            length_ += std::min<std::size_t>(static_cast<std::size_t>(wanted), room - 1);
    }
    const char* text() const { return text_; }
    DWORD length() const { return static_cast<DWORD>(length_); }

private:
    char text_[1024] = {};
    std::size_t length_ = 0;
};

unsigned long long address(const void* pointer) {
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer));
}

// The file name of this program, without its folder.
const char* programFileName(char (&path)[MAX_PATH]) {
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "program";
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') name = c + 1;
    }
    return name;
}

// Runs on the thread that crashed, so it does as little as it can: one line written
// straight to the standard error handle, then the end of the process.
LONG WINAPI reportAndEnd(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    char path[MAX_PATH] = {};
    Line line;
    line.add("%s: crashed: exception 0x%08lX at 0x%016llX", programFileName(path),
             record.ExceptionCode, address(record.ExceptionAddress));
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        const ULONG_PTR kind = record.ExceptionInformation[0];
        const char* verb = kind == 0 ? "reading" : kind == 1 ? "writing" : "executing";
        line.add(" (%s 0x%016llX)", verb,
                 static_cast<unsigned long long>(record.ExceptionInformation[1]));
    }
    line.add("\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.text(), line.length(), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void reportCrashesOnStandardError() {
    SetUnhandledExceptionFilter(reportAndEnd);
}
