// Loading and playing meshes, on one core: a generated 50,000-triangle
// mesh skinned to 40 bones read from binary and from text (parse alone, then
// the whole hierarchy load with vertex split, material sort, adjacency and
// skin), its conversion for palette skinning into the 60-byte drawing
// layout, the renderer's whole load of it (the drawing layouts, palette
// skinning and outline normals; the outline normals also alone), 200
// animated instances of a 20-bone mesh blending two tracks each game tick,
// and 200 instances of the sample's monster.x as objects play them (advance,
// frame matrices on the shared tree, copy into the instance).
#include "gfx/xfile_writer.h"
#include "renderer/d3d_mesh.h"
#include "renderer/d3d_renderer.h"
#include "tests/gfx/mesh_test_support.h"
#include "game/world/mesh.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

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

// The renderer's load: what the map loading thread does for a mesh file
// (no OpenGL: buffers upload when first drawn).
void DestroyRecord(MeshRecord& record) {
    GFX_Release(record.animController);
    CD3DAllocateHierarchy allocator;
    GFX_FrameDestroy(record.frameRoot, &allocator);
}

CD3DRenderer& Renderer() {
    static CD3DRenderer renderer;
    return renderer;
}

void BM_LoadMesh(benchmark::State& state, XFileFormat format) {
    const std::string& bytes = Tube(format);
    for (auto _ : state) {
        MeshRecord record;
        Renderer().LoadMesh(&record, bytes.data(), (uint32_t)bytes.size());
        state.PauseTiming();
        DestroyRecord(record);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_LoadMesh, binary, XFILE_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMesh, text, XFILE_TEXT)->Unit(benchmark::kMillisecond);

// The outline normals of the drawn (skinned) mesh alone: the flood round
// every position with the adjacency the load has, and with the adjacency
// generated first.
void BM_OutlineNormals(benchmark::State& state, bool generateAdjacency) {
    MeshRecord record;
    const std::string& bytes = Tube(XFILE_BINARY);
    Renderer().LoadMesh(&record, bytes.data(), (uint32_t)bytes.size());
    GfxMesh* mesh = record.frameRoot->meshContainer->meshData.mesh;
    std::vector<u32> adjacency(mesh->GetNumFaces() * 3);
    mesh->GenerateAdjacency(0.0f, adjacency.data());
    for (auto _ : state)
        D3DRENDERER_CalcCelOutlineNormals(mesh, 28, 48, generateAdjacency ? nullptr : adjacency.data());
    state.counters["triangles"] = mesh->GetNumFaces();
    DestroyRecord(record);
}
BENCHMARK_CAPTURE(BM_OutlineNormals, flood, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OutlineNormals, withAdjacency, true)->Unit(benchmark::kMillisecond);

// 200 monsters, each its own controller clone walking and idling at half
// weight each, its own frame copy; one tick advances every controller by
// 1/60 s, works the combined matrices out on the shared tree with the
// monster's world matrix and copies them into the monster's frames.
void BM_MonsterTick200(benchmark::State& state) {
    std::ifstream in(std::string(QUARN_BUILD_DIR) + "/generated/meshes/meshes/monster.x", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    MeshRecord record;
    Renderer().LoadMesh(&record, bytes.str().data(), (uint32_t)bytes.str().size());
    struct Monster {
        GfxAnimationController* controller;
        MeshFrame* frames;
        GfxMatrix world;
    };
    std::vector<Monster> monsters(200);
    for (size_t i = 0; i < monsters.size(); i++) {
        Monster& monster = monsters[i];
        MESH_CloneAnimationController(record.animController, &monster.controller);
        GfxAnimationSet *idle, *walk;
        monster.controller->GetAnimationSetByName("idle", &idle);
        monster.controller->GetAnimationSetByName("walk", &walk);
        monster.controller->SetTrackAnimationSet(0, idle);
        monster.controller->SetTrackAnimationSet(1, walk);
        for (u32 t = 0; t < 4; t++) {
            monster.controller->SetTrackEnable(t, t < 2);
            monster.controller->SetTrackWeight(t, 0.5f);
            monster.controller->SetTrackPosition(t, i * 0.013);
        }
        idle->Release();
        walk->Release();
        MESH_CloneFrame(record.frameRoot, &monster.frames);
        MESH_SetupBoneMatrixPointers(monster.frames, monster.frames);
        GFX_MatrixTranslation(&monster.world, float(i % 20) * 40, 0, float(i / 20) * 40);
    }
    for (auto _ : state)
        for (Monster& monster : monsters) {
            monster.controller->AdvanceTime(1.0 / 60);
            MESH_UpdateFrameMatrices(record.frameRoot, &monster.world);
            MESH_CopyCombinedMatrices(record.frameRoot, monster.frames);
        }
    for (Monster& monster : monsters) {
        monster.controller->Release();
        MESH_FreeClonedFrame(monster.frames);
    }
    DestroyRecord(record);
}
BENCHMARK(BM_MonsterTick200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
