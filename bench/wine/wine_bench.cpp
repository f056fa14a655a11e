// The benchmarks of the Windows build, run under Wine. Each figure is the ratio of two
// medians measured in this one process, the series interleaved round by round, so that
// a busy machine slows both sides alike:
//   - the CAOS exchange on a persistent connection, beside a bare loop of the very same
//     Windows calls and beside a bare event ping-pong with the same engine process; the
//     bare loop with memcpy for its copies, for the price of the copies that cannot
//     fault; and the default configuration, which opens and closes the four objects
//     every time;
//   - a 1 MiB block copied out of and into a view: the guarded copies beside
//     ReadProcessMemory and WriteProcessMemory on ourselves and beside memcpy;
//   - quenlark-report.exe with no engine and with a healthy engine, beside programs that
//     only start and exit, loading what the report must load;
//   - a healthy report in a fresh process split step by step, beside the floor's start;
//   - each check of a healthy run through Win32System, as a share of the whole run, and
//     the process list both ways Win32System can take it.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/state_before_check.h"
#include "connection/shared_memory_connection.h"
#include "diagnostics/diagnostic_runner.h"
#include "platform/win32/guarded_copy.h"
#include "platform/win32/process_list.h"
#include "platform/win32/win32_system.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/healthy_docking_station.h"
#include "support/registry_sandbox.h"
#include "wire/shared_memory_block.h"

namespace {

using CreatureConnection::ConnectionConfig;
using CreatureConnection::SharedMemoryConnection;

const std::string kScript = "execute\nouts \"DiagnosticTest\"";

// Seconds of a QueryPerformanceCounter count; the count is the same in every process.
double secondsOf(long long count) {
    static const double period = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    return static_cast<double>(count) * period;
}

double now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return secondsOf(counter.QuadPart);
}

// One thing to time: `once` does it once and returns the seconds that count (so that
// setting up state between calls stays out of the figure).
struct Series {
    std::string name;
    std::function<double()> once;
    int batch = 1;
    std::vector<double> perCall{};

    double median() const {
        std::vector<double> sorted = perCall;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
};

// Round by round, each series in turn (the starting one rotating), `batch` calls each.
void measure(std::vector<Series>& series, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < series.size(); ++i) {
            Series& s = series[(i + static_cast<std::size_t>(round)) % series.size()];
            double total = 0.0;
            for (int call = 0; call < s.batch; ++call) total += s.once();
            s.perCall.push_back(total / s.batch);
        }
    }
}

std::function<double()> timed(std::function<void()> body) {
    return [body = std::move(body)] {
        const double start = now();
        body();
        return now() - start;
    };
}

bool allMet = true;

// Met only when positive and at most the goal: zero or less means a side was not measured.
void ratio(const char* what, double value, double goal) {
    const bool measured = value > 0.0;
    const bool met = measured && value <= goal;
    allMet = allMet && met;
    std::printf("  %-58s %7.2fx  (goal <= %.2fx: %s)\n", what, value, goal,
                met        ? "met"
                : measured ? "MISSED"
                           : "MISSED, not measurable");
}

void info(const char* what, double value, const char* unit) {
    std::printf("  %-58s %9.2f%s\n", what, value, unit);
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "quenlark_wine_bench: %s\n", why.c_str());
    std::exit(1);
}

// Under load Wine 8 now and then loses a client: a program that cannot be started, does
// not end, or ends with another code than its own. Such a run is named on standard
// error, left out of the figures and made once more; a second failure in a row ends the
// benchmark. The count is printed at the end.
int lostRuns = 0;

std::function<double()> runOnce(const std::string& program,
                                const std::vector<std::string>& args = {}) {
    return [program, args] {
        for (int attempt = 1;; ++attempt) {
            std::string output;
            DWORD exitCode = 1;
            const double start = now();
            const bool ended = runProgram(program, args, output, exitCode, 30000);
            const double seconds = now() - start;
            if (ended && exitCode == 0) return seconds;
            const std::string why = ended ? "ended with code " + std::to_string(exitCode)
                                          : "did not start or did not end";
            if (attempt == 2) fail(program + " " + why + ", twice in a row");
            ++lostRuns;
            std::fprintf(stderr, "quenlark_wine_bench: %s %s; it runs once more\n", program.c_str(),
                         why.c_str());
        }
    };
}

