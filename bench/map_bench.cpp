// The map module on the sample episode's benchmark map (E1L2, a 4096-unit
// hall of 2886 faces) without a renderer: the whole load on its thread with
// the time of each phase, the lightmap build alone, the collision queries
// (512-unit lines of sight and traces, movement sweeps of a 32 x 56 box),
// radius queries among 1,000 objects, both octrees of a generated map of
// 50,000 faces, and E1L2 beside a damaged copy of it (its vertices flung
// across the whole 16-bit range) read from memory as a Workshop map is. Run
// it from the build folder after the sample data is built.
#include "bench/bench_runs.h"
#include "core/console.h"
#include "core/error.h"
#include "game/play/map_object.h"
#include "tests/game/play/game_world.h"
#include "game/world/collision.h"
#include "game/world/lightmap.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game's data folder beside the program, mounted once.
bool MountSampleData()
{
    static const bool mounted = [] {
        if (!GameWorld::SampleDataBuilt()) {
            fprintf(stderr, "map_bench: build the sample data first (target quarn_data)\n");
            return false;
        }
        // The world lives to the end of the program.
        new GameWorld(GameWorld::SampleData{});
        return true;
    }();
    return mounted;
}

// Loads the map and waits (as the main loop does) until it is loaded.
bool LoadMap(const char* name)
{
    if (!MAP_ChangeMap(name))
        return false;
    while (MAP_GetMapState() != MAPSTATE_LOADED)
        MAP_Tick();
    return true;
}

// The console lines of the last load that time its phases.
void PrintPhases()
{
    char line[CONSOLE_LINE_SIZE];
    std::vector<std::string> lines;
    for (int age = 0; CONSOLE_GetLogLine(age, line) && age < 64; ++age) {
        const std::string text = line;
        if (text.find(" in ") != std::string::npos && text.find("seconds") != std::string::npos)
            lines.insert(lines.begin(), text);
        if (text.rfind("E1L2.map", 0) == 0)
            break;
    }
    for (const std::string& text : lines)
        fprintf(stderr, "  %s", text.c_str());
}

void BM_LoadE1L2(benchmark::State& state)
{
    if (!MountSampleData()) {
        state.SkipWithError("no sample data");
        return;
    }
    for (auto _ : state) {
        if (!LoadMap("E1L2")) {
            state.SkipWithError("E1L2 did not load");
            return;
        }
        state.PauseTiming();
        MAP_UnloadMap();
        state.ResumeTiming();
    }
    fprintf(stderr, "E1L2, the last load's phases:\n");
    PrintPhases();
}

// E1L2 loaded once for the queries.
bool LoadedE1L2()
{
    static const bool loaded = MountSampleData() && LoadMap("E1L2");
    return loaded;
}

void BM_LightmapE1L2(benchmark::State& state)
{
    if (!LoadedE1L2()) {
        state.SkipWithError("no sample data");
        return;
    }
    for (auto _ : state) {
        LIGHTMAP_BuildLightMap();
        LIGHTMAP_FreeLightMap();
    }
    state.counters["width"] = LIGHTMAP_GetWidth();
    state.counters["height"] = LIGHTMAP_GetHeight();
}

// Random segments of the given length inside the hall, 1 to 383 units up.
std::vector<CollisionSegment> RandomSegments(int32_t length, size_t count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> across(-2000, 2000), up(1, 383), turn(0, 6.2831853);
    std::vector<CollisionSegment> segments(count);
    for (CollisionSegment& segment : segments) {
        const double angle = turn(random);
        const FixedVector start = {int32_t(across(random) * 65536), int32_t(up(random) * 65536),
                                   int32_t(across(random) * 65536)};
        const FixedVector end = {start.x + int32_t(std::cos(angle) * length * 65536), start.y,
                                 start.z + int32_t(std::sin(angle) * length * 65536)};
        COLLISION_SetupSegment(segment, start, end);
    }
    return segments;
}

