// Particles and decals. A tick of 10,000 particles in which 150 end and 150
// are born (the object tick with its deletions), one benchmark iteration per
// tick; and one decal built on a face of 64 vertices, whole inside it and
// clipped at its edge.
#include "core/game.h"
#include "core/texture.h"
#include "game/play/decal.h"
#include "game/play/game_classes.h"
#include "game/play/particles.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

// A particle lives 66 ticks, so 150 born a tick keep about 10,000 alive.
const char* const kTypes = R"(
BenchSpark : ParticleObject
{
    color = 255 200 90
    randcolor = 0 40 40
    size = 4.0
    randsize = 1.5
    growth = 0.1
    gravity = 0.25
    speed = 2.5
    randspeed = 1.0
    lifetime = 56
    fadeouttime = 10
    randangle = 60
    randpitch = 40
    randspin = 10
    spreaddistance = 4
    numframes = 16
    framedelay = 2
    + randomroll
}
BenchMark : DecalObject
{
    radius = 6
    x = 0
    y = 0
    width = 128
    height = 128
}
)";

struct Game {
    TempFolder root;
    Game()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        root.Write("game/data/data_scriptdefs.zip", TEST_MakeZip({{"objectdef/bench.txt", kTypes}}));
        TEST_StartFileSystem(root);
        GAMECLASSES_Register();
        OBJECTTYPE_Construct();
    }
};

Game& TheGame()
{
    static Game game;
    return game;
}

void Spawn(ObjectType* type, int32_t count)
{
    PARTICLE_SpawnParticles(type, {0, 64 << 16, 0}, 0, 0x20000000u, nullptr, count, false);
}

void BM_ParticleTick(benchmark::State& state)
{
    TheGame();
    ObjectType* type = OBJECTTYPE_FindType("BenchSpark");
    const int32_t born = 150;
    // Fill to the steady state: as many end each tick as are born.
    for (int tick = 0; tick < 80; ++tick) {
        Spawn(type, born);
        GAME_Tick();
        OBJECT_TickObjects();
    }
    for (auto _ : state) {
        Spawn(type, born);
        GAME_Tick();
        OBJECT_TickObjects();
    }
    state.counters["particles"] = double(OBJECT_GetNumObjects());
    OBJECT_DeleteAllObjects();
}

// A disc of 64 vertices (radius 100) on the floor plane y = 0, facing up.
void MakeDisc()
{
    MAP_FreeMapRecords();
    constexpr int count = 64;
    MapVertex* vertices = MAP_AllocateVertices(count);
    for (int i = 0; i < count; ++i) {
        // Counter-clockwise seen from above, so the face looks up.
        const double angle = -2.0 * M_PI * i / count;
        vertices[i].x = vertices[i].loadX = int32_t(std::lround(100.0 * std::cos(angle) * 65536));
        vertices[i].y = vertices[i].loadY = 0;
        vertices[i].z = vertices[i].loadZ = int32_t(std::lround(100.0 * std::sin(angle) * 65536));
    }
    MapFace* face = MAP_AllocateFaces(1);
    for (uint32_t i = 0; i < count; ++i)
        face->vertexIndices.push_back(i);
    MAP_CalculateFaceProperties();
}

void BM_DecalOn64VertexFace(benchmark::State& state)
{
    TheGame();
    MakeDisc();
    static TextureRecord sheet = {};
    sheet.imageWidth = sheet.imageHeight = 256;
    DECAL_SetDecalTexture(&sheet);
    CObject* decal = OBJECT_CreateObject(OBJECTTYPE_FindType("BenchMark"));
    // Range 0: in the middle of the face; 1: across its edge.
    const FixedVector point = state.range(0) ? FixedVector{99 << 16, 0, 0} : FixedVector{0, 0, 0};
    int32_t random = 0;
    size_t vertices = 0;
    for (auto _ : state) {
        const bool built = DECAL_BuildDecalGeometry(decal, 0, point, random);
        benchmark::DoNotOptimize(built);
        random = (random + 97) % 32768;
        vertices += DECAL_GetPiece(decal)->vertices.size();
    }
    state.counters["vertices"] = double(vertices) / double(state.iterations());
    OBJECT_DeleteAllObjects();
    DECAL_SetDecalTexture(nullptr);
    MAP_FreeMapRecords();
}

} // namespace

BENCHMARK(BM_ParticleTick)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecalOn64VertexFace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OBJECT_Destruct();
    return 0;
}
