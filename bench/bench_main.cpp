// Runs the native benchmarks and then prints every figure as a ratio of two medians
// measured in this same run (the machines are shared and noisy, so absolute times
// only give the scale). The goals are the ones docs/performance.md states.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/diagnostic_runner.h"

namespace {

// Keeps the console output and remembers each benchmark's median real time.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    MedianCollector() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            medians[name] = run.GetAdjustedRealTime() * secondsPer(run.time_unit);
        }
    }

    std::map<std::string, double> medians;

private:
    static double secondsPer(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-9;
            case benchmark::kMicrosecond: return 1e-6;
            case benchmark::kMillisecond: return 1e-3;
            case benchmark::kSecond: return 1.0;
        }
        return 1.0;
    }
};

struct Figures {
    const std::map<std::string, double>& medians;
    bool allMet = true;

    double at(const std::string& name) const {
        const auto found = medians.find(name);
        return found == medians.end() ? 0.0 : found->second;
    }
    // A ratio of two times is met only when it is positive and at most the goal: a
    // value of zero or less means one side could not be measured (its cost was lost in
    // the noise), which proves nothing.
    void ratio(const char* what, double value, double goal) {
        const bool measured = value > 0.0;
        const bool met = measured && value <= goal;
        allMet = allMet && met;
        std::printf("  %-58s %7.2fx  (goal <= %.2fx: %s)\n", what, value, goal,
                    met        ? "met"
                    : measured ? "MISSED"
                               : "MISSED, not measurable");
    }
    static void info(const char* what, double value, const char* unit) {
        std::printf("  %-58s %7.2f%s\n", what, value, unit);
    }
};

void wholeRun(Figures& f) {
    const double noEngine = f.at("RunAll_NoEngine");
    const double healthy = f.at("RunAll_HealthyEngine");
    std::printf("\nA whole run on EmulatedSystem\n");
    Figures::info("runAll, no engine (us)", noEngine * 1e6, " us");
    Figures::info("runAll, healthy engine (us)", healthy * 1e6, " us");
    Figures::info("healthy engine / no engine", healthy / noEngine, "x");

    std::printf("\nEach check of a healthy run, timed alone, as a share of all of them\n");
    const auto table = DiagnosticRunner::checks();
    std::vector<double> checks;
    double sum = 0.0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        checks.push_back(f.at("Check_HealthyEngine/" + std::to_string(i)));
        sum += checks.back();
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string name(table[i].name);
        std::printf("  %-28s %8.2f us  %5.1f%%\n", name.c_str(), checks[i] * 1e6,
                    100.0 * checks[i] / sum);
    }
    Figures::info("sum of the checks alone / whole healthy run", sum / healthy, "x");
}

// The cost of one more process in the snapshot, as the slope between two sizes: with a
// thousand processes and more, each adds tens of microseconds to a run of about fifteen,
// so the difference stands far above the run's own spread (at ten it does not).
void processGrowth(Figures& f) {
    std::printf("\nGrowth with the snapshot (time per process between two sizes)\n");
    const double at0 = f.at("RunAll_Processes/0");
    const double at1000 = f.at("RunAll_Processes/1000");
    const double at3000 = f.at("RunAll_Processes/3000");
    const double at10000 = f.at("RunAll_Processes/10000");
    const double first = (at1000 - at0) / 1000;
    const double middle = (at3000 - at1000) / 2000;
    const double last = (at10000 - at3000) / 7000;
    const double wide = (at10000 - at1000) / 9000;
    Figures::info("runAll with no other process (us)", at0 * 1e6, " us");
    Figures::info("runAll: each process from 0 to 1,000", first * 1e9, " ns");
    Figures::info("runAll: each process from 1,000 to 3,000", middle * 1e9, " ns");
    Figures::info("runAll: each process from 3,000 to 10,000", last * 1e9, " ns");
    Figures::info("runAll: each process from 1,000 to 10,000", wide * 1e9, " ns");
    f.ratio("runAll per process, 1,000 to 10,000 over 0 to 1,000", wide / first, 1.5);
}

void machineCfgGrowth(Figures& f) {
    std::printf("\nGrowth with machine.cfg (time per line, largest over smallest)\n");
    for (const char* shape : {"0", "20"}) {
        const std::string suffix = std::string("/") + shape;
        const char* label = shape[0] == '0' ? "a key per line" : "20 keys repeated";
        const double perLine100 = f.at("ReadCfgValue_Lines/100" + suffix) / 100;
        const double perLine2k = f.at("ReadCfgValue_Lines/2000" + suffix) / 2000;
        const double perLine20k = f.at("ReadCfgValue_Lines/20000" + suffix) / 20000;
        for (const auto& [lines, perLine] :
             {std::pair{"100", perLine100}, {"2,000", perLine2k}, {"20,000", perLine20k}}) {
            const std::string what =
                std::string("readCfgValue (") + label + "): each line, " + lines + " lines";
            Figures::info(what.c_str(), perLine * 1e9, " ns");
        }
        const std::string what =
            std::string("readCfgValue (") + label + ") per line, 20,000 over 100";
        f.ratio(what.c_str(), perLine20k / perLine100, 1.5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Medians of interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args{argv[0]};
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(repetitions.data());
    args.push_back(interleave.data());
    args.push_back(aggregates.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    Figures f{collector.medians};
    // A filter on the command line may leave a section's benchmarks out: it is skipped.
    if (f.at("RunAll_NoEngine") > 0.0 && f.at("RunAll_HealthyEngine") > 0.0) wholeRun(f);
    if (f.at("RunAll_Processes/0") > 0.0) processGrowth(f);
    if (f.at("ReadCfgValue_Lines/100/0") > 0.0) machineCfgGrowth(f);

    std::printf("\n%s\n", f.allMet ? "All native goals met." : "Some native goals MISSED.");
    return 0;
}
