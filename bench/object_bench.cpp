// The object tick with 1,000 and 5,000 objects, one benchmark iteration per
// tick: the serial Tick pass alone, the threaded pass alone, a tick whose
// callbacks do nothing (the cost of the passes and the eight workers), and a
// tick in which 1% of the objects are deleted and as many created.
#include "tests/game/world/class_type.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <benchmark/benchmark.h>

namespace {

class BenchObject final : public CObject {
public:
    float light[3] = {0.5f, 0.25f, 0.125f};
    uint32_t counter = 0;
};

BenchObject* Bench(CObject* object)
{
    return static_cast<BenchObject*>(object);
}

// About what a map object's lighting update costs: a few dozen products.
void Work(CObject* object)
{
    BenchObject* o = Bench(object);
    for (int i = 0; i < 32; ++i)
        for (float& channel : o->light)
            channel = channel * 0.995f + 0.0025f;
    ++o->counter;
}

void Nothing(CObject*)
{
}

ObjectType MakeType(ObjectFn tick, ObjectFn threadedTick)
{
    ObjectType type = TEST_ClassType<BenchObject>("Bench");
    type.Tick = tick;
    type.ThreadedTick = threadedTick;
    type.ObjectRemoved = [](CObject* o, CObject* removed, CObject*) {
        if (o == removed)
            ++Bench(o)->counter;
    };
    return type;
}

void RunTicks(benchmark::State& state, ObjectType& type, int32_t deletionsPerTick)
{
    const int32_t count = int32_t(state.range(0));
    for (int32_t i = 0; i < count; ++i)
        OBJECT_CreateObject(&type);
    OBJECT_TickObjects(); // starts the workers
    // Objects spread over the list go, and as many new ones join at its end.
    const int32_t stride = deletionsPerTick ? count / deletionsPerTick : 0;
    for (auto _ : state) {
        for (int32_t d = 0; d < deletionsPerTick; ++d) {
            OBJECT_RemoveObject(OBJECT_GetObject(d * stride));
            OBJECT_CreateObject(&type);
        }
        OBJECT_TickObjects();
    }
    state.counters["objects"] = double(OBJECT_GetNumObjects());
    OBJECT_DeleteAllObjects();
}

void BM_TickSerial(benchmark::State& state)
{
    ObjectType type = MakeType(Work, Nothing);
    RunTicks(state, type, 0);
}

void BM_TickThreaded(benchmark::State& state)
{
    ObjectType type = MakeType(Nothing, Work);
    RunTicks(state, type, 0);
}

void BM_TickEmpty(benchmark::State& state)
{
    ObjectType type = MakeType(Nothing, Nothing);
    RunTicks(state, type, 0);
}

void BM_TickWithDeletions(benchmark::State& state)
{
    ObjectType type = MakeType(Work, Work);
    RunTicks(state, type, int32_t(state.range(0) / 100));
}

} // namespace

BENCHMARK(BM_TickSerial)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickThreaded)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickEmpty)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWithDeletions)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OBJECT_Destruct();
    return 0;
}
