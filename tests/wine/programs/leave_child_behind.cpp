// leave-child-behind: started with no argument, it starts a copy of itself that sleeps
// for a minute, through the tests' support code, writes that copy's pid on a line, and
// ends once its standard input ends, without ending the copy or closing its handles. The
// test expects the copy to end with it. With the argument "sleep" it is that copy.
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/child_process.h"
#include "support/wide_text.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "sleep") {
        Sleep(60000);
        return 0;
    }
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return 2;
    const std::string path = toUtf8(std::wstring(self, length));
    ChildPipes child;
    std::string error;
    if (!startChild(path, {"sleep"}, child, error)) {
        std::fprintf(stderr, "leave-child-behind: %s\n", error.c_str());
        return 3;
    }
    std::printf("%lu\n", static_cast<unsigned long>(child.pid));
    std::fflush(stdout);
    char read = 0;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &read, 1, &got, nullptr) != FALSE && got > 0) {
    }
    return 0;
}