// The report program beside its floors, in the current session: `rounds` rounds, each
// of `pairs` turns in which every program runs once (the first one rotating), and each
// round's ratio of medians. The floor is a program that loads what the report imports
// (KERNEL32, the C runtime, ADVAPI32); beside it the same with WS2_32, which the report
// loads only for a TCP exchange, the barest program, and the report asked only for its
// usage line.
void programs(const char* session, int rounds, int pairs, double goal) {
    std::vector<double> ratios, winsockCost, bareRatios;
    std::printf("\nquenlark-report.exe, %s: %d rounds of %d interleaved runs each\n", session,
                rounds, pairs);
    std::printf("  %5s %10s %10s %10s %10s %10s %8s\n", "round", "report", "floor", "+WS2_32",
                "bare", "--help", "ratio");
    for (int round = 0; round < rounds; ++round) {
        std::vector<Series> series{{"report", runOnce(reportProgramPath())},
                                   {"floor", runOnce(windowsPath(QUENLARK_BARE_IMPORTS_EXE))},
                                   {"winsock", runOnce(windowsPath(QUENLARK_BARE_WINSOCK_EXE))},
                                   {"bare", runOnce(windowsPath(QUENLARK_BARE_EXIT_EXE))},
                                   {"usage", runOnce(reportProgramPath(), {"--help"})}};
        measure(series, pairs);
        ratios.push_back(series[0].median() / series[1].median());
        winsockCost.push_back(series[2].median() / series[1].median());
        bareRatios.push_back(series[0].median() / series[3].median());
        std::printf("  %5d %8.2fms %8.2fms %8.2fms %8.2fms %8.2fms %7.2fx\n", round + 1,
                    series[0].median() * 1e3, series[1].median() * 1e3, series[2].median() * 1e3,
                    series[3].median() * 1e3, series[4].median() * 1e3, ratios.back());
    }
    const auto middle = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("  report over its floor: rounds from %.2fx to %.2fx\n",
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    info("floor that also loads WS2_32 over the floor (median round)", middle(winsockCost), "x");
    info("report over the barest start-and-exit (median round)", middle(bareRatios), "x");
    const std::string what = std::string("report over its floor (median round), ") + session;
    if (goal > 0) {
        ratio(what.c_str(), middle(ratios), goal);
    } else {
        info(what.c_str(), middle(ratios), "x");
    }
}

// One run of a program that writes "stamps" and its QueryPerformanceCounter counts to
// standard error: when it was started and seen to end, and its stamps, in seconds. A run
// that Wine lost is made once more, as in runOnce.
struct StampedRun {
    double started = 0.0;
    double ended = 0.0;
    std::vector<double> stamps;
};

StampedRun runStamped(const std::string& program) {
    for (int attempt = 1;; ++attempt) {
        std::string output, errors;
        DWORD exitCode = 1;
        StampedRun run;
        run.started = now();
        const bool ended = runProgram(program, {}, output, errors, exitCode, 30000);
        run.ended = now();
        const std::size_t at = errors.find("stamps ");
        if (ended && exitCode == 0 && at != std::string::npos) {
            std::istringstream counts(errors.substr(at + 7));
            for (long long count = 0; counts >> count;) run.stamps.push_back(secondsOf(count));
            if (!run.stamps.empty()) return run;
        }
        if (attempt == 2) fail(program + " gave no stamps, twice in a row");
        ++lostRuns;
        std::fprintf(stderr, "quenlark_wine_bench: %s gave no stamps; it runs once more\n",
                     program.c_str());
    }
}

// Where a healthy report's time goes in a fresh process: the report's run with a stamp
// after each step (report_phases.cpp) beside the floor that stamps the start of its main,
// `pairs` turns each (the first one alternating). Each step's figure is its median.
void phases(int pairs) {
    const std::string report = windowsPath(QUENLARK_REPORT_PHASES_EXE);
    const std::string floorProgram = windowsPath(QUENLARK_BARE_STAMP_EXE);
    const auto table = DiagnosticRunner::checks();
    std::vector<std::string> steps{"set-up: crash report, output mode, runner"};
    for (const auto& check : table) steps.emplace_back(check.name);
    steps.emplace_back("the verdict and the text");
    steps.emplace_back("the write");
    std::vector<double> floorWhole, floorToMain, floorAfterMain, reportWhole, reportToMain,
        reportAfterWrite;
    std::vector<std::vector<double>> stepTimes(steps.size());
    for (int pair = 0; pair < pairs; ++pair) {
        for (int side = 0; side < 2; ++side) {
            if ((pair + side) % 2 == 0) {
                const StampedRun run = runStamped(floorProgram);
                floorWhole.push_back(run.ended - run.started);
                floorToMain.push_back(run.stamps.front() - run.started);
                floorAfterMain.push_back(run.ended - run.stamps.front());
                continue;
            }
            const StampedRun run = runStamped(report);
            if (run.stamps.size() != steps.size() + 1) fail("report-phases: wrong stamp count");
            reportWhole.push_back(run.ended - run.started);
            reportToMain.push_back(run.stamps.front() - run.started);
            for (std::size_t i = 0; i < steps.size(); ++i) {
                stepTimes[i].push_back(run.stamps[i + 1] - run.stamps[i]);
            }
            reportAfterWrite.push_back(run.ended - run.stamps.back());
        }
    }
    const auto middle = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("\nA healthy report in a fresh process, step by step: %d alternating pairs\n",
                pairs);
    std::printf("  %-44s %8s %8s\n", "", "floor", "report");
    std::printf("  %-44s %6.2fms %6.2fms\n", "from its start to main", middle(floorToMain) * 1e3,
                middle(reportToMain) * 1e3);
    double sum = 0.0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double step = middle(stepTimes[i]);
        sum += step;
        std::printf("  %-44s %8s %6.3fms\n", steps[i].c_str(), "", step * 1e3);
    }
    std::printf("  %-44s %6.2fms %6.2fms\n", "from main's end (floor) or the write to exit",
                middle(floorAfterMain) * 1e3, middle(reportAfterWrite) * 1e3);
    std::printf("  %-44s %6.2fms %6.2fms\n", "whole", middle(floorWhole) * 1e3,
                middle(reportWhole) * 1e3);
    info("the report's steps, summed (ms)", sum * 1e3, " ms");
    info("report over the floor, medians of the whole runs",
         middle(reportWhole) / middle(floorWhole), "x");
}