void BM_LineOfSightE1L2(benchmark::State& state)
{
    if (!LoadedE1L2()) {
        state.SkipWithError("no sample data");
        return;
    }
    const std::vector<CollisionSegment> segments = RandomSegments(512, 4096);
    size_t i = 0, clear = 0;
    for (auto _ : state) {
        clear += COLLISION_LineOfSight(segments[i], PASS_SIGHT);
        i = (i + 1) % segments.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["clear"] = double(clear) / double(state.iterations());
}

void BM_TraceE1L2(benchmark::State& state)
{
    if (!LoadedE1L2()) {
        state.SkipWithError("no sample data");
        return;
    }
    const std::vector<CollisionSegment> segments = RandomSegments(512, 4096);
    size_t i = 0, hits = 0;
    TraceResult result;
    for (auto _ : state) {
        COLLISION_TraceSegment(result, segments[i], PASS_WEAPON);
        hits += result.hit;
        i = (i + 1) % segments.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hits"] = double(hits) / double(state.iterations());
}

void BM_MoveObjectE1L2(benchmark::State& state)
{
    if (!LoadedE1L2()) {
        state.SkipWithError("no sample data");
        return;
    }
    // A 32 x 56 box standing on the floor, moving 64 units from random
    // places in random directions.
    CMapObject* mover = MAPOBJECT_GetMapObject(OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject")));
    mover->radius = 16 * 65536;
    mover->height = 56 * 65536;
    std::vector<CollisionSegment> moves = RandomSegments(64, 4096);
    for (CollisionSegment& move : moves) {
        FixedVector start = move.start, end = move.end;
        start.y = end.y = 0;
        COLLISION_SetupSegment(move, start, end);
    }
    size_t i = 0, hits = 0;
    TraceResult result;
    for (auto _ : state) {
        mover->position = moves[i].start;
        mover->CalcBoundingBox();
        COLLISION_MoveObject(result, mover, moves[i]);
        hits += result.hit;
        i = (i + 1) % moves.size();
    }
    COLLISION_ClearTouchedFaces();
    OBJECT_RemoveObject(mover);
    OBJECT_TickObjects();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hits"] = double(hits) / double(state.iterations());
}

void BM_RadiusQuery1000Objects(benchmark::State& state)
{
    if (!LoadedE1L2()) {
        state.SkipWithError("no sample data");
        return;
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<double> across(-2000, 2000);
    std::vector<CMapObject*> objects;
    for (int i = 0; i < 1000; ++i) {
        CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject")));
        object->position = {int32_t(across(random) * 65536), 0, int32_t(across(random) * 65536)};
        object->CalcBoundingBox();
        QUADTREE_InsertObject(QUADTREE_GetQuadtree(), object);
        objects.push_back(object);
    }
    std::vector<FixedVector> points(4096);
    for (FixedVector& point : points)
        point = {int32_t(across(random) * 65536), 16 * 65536, int32_t(across(random) * 65536)};
    std::vector<CMapObjectBase*> found;
    size_t i = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        COLLISION_ForEachObjectInRadius(points[i], 128 * 65536, found, 0);
        total += found.size();
        i = (i + 1) % points.size();
    }
    for (CMapObject* object : objects)
        OBJECT_RemoveObject(object);
    OBJECT_TickObjects();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["found"] = double(total) / double(state.iterations());
}

// The map's bytes held in memory and loaded from there, as a Workshop map
// is: the whole load on its thread, or its refusal.
bool LoadFromMemory(const std::string& bytes, std::string& error)
{
    uint8_t* buffer = static_cast<uint8_t*>(malloc(bytes.size()));
    memcpy(buffer, bytes.data(), bytes.size());
    MAP_SetMapBuffer(buffer, uint32_t(bytes.size()));
    try {
        if (!MAP_StartWorkshopMap()) {
            error = "refused as of another format";
            return false;
        }
        while (MAP_GetMapState() != MAPSTATE_LOADED)
            MAP_Tick();
    } catch (const CRecoverableError& refused) {
        error = refused.Text();
        return false;
    }
    return true;
}

// E1L2 as the sample data builds it, and the damaged copy of it that the
// fuzzing of the map load found (its vertices flung across the whole 16-bit
// range, so that most faces span most of the map): the copy must load, or be
// refused, in about the time of the whole map.
void BM_LoadFromMemory(benchmark::State& state)
{
    if (!MountSampleData()) {
        state.SkipWithError("no sample data");
        return;
    }
    const bool damaged = state.range(0) != 0;
    std::string bytes;
    if (damaged) {
        const fs::path file = TEST_SharedDataFolder() / "maps/slow-octree.map";
        if (TEST_SharedDataFolder().empty() || !fs::exists(file)) {
            state.SkipWithError("no shared test data");
            return;
        }
        bytes = TEST_ReadFile(file);
    } else {
        bytes = TEST_ReadFile(fs::path(QUARN_BUILD_DIR) / "generated/maps/maps/E1L2.map");
    }
    std::string error;
    bool loaded = false;
    for (auto _ : state) {
        loaded = LoadFromMemory(bytes, error);
        state.PauseTiming();
        MAP_UnloadMap();
        state.ResumeTiming();
    }
    MAP_SetMapBuffer(nullptr, 0);
    state.SetLabel(loaded ? "loaded" : "refused: " + error);
    state.counters["bytes"] = double(bytes.size());
}

size_t CountNodes(const OctreeNode& node)
{
    size_t count = 1;
    for (const OctreeNode& child : node.children)
        count += CountNodes(child);
    return count;
}

// A generated map of 50,000 faces: a 250 x 100 grid of 16-unit floor tiles
// on two storeys.
void BM_Octrees50000Faces(benchmark::State& state)
{
    if (MAP_GetMapState() != MAPSTATE_NONE)
        MAP_UnloadMap();
    const int columns = 250, rows = 100, storeys = 2;
    MapVertex* vertices = MAP_AllocateVertices(uint32_t(columns * rows * storeys * 4));
    MapFace* faces = MAP_AllocateFaces(uint32_t(columns * rows * storeys));
    uint32_t v = 0, f = 0;
    for (int s = 0; s < storeys; ++s)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int x = c * 16 - 2000, z = r * 16 - 800, y = s * 128;
                const int corners[4][2] = {{x, z}, {x, z + 16}, {x + 16, z + 16}, {x + 16, z}};
                for (const auto& corner : corners) {
                    vertices[v] = {};
                    vertices[v].x = corner[0] * 65536, vertices[v].y = y * 65536, vertices[v].z = corner[1] * 65536;
                    ++v;
                }
                faces[f++].vertexIndices = {v - 4, v - 3, v - 2, v - 1};
            }
    MAP_CalculateFaceProperties();
    for (auto _ : state) {
        OCTREE_Construct(OCTREE_RENDER);
        OCTREE_Construct(OCTREE_COLLISION);
        state.PauseTiming();
        OCTREE_Free();
        state.ResumeTiming();
    }
    state.counters["faces"] = double(MAP_GetNumFaces());
    OCTREE_Construct(OCTREE_RENDER);
    OCTREE_Construct(OCTREE_COLLISION);
    state.counters["nodes0"] = double(CountNodes(*OCTREE_GetOctree(OCTREE_COLLISION)));
    state.counters["nodes1"] = double(CountNodes(*OCTREE_GetOctree(OCTREE_RENDER)));
    OCTREE_Free();
    MAP_FreeMapRecords();
}

} // namespace

BENCHMARK(BM_LoadE1L2)->Unit(benchmark::kMillisecond)->Iterations(BENCH_Iterations(5));
BENCHMARK(BM_LoadFromMemory)->ArgName("damaged")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(BENCH_Iterations(3));
BENCHMARK(BM_LightmapE1L2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineOfSightE1L2);
BENCHMARK(BM_TraceE1L2);
BENCHMARK(BM_MoveObjectE1L2);
BENCHMARK(BM_RadiusQuery1000Objects);
BENCHMARK(BM_Octrees50000Faces)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
