// The player's tick among few and among many map objects: the sample map
// E1L1 running, the player walking in a slow circle through its hall, and
// 50 or 5,000 further map objects standing in a field far from the hall
// (so that the collision queries near the player meet none of them). One
// iteration is one player tick (its Tick callback: input, movement,
// collision, camera, histories); the other objects are not ticked. The
// tick asks no question of the whole object list, so its cost among 5,000
// objects stays within a fifth of its cost among 50.
//
//   build/bench/player_bench --benchmark_repetitions=5
#include "game/play/player.h"
#include "tests/game/play/game_world.h"
#include "tests/support/front_end.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// E1L1 running; false without the sample data.
bool Running()
{
    static const bool ready = [] {
        if (!GameWorld::SampleDataBuilt()) {
            fprintf(stderr, "player_bench: build the sample data first (target quarn_data)\n");
            return false;
        }
        // Kept to the end of the program, which lets them go unfreed. The
        // player walks into pick-ups, which flash counters and unlock
        // achievements of the front end.
        new GameWorld(GameWorld::SampleData{});
        new FrontEndWatch;
        return MAP_ChangeMap("E1L1") && GameWorld::TickUntil(MAPSTATE_RUNNING) && PLAYER_GetPlayer();
    }();
    return ready;
}

// Brings the number of extra objects to count: a grid far from the hall.
void Crowd(int count)
{
    static std::vector<CObject*> crowd;
    while (int(crowd.size()) > count) {
        OBJECT_RemoveObject(crowd.back());
        crowd.pop_back();
    }
    OBJECT_TickObjects();
    ObjectType* type = OBJECTTYPE_FindType("MapObject");
    while (int(crowd.size()) < count) {
        CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(type));
        const int i = int(crowd.size());
        object->mapFlags |= MAPOBJECT_NOGRAVITY;
        object->SetPosition((20000 + (i % 100) * 40) << 16, 0, (20000 + (i / 100) * 40) << 16);
        crowd.push_back(object);
    }
}

// Lets every pick-up run its script once. The player walks into pick-ups
// that it cannot use (full health), each time queueing a "picked up" event
// that only the pick-up's own tick answers; left unanswered they would pile
// up until the script runtime takes them for an endless loop.
void AnswerPickUps()
{
    for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_GetObject(i));
        if (object && (object->GetFlags() & MAPOBJECT_PICKUPITEM) && !(object->flags & OBJECT_FLAG_REMOVED))
            object->type->Tick(object);
    }
}

void BM_PlayerTick(benchmark::State& state)
{
    if (!Running()) {
        state.SkipWithError("no sample data");
        return;
    }
    Crowd(int(state.range(0)));
    CPlayer* player = PLAYER_GetPlayer();
    const FixedVector start = player->position;
    player->SetPosition(start.x, start.y, start.z);
    int64_t ticks = 0;
    for (auto _ : state) {
        player->input = {};
        player->input.buttons = PLAYERBUTTON_FORWARD;
        player->input.yawDelta = 0x1000000; // a full circle in 256 ticks
        player->type->Tick(player);
        if (++ticks % 64 == 0) {
            state.PauseTiming();
            AnswerPickUps();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = double(OBJECT_GetNumObjects());
}
BENCHMARK(BM_PlayerTick)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