// How the bare loop copies into and out of the block: with the guarded copy that cannot
// fault, as Win32System does, or with plain memcpy.
enum class Copies { Safe, Plain };

// The same Windows calls as one persistent exchange, in the same order, on handles
// opened once, with nothing of ours around them: the header read once before the
// request, the script with its NUL and its size written, the engine's pid read once the
// request is signalled, then the header and the reply read. With Copies::Plain the
// copies are memcpy instead, to show what the guarded copies cost.
class BareExchange {
public:
    BareExchange() {
        const auto names = CreatureConnection::objectNamesFor("Docking Station");
        mutex_ = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, names.mutex.c_str());
        request_ = OpenEventA(EVENT_ALL_ACCESS, FALSE, names.request.c_str());
        result_ = OpenEventA(EVENT_ALL_ACCESS, FALSE, names.result.c_str());
        mapping_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, names.memory.c_str());
        if (!mutex_ || !request_ || !result_ || !mapping_) fail("cannot open the engine's objects");
        view_ = static_cast<std::byte*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (view_ == nullptr) fail("cannot map the engine's block");
        requestBytes_.assign(kScript.begin(), kScript.end());
        requestBytes_.push_back('\0');
    }
    ~BareExchange() {
        UnmapViewOfFile(view_);
        for (HANDLE handle : {mapping_, result_, request_, mutex_}) CloseHandle(handle);
    }
    BareExchange(const BareExchange&) = delete;
    BareExchange& operator=(const BareExchange&) = delete;

    void exchange(std::string& reply, Copies copies) {
        if (WaitForSingleObject(mutex_, 5000) != WAIT_OBJECT_0) fail("bare: no mutex");
        std::byte header[CreatureConnection::kBlockHeaderSize];
        copyOut(copies, view_, header, sizeof header);
        if (CreatureConnection::loadField(header, CreatureConnection::kBufferSizeOffset) <=
            kScript.size()) {
            fail("bare: the block is too small");
        }
        copyIn(copies, view_ + CreatureConnection::kDataOffset, requestBytes_.data(),
               requestBytes_.size());
        const auto sent = static_cast<std::uint32_t>(requestBytes_.size());
        copyIn(copies, view_ + CreatureConnection::kDataSizeOffset, &sent, sizeof sent);
        ResetEvent(result_);
        SetEvent(request_);
        std::uint32_t pid = 0;
        copyOut(copies, view_ + CreatureConnection::kProcessIdOffset, &pid, sizeof pid);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        const HANDLE handles[2] = {result_, process};
        if (WaitForMultipleObjects(2, handles, FALSE, 5000) != WAIT_OBJECT_0)
            fail("bare: no reply");
        CloseHandle(process);
        copyOut(copies, view_, header, sizeof header);
        const std::uint32_t size =
            std::min(CreatureConnection::loadField(header, CreatureConnection::kDataSizeOffset),
                     CreatureConnection::loadField(header, CreatureConnection::kBufferSizeOffset));
        reply.resize(size);
        copyOut(copies, view_ + CreatureConnection::kDataOffset, reply.data(), size);
        ReleaseMutex(mutex_);
    }

    // The floor of the transport: one signal there and one back, nothing else.
    void pingPong() {
        SetEvent(request_);
        if (WaitForSingleObject(result_, 5000) != WAIT_OBJECT_0) fail("ping-pong: no answer");
    }

