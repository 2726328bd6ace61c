// The editor's lightmap bake of the sample map E1L2 (the pillar hall) at
// resolutions 2 and 4, with the default settings and with reflected light,
// on 1, 2, 4 and 8 workers; after the runs, the speed-up of each worker
// count over one worker, beside the goal of 0.75 x min(8, cores). On a busy
// machine, --benchmark_repetitions=3 takes the fastest of three runs.
#include "bench/bench_runs.h"
#include "bench/bench_support.h"
#include "editor/model/editor_services.h"
#include "editor/model/lightmap/lightmap_builder.h"
#include "editor/model/lightmap_image.h"
#include "tests/editor/model/lightmap/lightmap_test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <tuple>

namespace {

void BM_BakeE1L2(benchmark::State& state)
{
    const int resolution = int(state.range(0));
    const bool reflected = state.range(1) != 0;
    const unsigned workers = unsigned(state.range(2));
    LIGHTMAPTEST_DefaultSettings();
    SETTINGS_SetLightMapResolution(resolution);
    SETTINGS_SetReflectedLighting(reflected);
    QuietOutput quiet;
    for (auto _ : state) {
        uint32_t milliseconds = 0;
        if (!editor::LIGHTMAP_BuildLightMapOn(workers, milliseconds)) {
            state.SkipWithError("the lightmap was refused");
            break;
        }
    }
    state.counters["texels"] = double(editor::LIGHTMAP_GetWidth()) * editor::LIGHTMAP_GetHeight();
}

// Resolution, reflected light (0 or 1), workers.
void Arguments(benchmark::internal::Benchmark* benchmark)
{
    for (int resolution : {2, 4})
        for (int reflected : {0, 1})
            for (int workers : {1, 2, 4, 8})
                benchmark->Args({resolution, reflected, workers});
}

BENCHMARK(BM_BakeE1L2)->Apply(Arguments)->ArgNames({"resolution", "reflected", "workers"})->UseRealTime()
    ->Unit(benchmark::kMillisecond)->MinTime(BENCH_MinTime(1.0));

// The console report, then a table of speed-ups over one worker.
class SpeedUpReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    SpeedUpReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            int resolution = 0, reflected = 0, workers = 0;
            if (run.error_occurred || run.run_type != Run::RT_Iteration ||
                sscanf(run.run_name.args.c_str(), "resolution:%d/reflected:%d/workers:%d", &resolution, &reflected,
                       &workers) != 3)
                continue;
            // With repetitions, the fastest: other work on the machine only
            // ever slows a run down.
            const double time = run.GetAdjustedRealTime();
            auto [entry, added] = m_times[{resolution, reflected}].emplace(workers, time);
            if (!added)
                entry->second = std::min(entry->second, time);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const double goal = 0.75 * std::min(8u, cores);
        printf("\nSpeed-up over one worker (%u cores; the goal for 8 workers: %.2fx)\n", cores, goal);
        printf("%-28s %8s %8s %8s %8s\n", "E1L2", "1", "2", "4", "8");
        for (const auto& [key, times] : m_times) {
            const auto one = times.find(1);
            if (one == times.end())
                continue;
            char name[64];
            snprintf(name, sizeof(name), "resolution %d, %s", std::get<0>(key),
                     std::get<1>(key) ? "reflected light" : "defaults");
            printf("%-28s", name);
            for (int workers : {1, 2, 4, 8}) {
                const auto time = times.find(workers);
                if (time == times.end())
                    printf(" %8s", "-");
                else
                    printf(" %7.2fx", one->second / time->second);
            }
            const auto eight = times.find(8);
            if (eight != times.end())
                printf("  %s", one->second / eight->second >= goal ? "meets the goal" : "BELOW THE GOAL");
            printf("\n");
        }
        fflush(stdout);
    }

private:
    std::map<std::tuple<int, int>, std::map<int, double>> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    EDITOR_ResetServices();
    std::string error;
    bool loaded;
    {
        QuietOutput quiet;
        loaded = LIGHTMAPTEST_LoadSampleMap("E1L2", error);
    }
    if (!loaded) {
        fprintf(stderr, "lightmap_bench: %s\n", error.c_str());
        return 1;
    }
    SpeedUpReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
