// The editor's map file on the sample episode's benchmark map (E1L2, a hall
// of 2880 pillar faces): reading and checking the file, bringing it into the
// model, and saving it again (which builds the octree).
#include "bench/bench_support.h"
#include "editor/model/map.h"
#include "mapfile/map_file.h"
#include "editor/model/map_io.h"
#include "editor/model/octree.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the benchmark map once; the model then holds it.
struct BenchmarkMap {
    TempFolder folder;
    std::string path;
    std::vector<uint8_t> bytes;

    BenchmarkMap()
    {
        BENCH_BuildSampleMap("E1L2");
        path = (folder.Path() / "E1L2.map").string();
        {
            QuietOutput quiet;
            if (!MAP_SaveMap(path.c_str(), false))
                abort();
        }
        const std::string file = TEST_ReadFile(path);
        bytes.assign(file.begin(), file.end());
    }
};

BenchmarkMap& Map()
{
    static BenchmarkMap map;
    return map;
}

void BM_ParseMapFile(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Map().bytes;
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    for (auto _ : state) {
        if (MAPFILE_Parse(bytes.data(), bytes.size(), data, "bench", "E1L2", message) != MapFileResult::Ok)
            state.SkipWithError(message);
        benchmark::DoNotOptimize(data.faces.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseMapFile)->Unit(benchmark::kMillisecond);

void BM_LoadMap(benchmark::State& state)
{
    const std::string& path = Map().path;
    for (auto _ : state)
        if (!MAP_LoadMap(path.c_str()))
            state.SkipWithError("load failed");
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

void BM_SaveMap(benchmark::State& state)
{
    MAP_LoadMap(Map().path.c_str());
    const std::string out = Map().path + ".saved";
    for (auto _ : state) {
        QuietOutput quiet;
        if (!MAP_SaveMap(out.c_str(), false))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond);

void BM_BuildOctree(benchmark::State& state)
{
    MAP_LoadMap(Map().path.c_str());
    for (auto _ : state) {
        QuietOutput quiet;
        OCTREE_Construct();
    }
    OCTREE_Free();
}
BENCHMARK(BM_BuildOctree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
