// A whole run of the checks on EmulatedSystem: with no engine (the cost of our own
// code around the system calls), with a healthy engine, and each check on its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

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

using Check = void (DiagnosticRunner::*)();
constexpr Check kChecks[] = {
    &DiagnosticRunner::checkPlatform,
    &DiagnosticRunner::checkEngineProcesses,
    &DiagnosticRunner::detectRunningGame,
    &DiagnosticRunner::checkDefaultGame,
    &DiagnosticRunner::analyzeRegistryMismatches,
    &DiagnosticRunner::checkSharedMemory,
    &DiagnosticRunner::checkConnection,
};

// Check number state.range(0) of a healthy run, timed alone: before each call the
// runner holds exactly what the checks before it left (restored untimed).
void Check_HealthyEngine(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    EmulatedSystem system;
    installHealthySession(system);
    DiagnosticRunner runner(system);
    runner.runAll();
    runner.results.clear();
    runner.processes.clear();
    runner.registryFixes.clear();
    runner.detectedGame.clear();
    runner.mainDirectory.clear();
    runner.catalogueDirectory.clear();
    for (std::size_t i = 0; i < index; ++i) (runner.*kChecks[i])();
    const std::vector<DiagnosticResult> results = runner.results;
    const std::vector<EngineProcessInfo> processes = runner.processes;
    const std::vector<RegistryFix> fixes = runner.registryFixes;
    const std::string game = runner.detectedGame;
    const std::string main = runner.mainDirectory;
    const std::string catalogue = runner.catalogueDirectory;

    for (auto _ : state) {
        runner.results = results;
        runner.processes = processes;
        runner.registryFixes = fixes;
        runner.detectedGame = game;
        runner.mainDirectory = main;
        runner.catalogueDirectory = catalogue;
        const auto start = std::chrono::steady_clock::now();
        (runner.*kChecks[index])();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(Check_HealthyEngine)->DenseRange(0, 6)->UseManualTime();

}  // namespace
