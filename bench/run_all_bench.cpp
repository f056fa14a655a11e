// A whole run of the checks on EmulatedSystem: with no engine (the cost of our own
// code around the system calls), with a healthy engine, and each check on its own.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/state_before_check.h"
#include "diagnostics/diagnostic_runner.h"
#include "platform/emulated/emulated_system.h"
#include "tests/support/healthy_session.h"

namespace {

void RunAll_NoEngine(benchmark::State& state) {
    EmulatedSystem system;
    DiagnosticRunner runner(system);
    for (auto _ : state) {
        runner.runAll();
        benchmark::DoNotOptimize(runner.results.data());
    }
}
BENCHMARK(RunAll_NoEngine);

void RunAll_HealthyEngine(benchmark::State& state) {
    EmulatedSystem system;
    installHealthySession(system);
    DiagnosticRunner runner(system);
    for (auto _ : state) {
        runner.runAll();
        benchmark::DoNotOptimize(runner.results.data());
    }
}
BENCHMARK(RunAll_HealthyEngine);

// Check number state.range(0) of a healthy run, timed alone: before each call the
// runner holds exactly what the checks before it left (restored untimed).
void Check_HealthyEngine(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    EmulatedSystem system;
    installHealthySession(system);
    DiagnosticRunner runner(system);
    runner.runAll();
    const RunnerState before = stateBeforeCheck(runner, index);
    const DiagnosticRunner::Check check = DiagnosticRunner::checks()[index].run;

    for (auto _ : state) {
        runner.state() = before;
        const auto start = std::chrono::steady_clock::now();
        (runner.*check)();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(Check_HealthyEngine)
    ->DenseRange(0, static_cast<int>(DiagnosticRunner::checks().size()) - 1)
    ->UseManualTime();

}  // namespace
