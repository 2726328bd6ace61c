// What a player feels of the frame rate: a minute of E1L1 played in the
// whole game (started in this process as its program starts it, on SDL's
// offscreen driver and Mesa's software OpenGL with two rasteriser threads
// unless LP_NUM_THREADS says otherwise), the player invulnerable and
// standing at the start while the sentry shoots at him and the grunts walk
// the hall. The main loop runs on the real clock, so each pass runs the
// ticks that fell due while the last frame was drawn, as in the game: a
// pass is the time from one frame shown to the next. It reports the median
// pass, the 99th percentile and the longest beside each other, and the
// longest over the median (a stall shows there even when the median is
// good). With QUARN_BENCH_QUICK (the test suite's run) it plays two seconds.
#include "bench/bench_runs.h"
#include "bench/bench_support.h"
#include "core/game.h"
#include "core/main_loop.h"
#include "core/map_state.h"
#include "programs/quarn/main.h"
#include "game/play/player.h"
#include "game/script/game_script.h"
#include "tests/support/game_start.h"
#include "tests/support/test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int bench_TICKS_PER_SECOND = 60;

// The game, started once for the program's life (one game per process).
std::unique_ptr<TempFolder> bench_home;
bool bench_started = false;

bool bench_StartGame()
{
    if (bench_home)
        return bench_started;
    setenv("LP_NUM_THREADS", "2", 0);
    bench_home = std::make_unique<TempFolder>();
    GameStart start;
    start.title = false;
    const GameStarted game = TEST_StartGame(bench_home->Path().string(), {"+cht_invulnerable", "1", "+map", "E1L1"}, start);
    if (!game.services)
        return false;
    // The map loads (its progress lines go nowhere) and its start-up
    // script lets the player go.
    QuietOutput quiet;
    MAIN_StartLoop();
    for (int pass = 0; pass < 100000; ++pass) {
        if (MAPSTATE_Get() == MAPSTATE_RUNNING && PLAYER_GetPlayer() && GAMESCRIPT_GetFreezeAction() == 0 &&
            !GAME_IsPaused()) {
            bench_started = true;
            break;
        }
        MAIN_RunPass();
    }
    return bench_started;
}

double bench_Percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    const size_t index = std::min(sorted.size() - 1, size_t(fraction * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

void BM_E1L1MinuteOfPlay(benchmark::State& state)
{
    if (!bench_StartGame()) {
        state.SkipWithError("the game did not start E1L1 (no OpenGL or no sample data?)");
        return;
    }
    const int seconds = BENCH_Quick() ? 2 : 60;
    std::vector<double> passes;
    for (auto _ : state) {
        passes.clear();
        const uint32_t first = GAME_GetTicks();
        while (GAME_GetTicks() - first < uint32_t(seconds * bench_TICKS_PER_SECOND) &&
               MAPSTATE_Get() == MAPSTATE_RUNNING) {
            const auto start = std::chrono::steady_clock::now();
            MAIN_RunPass();
            passes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    if (passes.empty()) {
        state.SkipWithError("E1L1 stopped running");
        return;
    }
    std::sort(passes.begin(), passes.end());
    const double median = bench_Percentile(passes, 0.5), p99 = bench_Percentile(passes, 0.99),
                 longest = passes.back();
    state.counters["frames"] = double(passes.size());
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["longest_ms"] = longest;
    state.counters["longest_over_median"] = median > 0 ? longest / median : 0.0;
    printf("E1L1, %d s of play: %zu frames, median %.1f ms, 99th percentile %.1f ms, longest %.1f ms (%.1f x the "
           "median)\n",
           seconds, passes.size(), median, p99, longest, median > 0 ? longest / median : 0.0);
}
BENCHMARK(BM_E1L1MinuteOfPlay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The game ends as its program ends it, before its user folder goes.
    if (bench_home)
        MAIN_Destruct();
    bench_home.reset();
    return 0;
}
