// The graphics layer's half of loading and playing meshes, on one core:
// a generated 50,000-triangle mesh skinned to 40 bones read from binary and
// from text (parse alone, then the whole hierarchy load with vertex split,
// material sort, adjacency and skin), its conversion for palette skinning
// into the 60-byte drawing layout, and 200 animated instances of a
// 20-bone mesh blending two tracks each game tick.
#include "platform/gfx/xfile_writer.h"
#include "tests/platform/gfx/mesh_test_support.h"

#include <benchmark/benchmark.h>

namespace {

// 1000 rings of 25 quads: 50,000 triangles.
const std::string& Tube(XFileFormat format) {
    static std::string forms[2];
    std::string& bytes = forms[format == XFILE_TEXT ? 0 : 1];
    if (bytes.empty()) {
        XFileDocument tube = TEST_MakeSkinnedTube(1000, 25, 40);
        tube.format = format;
        GFX_WriteXFile(tube, &bytes);
    }
    return bytes;
}

void BM_ReadXFile(benchmark::State& state, XFileFormat format) {
    const std::string& bytes = Tube(format);
    for (auto _ : state) {
        XFileDocument document;
        char error[128];
        benchmark::DoNotOptimize(GFX_ReadXFile(bytes.data(), bytes.size(), &document, error, sizeof(error)));
    }
    state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK_CAPTURE(BM_ReadXFile, binary, XFILE_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadXFile, text, XFILE_TEXT)->Unit(benchmark::kMillisecond);

void BM_LoadHierarchy(benchmark::State& state, XFileFormat format) {
    const std::string& bytes = Tube(format);
    for (auto _ : state) {
        LoadedMesh loaded;
        benchmark::DoNotOptimize(loaded.Load(bytes));
    }
}
BENCHMARK_CAPTURE(BM_LoadHierarchy, binary, XFILE_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadHierarchy, text, XFILE_TEXT)->Unit(benchmark::kMillisecond);

const GfxVertexElement SKINNED[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_BLENDWEIGHT, 0},
    {0, 24, GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDINDICES, 0},
    {0, 28, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
    {0, 40, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    {0, 48, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 1},
};

// Palette of 26, then the clone into the drawing layout with BLENDINDICES
// retyped as a colour.
void SkinForDrawing(const GfxMeshContainer* container) {
    GfxMesh *blended = nullptr, *drawn = nullptr;
    GfxBoneCombinationTable* table = nullptr;
    u32 influences, combinations;
    container->skinInfo->ConvertToIndexedBlendedMesh(container->meshData.mesh, 0, 26, container->adjacency, nullptr,
                                                     nullptr, nullptr, &influences, &combinations, &table,
                                                     &blended);
    blended->CloneMesh(blended->GetOptions(), SKINNED, 6, &drawn);
    GfxVertexElement elements[GFX_MESH_MAX_ELEMENTS];
    const u32 count = drawn->GetDeclaration(elements);
    elements[2].type = GFX_DECLTYPE_COLOR;
    drawn->UpdateSemantics(elements, count);
    drawn->Release();
    blended->Release();
    table->Release();
}

void BM_SkinPartition(benchmark::State& state) {
    LoadedMesh loaded;
    loaded.Load(Tube(XFILE_BINARY));
    for (auto _ : state)
        SkinForDrawing(loaded.root->meshContainer);
}
BENCHMARK(BM_SkinPartition)->Unit(benchmark::kMillisecond);

// The layer's whole part of loading a skinned mesh.
void BM_LoadSkinnedMesh(benchmark::State& state, XFileFormat format) {
    const std::string& bytes = Tube(format);
    for (auto _ : state) {
        LoadedMesh loaded;
        loaded.Load(bytes);
        SkinForDrawing(loaded.root->meshContainer);
    }
}
BENCHMARK_CAPTURE(BM_LoadSkinnedMesh, binary, XFILE_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSkinnedMesh, text, XFILE_TEXT)->Unit(benchmark::kMillisecond);

// 200 instances, each its own clone of a 20-bone mesh's controller (4
// tracks, as objects clone them) playing "idle" and "walk" at half weight
// each; one tick advances every clone by 1/60 s. The clones drive the
// record's frames, as instances do.
void BM_AdvanceTime200(benchmark::State& state) {
    std::string bytes;
    GFX_WriteXFile(TEST_MakeSkinnedTube(20, 8, 20), &bytes);
    LoadedMesh record;
    record.Load(bytes);
    std::vector<GfxAnimationController*> instances(200);
    for (size_t i = 0; i < instances.size(); i++) {
        GfxAnimationController* c = nullptr;
        record.controller->CloneAnimationController(record.controller->GetMaxNumAnimationOutputs(),
                                                    record.controller->GetMaxNumAnimationSets(), 4,
                                                    record.controller->GetMaxNumEvents(), &c);
        GfxAnimationSet *idle, *walk;
        c->GetAnimationSetByName("idle", &idle);
        c->GetAnimationSetByName("walk", &walk);
        c->SetTrackAnimationSet(0, idle);
        c->SetTrackAnimationSet(1, walk);
        for (u32 t = 0; t < 2; t++) {
            c->SetTrackEnable(t, true);
            c->SetTrackWeight(t, 0.5f);
            c->SetTrackPosition(t, i * 0.013);
        }
        idle->Release();
        walk->Release();
        instances[i] = c;
    }
    for (auto _ : state)
        for (GfxAnimationController* c : instances)
            c->AdvanceTime(1.0 / 60);
    for (GfxAnimationController* c : instances)
        c->Release();
}
BENCHMARK(BM_AdvanceTime200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
