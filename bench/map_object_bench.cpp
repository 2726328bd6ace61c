// The object tick of a busy map: the sample map E1L2 with 1,000 grunts
// walking among its pillars by their script and 1,000 bolts flying at 8
// units a tick, each sent off again from where it started whenever it
// strikes something, among the map's lights. One iteration is one object
// tick; the serial pass (the Tick callbacks on the main thread) and the
// threaded pass (the workers' lighting) are also timed apart.
//
// Run on two cores as the target machine has them:
//   taskset -c 0,1 build/bench/map_object_bench --benchmark_repetitions=9
// Time is wall-clock time; CPU is the time of every thread of the process
// together, which on a machine busy with other work tells what the tick
// asks of the two cores when the wall-clock time cannot: the serial pass's
// CPU plus half the threaded pass's is the tick on two cores of its own.
#include "bench/bench_runs.h"
#include "game/play/map_object.h"
#include "tests/game/play/game_world.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/object_workers.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>

namespace {

constexpr int MONSTERS = 1000;
constexpr int BOLTS = 1000;

// The bolt of the benchmark: sent off again from its start, a little turned,
// whenever it strikes.
const char* const BOLT_TYPE = R"(
BenchBolt : MapObject
{
    radius = 2
    height = 4
    + ismissile
    + nogravity
    + nofriction
    + nocollisionagainst
    script = "benchbolt.txt"
}
)";

const char* const BOLT_SCRIPT = R"(
void refire(void)
{
    movelinearfromorigin(0, 0, 0);
    turn(0, 24576, false);
    updatevelocity(8, true);
}

state spawn
{
    onenter
    {
        updatevelocity(8, true);
    }
    mainloop
    {
        delay(600);
    }
}

event_instant("struck wall") { refire(); }
event_instant("struck floor") { refire(); }
event_instant("struck object") { refire(); }
)";

// E1L2 running, with its crowd; false without the sample data.
bool Crowded()
{
    static const bool ready = [] {
        if (!GameWorld::SampleDataBuilt()) {
            fprintf(stderr, "map_object_bench: build the sample data first (target quarn_data)\n");
            return false;
        }
        // Kept to the end of the program, which lets it go unfreed.
        new GameWorld(GameWorld::SampleData{},
                      {{{"objectdef/bench.txt", BOLT_TYPE}, {"aiscripts/benchbolt.txt", BOLT_SCRIPT}}});
        if (!MAP_ChangeMap("E1L2") || !GameWorld::TickUntil(MAPSTATE_RUNNING))
            return false;
        // Two grunts in each gap of the pillar grid (pillars 32 wide every
        // 160 units from -1856), bolts above them.
        ObjectType* grunt = OBJECTTYPE_FindType("Grunt");
        ObjectType* bolt = OBJECTTYPE_FindType("BenchBolt");
        if (!grunt || !bolt)
            return false;
        const auto place = [](ObjectType* type, int index, int32_t y, int32_t shift) {
            CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(type));
            const int cell = index / 2, side = index % 2;
            const int32_t x = -1760 + 160 * (cell % 23) + (side ? shift : -shift);
            const int32_t z = -1760 + 160 * ((cell / 23) % 23);
            object->angles[0] = uint32_t(index) * 0x9E3779B9u;
            object->SetPosition(x << 16, y << 16, z << 16);
            object->previousPosition = object->position;
        };
        for (int i = 0; i < MONSTERS; ++i)
            place(grunt, i, 0, 30);
        for (int i = 0; i < BOLTS; ++i)
            place(bolt, i, 40, 20);
        // Under way before the clock starts.
        for (int tick = 0; tick < 60; ++tick)
            OBJECT_TickObjects();
        return true;
    }();
    return ready;
}

// CPU seconds of the clock (the calling thread's or the whole process's).
double CpuSeconds(clockid_t clock)
{
    timespec now = {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_ObjectTick(benchmark::State& state)
{
    if (!Crowded()) {
        state.SkipWithError("no sample data");
        return;
    }
    const double mainStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
        OBJECT_TickObjects();
    const double serial = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainStart;
    const double threaded = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart - serial;
    const double perTick = state.iterations() ? 1e3 / double(state.iterations()) : 0.0;
    state.counters["objects"] = OBJECT_GetNumObjects();
    state.counters["serial_ms"] = serial * perTick;
    state.counters["threaded_ms"] = threaded * perTick;
    state.counters["two_cores_ms"] = (serial + threaded / 2) * perTick;
}

// The main thread's pass alone: every live object's Tick callback.
void BM_SerialPass(benchmark::State& state)
{
    if (!Crowded()) {
        state.SkipWithError("no sample data");
        return;
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            CObject* object = OBJECT_GetObject(i);
            if (object && !(object->flags & OBJECT_FLAG_REMOVED) && object->type->Tick)
                object->type->Tick(object);
        }
    }
}

// The workers' pass alone: every object's ThreadedTick callback, objects
// k, k + 8, ... in slice k.
void BM_ThreadedPass(benchmark::State& state)
{
    if (!Crowded()) {
        state.SkipWithError("no sample data");
        return;
    }
    for (auto _ : state) {
        // Every link's light retraced and every lighting recomputed, as
        // after a move.
        state.PauseTiming();
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_GetObject(i)))
                object->visibilityTraceDue = object->lightingDirty = 1;
        state.ResumeTiming();
        OBJECTWORKERS_Run([](int32_t worker) {
            for (int32_t i = worker; i < OBJECT_GetNumObjects(); i += OBJECTWORKERS_COUNT) {
                CObject* object = OBJECT_GetObject(i);
                if (object && object->type->ThreadedTick)
                    object->type->ThreadedTick(object);
            }
        });
    }
}

BENCHMARK(BM_ObjectTick)->Unit(benchmark::kMillisecond)->MinTime(BENCH_MinTime(2.0))->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SerialPass)->Unit(benchmark::kMillisecond)->MinTime(BENCH_MinTime(2.0))->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ThreadedPass)->Unit(benchmark::kMillisecond)->MinTime(BENCH_MinTime(2.0))->UseRealTime()->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
