// Growth: a run with more and more processes in the snapshot, and one machine.cfg
// lookup in longer and longer files. The time per item must stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "diagnostics/diagnostic_runner.h"
#include "diagnostics/machine_cfg.h"
#include "platform/emulated/emulated_system.h"
#include "platform/file_read_limit.h"
#include "tests/support/healthy_session.h"

namespace {

// A healthy session and state.range(0) other processes beside the engine.
void RunAll_Processes(benchmark::State& state) {
    EmulatedSystem system;
    installHealthySession(system);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        EmulatedSystem::ProcessSetup process;
        process.exeName =
            u"svchost" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".exe";
        process.imagePath = "C:\\Windows\\System32\\svchost.exe";
        system.addProcess(process);
    }
    DiagnosticRunner runner(system);
    for (auto _ : state) {
        runner.runAll();
        benchmark::DoNotOptimize(runner.results.data());
    }
}
BENCHMARK(RunAll_Processes)->Arg(0)->Arg(1000)->Arg(3000)->Arg(10000);

// A machine.cfg of state.range(0) lines, the wanted key last. With state.range(1) 0 each
// line has a key of its own (the worst case for the reader, which keeps every pair);
// otherwise the lines cycle through that many keys, as a real file's few keys would. The
// largest file stays within the most that a file read takes (a larger one is refused at
// once, which would time the refusal, not the lookup); a run that does not find the
// wanted value is an error, not a figure.
void ReadCfgValue_Lines(benchmark::State& state) {
    const std::string path = "C:\\Games\\Docking Station\\machine.cfg";
    const std::int64_t keys = state.range(1);
    std::string contents;
    for (std::int64_t i = 1; i < state.range(0); ++i) {
        const std::string key = std::to_string(keys == 0 ? i : i % keys);
        contents += "\"Key " + key + "\" \"C:\\Games\\Value " + std::to_string(i) + "\"\r\n";
    }
    contents += "\"Game Name\" \"Docking Station\"\r\n";
    if (!fileSizeReadable(contents.size())) {
        state.SkipWithError("machine.cfg larger than a file read takes");
        return;
    }
    EmulatedSystem system;
    system.addFile(path, std::move(contents));
    if (readCfgValue(system, "Game Name", path) != "Docking Station") {
        state.SkipWithError("the wanted value was not read");
        return;
    }
    for (auto _ : state) {
        std::string value = readCfgValue(system, "Game Name", path);
        benchmark::DoNotOptimize(value.data());
    }
}
BENCHMARK(ReadCfgValue_Lines)
    ->ArgsProduct({{100, 2000, 20000}, {0, 20}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
