// crash-on-purpose: installs the crash report as the shipped programs do, then crashes in
// the way its one argument names: "fault" (a write through a null pointer; Windows only,
// and the default there), "fault-after-guarded-copy" (the same after a guarded copy that
// faulted and failed; Windows only), "breakpoint" (Windows only), "throw" (a C++ exception that
// nothing catches) or "abort". The tests expect the crash line on standard error and the
// one crash status, never the 0 that Wine gives an unhandled fault nor a result's status.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/guarded_copy.h"
#endif

#include "platform/crash_report.h"

namespace {

[[noreturn]] void throwUncaught() {
    throw std::runtime_error("thrown on purpose");
}

}  // namespace

int main(int argc, char** argv) {
    reportCrashesOnStandardError();
    const std::string_view how = argc > 1 ? argv[1] : "fault";
    std::fputs("about to crash\n", stdout);
    std::fflush(stdout);
    if (how == "throw") throwUncaught();
    if (how == "abort") std::abort();
#ifdef _WIN32
    if (how == "breakpoint") DebugBreak();
    if (how == "fault-after-guarded-copy") {
        // A copy that faults and fails first: its fault handler must be gone afterwards.
        char copied = 0;
        if (guardedCopy(&copied, nullptr, 1)) std::fputs("a copy from null worked\n", stdout);
    }
    if (how == "fault" || how == "fault-after-guarded-copy") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
#endif
    std::fputs("still running\n", stdout);
    return 0;
}