private:
    static void copyOut(Copies copies, const void* from, void* to, std::size_t bytes) {
        if (copies == Copies::Plain) {
            std::memcpy(to, from, bytes);
        } else if (!guardedCopy(to, from, bytes)) {
            fail("bare: a guarded copy out of the block failed");
        }
    }
    static void copyIn(Copies copies, void* to, const void* from, std::size_t bytes) {
        if (copies == Copies::Plain) {
            std::memcpy(to, from, bytes);
        } else if (!guardedCopy(to, from, bytes)) {
            fail("bare: a guarded copy into the block failed");
        }
    }

    HANDLE mutex_ = nullptr, request_ = nullptr, result_ = nullptr, mapping_ = nullptr;
    std::byte* view_ = nullptr;
    std::string requestBytes_;
};

void exchanges(int rounds) {
    Win32System system;
    SharedMemoryConnection persistent(system);
    ConnectionConfig config;
    config.persistent = true;
    persistent.setConfig(config);
    if (!persistent.connect()) fail("cannot connect: " + persistent.getStatus().lastError);
    SharedMemoryConnection reopening(system);  // the default configuration
    BareExchange bare;

    std::string reply;
    std::int32_t code = 0;
    if (!persistent.execute(kScript, reply, code) || reply.rfind("DiagnosticTest", 0) != 0) {
        fail("the exchange does not work: " + persistent.getStatus().lastError);
    }
    std::string bareReply, plainReply;
    bare.exchange(bareReply, Copies::Safe);
    bare.exchange(plainReply, Copies::Plain);
    if (bareReply != reply || plainReply != reply) fail("a bare exchange reads another reply");

    std::vector<Series> series{
        {"persistent", timed([&] { persistent.execute(kScript, reply, code); }), 200},
        {"bare", timed([&] { bare.exchange(bareReply, Copies::Safe); }), 200},
        {"plain", timed([&] { bare.exchange(plainReply, Copies::Plain); }), 200},
        {"ping-pong", timed([&] { bare.pingPong(); }), 200},
        {"reopening", timed([&] { reopening.execute(kScript, reply, code); }), 200},
    };
    measure(series, rounds);
    const double ours = series[0].median(), same = series[1].median(), plain = series[2].median(),
                 ping = series[3].median(), reopen = series[4].median();
    std::printf("\nThe CAOS exchange against the engine emulator\n");
    info("execute, persistent connection (us)", ours * 1e6, " us");
    info("the same Windows calls, bare (us)", same * 1e6, " us");
    info("the same, the copies by memcpy (us)", plain * 1e6, " us");
    info("event ping-pong with the same process (us)", ping * 1e6, " us");
    info("execute, default configuration: reopens all four (us)", reopen * 1e6, " us");
    // A guard: both sides make the same calls, so anything above 1 is our own code.
    ratio("persistent execute over the bare same-calls loop", ours / same, 1.10);
    // The floor: two signals are all any exchange needs; ours also takes the mutex, opens
    // the engine's process to watch it and copies both texts.
    ratio("persistent execute over the ping-pong", ours / ping, 4.0);
    // What the copies that cannot fault cost beside plain ones (no goal).
    info("bare loop, guarded copies over memcpy", same / plain, "x");
    info("default configuration over persistent execute", reopen / ours, "x");
}

