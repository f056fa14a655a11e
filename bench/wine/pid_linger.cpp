// How long Wine keeps the pid of an ended process openable, measured the ways a process
// can end: TerminateProcess with the handle closed at once, TerminateProcess by a
// parent that waits for the end on its handle before closing it, and SIGKILL from Linux
// (script/bench sends it; this program watches). Until the pid stops opening, a check
// takes the process for alive.
//   pid_linger sleep              prints its pid, then sleeps until it is ended
//   pid_linger terminate [rounds] both TerminateProcess ways, rounds each, interleaved
//   pid_linger watch PID          waits until PID stops opening; prints, as wall-clock
//                                 nanoseconds since 1970, when its exit code was first
//                                 seen and when it first failed to open
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The wall clock, which Linux's `date +%s%N` shares.
std::int64_t wallNanoseconds() {
    FILETIME time;
    GetSystemTimePreciseAsFileTime(&time);
    const std::int64_t ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    return (ticks - kTicksFrom1601To1970) * 100;
}

// When the end of `pid` was first seen (its exit code set) and when it first failed to
// open, polling without pause; every handle is closed before the next poll, so none of
// ours holds the process.
struct Linger {
    std::int64_t exitSeen = 0;
    std::int64_t gone = 0;
};

Linger watch(DWORD pid, DWORD timeoutMs) {
    Linger linger;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        const std::int64_t now = wallNanoseconds();
        if (process == nullptr) {
            linger.gone = now;
            if (linger.exitSeen == 0) linger.exitSeen = now;
            return linger;
        }
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        if (code != STILL_ACTIVE && linger.exitSeen == 0) linger.exitSeen = now;
    }
    return linger;
}

struct Child {
    HANDLE process = nullptr;
    DWORD pid = 0;
};

Child startSleeper() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string commandLine = std::string("\"") + self + "\" sleep quietly";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &created)) {
        std::fprintf(stderr, "pid_linger: cannot start a sleeper\n");
        std::exit(1);
    }
    CloseHandle(created.hThread);
    // Ended only once it runs: well past its start-up by then.
    Sleep(100);
    return {created.hProcess, created.dwProcessId};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void summary(const char* what, const std::vector<double>& ms) {
    std::printf("  %-58s %7.1f ms  (min %.1f, max %.1f, %zu runs)\n", what, median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                ms.size());
}

int terminate(int rounds) {
    std::vector<double> closedAtOnce, waitedOn;
    for (int round = 0; round < rounds; ++round) {
        for (const bool wait : {round % 2 == 0, round % 2 != 0}) {
            const Child child = startSleeper();
            TerminateProcess(child.process, 9);
            const std::int64_t ended = wallNanoseconds();
            if (wait) WaitForSingleObject(child.process, 5000);
            CloseHandle(child.process);
            const Linger linger = watch(child.pid, 10000);
            if (linger.gone == 0) {
                std::fprintf(stderr, "pid_linger: pid %lu still opens after 10 s\n", child.pid);
                return 1;
            }
            (wait ? waitedOn : closedAtOnce).push_back((linger.gone - ended) / 1e6);
        }
    }
    summary("TerminateProcess, handle closed at once: pid opens for", closedAtOnce);
    summary("TerminateProcess, end waited on, then closed: pid opens for", waitedOn);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "sleep") {
        if (argc == 2) std::printf("%lu\n", GetCurrentProcessId());
        std::fflush(stdout);
        Sleep(INFINITE);
        return 0;
    }
    if (mode == "terminate") return terminate(argc > 2 ? std::max(3, std::atoi(argv[2])) : 15);
    if (mode == "watch" && argc > 2) {
        const Linger linger = watch(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)), 20000);
        if (linger.gone == 0) return 1;
        std::printf("%lld %lld\n", static_cast<long long>(linger.exitSeen),
                    static_cast<long long>(linger.gone));
        return 0;
    }
    std::fprintf(stderr, "usage: pid_linger sleep | terminate [rounds] | watch PID\n");
    return 2;
}