// A whole 1 MiB block copied out of and into a mapped view, the guarded copies of
// Win32System beside what it used before them (ReadProcessMemory and WriteProcessMemory
// on this process, which go through the wineserver) and beside memcpy.
void blockCopies(int rounds) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(kBlock), nullptr);
    if (mapping == nullptr) fail("cannot make a 1 MiB mapping");
    auto* view = static_cast<std::byte*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (view == nullptr) fail("cannot map the 1 MiB mapping");
    std::vector<std::byte> buffer(kBlock, std::byte{0x5A});
    Win32System system;
    const auto processCopy = [&](bool out) {
        SIZE_T copied = 0;
        const BOOL done =
            out ? ReadProcessMemory(GetCurrentProcess(), view, buffer.data(), kBlock, &copied)
                : WriteProcessMemory(GetCurrentProcess(), view, buffer.data(), kBlock, &copied);
        if (!done || copied != kBlock) fail("a process-memory copy of the block failed");
    };
    std::vector<Series> series{
        {"guarded out", timed([&] {
             if (!system.copyFromView(view, buffer)) fail("a guarded copy out failed");
         }),
         4},
        {"ReadProcessMemory", timed([&] { processCopy(true); }), 4},
        {"memcpy out", timed([&] { std::memcpy(buffer.data(), view, kBlock); }), 4},
        {"guarded in", timed([&] {
             if (!system.copyToView(view, buffer)) fail("a guarded copy in failed");
         }),
         4},
        {"WriteProcessMemory", timed([&] { processCopy(false); }), 4},
        {"memcpy in", timed([&] { std::memcpy(view, buffer.data(), kBlock); }), 4},
    };
    measure(series, rounds);
    std::printf("\nA 1 MiB block copied out of and into a mapped view\n");
    const char* const labels[] = {
        "out: guarded copy (us)", "out: ReadProcessMemory on ourselves (us)", "out: memcpy (us)",
        "in: guarded copy (us)",  "in: WriteProcessMemory on ourselves (us)", "in: memcpy (us)"};
    for (std::size_t i = 0; i < series.size(); ++i)
        info(labels[i], series[i].median() * 1e6, " us");
    // What it replaced: the guarded copy must be no slower than the copy through the server.
    ratio("out: guarded copy over ReadProcessMemory", series[0].median() / series[1].median(), 1.0);
    ratio("in: guarded copy over WriteProcessMemory", series[3].median() / series[4].median(), 1.0);
    info("out: guarded copy over memcpy", series[0].median() / series[2].median(), "x");
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

void checks(int rounds) {
    Win32System system;
    DiagnosticRunner runner(system);
    runner.runAll();
    if (runner.results.empty() || runner.results.back().status != DiagnosticStatus::Pass) {
        fail("the healthy run does not pass its connection test");
    }

    const auto table = DiagnosticRunner::checks();
    std::vector<RunnerState> before;
    for (std::size_t i = 0; i < table.size(); ++i) before.push_back(stateBeforeCheck(runner, i));

    std::vector<Series> series{{"runAll", timed([&] { runner.runAll(); }), 10}};
    for (std::size_t i = 0; i < table.size(); ++i) {
        series.push_back({std::string(table[i].name),
                          [&, i] {
                              runner.state() = before[i];
                              const double start = now();
                              (runner.*table[i].run)();
                              return now() - start;
                          },
                          10});
    }
    measure(series, rounds);
    const double whole = series[0].median();
    std::printf("\nA healthy run through Win32System, each check timed alone\n");
    info("runAll (us)", whole * 1e6, " us");
    double sum = 0.0;
    for (std::size_t i = 1; i < series.size(); ++i) sum += series[i].median();
    for (std::size_t i = 1; i < series.size(); ++i) {
        std::printf("  %-28s %10.2f us  %5.1f%%\n", series[i].name.c_str(),
                    series[i].median() * 1e6, 100.0 * series[i].median() / sum);
    }
    info("sum of the checks alone / whole run", sum / whole, "x");
}

// The process list both ways Win32System can take it, interleaved.
void snapshots(int rounds) {
    const SystemInformationQuery query = ntdllSystemInformationQuery();
    std::size_t toolhelpCount = 0, systemCount = 0;
    std::vector<Series> series{
        {"toolhelp", timed([&] { toolhelpCount = processesFromToolhelp().value().size(); }), 20},
        {"system",
         timed([&] { systemCount = processesFromSystemInformation(query).value().size(); }), 20}};
    measure(series, rounds);
    std::printf("\nThe process list (%zu processes by Toolhelp, %zu by the other call)\n",
                toolhelpCount, systemCount);
    info("Toolhelp snapshot walked with Process32NextW (us)", series[0].median() * 1e6, " us");
    info("NtQuerySystemInformation, what Win32System uses (us)", series[1].median() * 1e6, " us");
    info("NtQuerySystemInformation over Toolhelp", series[1].median() / series[0].median(), "x");
}

}  // namespace

int main(int argc, char** argv) {
    // Rounds per figure; more give steadier medians.
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    RegistrySandbox sandbox;

    blockCopies(rounds);
    programs("no engine", 5, rounds, 0.0);
    {
        HealthyDockingStation docking;
        if (!docking.ready()) fail("no healthy Docking Station: " + docking.error());
        programs("healthy engine", 7, rounds, 1.15);
        phases(4 * rounds);
        exchanges(rounds);
        snapshots(rounds);
        checks(rounds);
    }
    std::printf("\nRuns of a program that Wine lost and that were made again: %d\n", lostRuns);
    std::printf("%s\n", allMet ? "All Wine goals met." : "Some Wine goals MISSED.");
    return 0;
}
