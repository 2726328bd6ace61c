// Converting skinned meshes for palette skinning: bone combinations within
// the palette, the four largest influences renormalised, and the converted
// mesh skinning to the same place as the skin it came from.
#include "gfx/xfile_writer.h"
#include "tests/gfx/mesh_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Holds the outputs of one conversion. The destructor releases the mesh and the table, so a test
// that leaves early through a failed ASSERT still frees both.
struct Converted {
    ~Converted() {
        GFX_SafeRelease(mesh);
        GFX_SafeRelease(table);
    }
    GfxResult result;
    GfxMesh* mesh = nullptr;
    GfxBoneCombinationTable* table = nullptr;
    // Both are written by the conversion. CheckConversion compares combinations with the table's
    // own count and maxInfluences with the blend layout.
    u32 maxInfluences = 0, combinations = 0;
    // faceRemap maps each converted face to its source face, and vertexRemap maps each converted
    // vertex to its source vertex. adjacency receives three neighbours per converted face.
    std::vector<u32> adjacency, faceRemap, vertexRemap;
};

void Convert(const GfxMeshContainer* container, u32 palette, Converted* out) {
    // The output adjacency is sized before the call because the converter writes one entry per
    // face edge into this buffer, which is three per face.
    out->adjacency.resize(container->meshData.mesh->GetNumFaces() * 3);
    out->result = container->skinInfo->ConvertToIndexedBlendedMesh(
        container->meshData.mesh, 0, palette, container->adjacency, out->adjacency.data(), &out->faceRemap,
        &out->vertexRemap, &out->maxInfluences, &out->combinations, &out->table, &out->mesh);
}

// Offsets of the converted mesh's blend elements.
struct BlendLayout {
    // An offset of -1 means the declaration has no such element. A weightCount of 0 means no
    // weights are stored.
    i32 weights = -1, weightCount = 0, indices = -1;
};

BlendLayout Layout(const GfxMesh* mesh) {
    GfxVertexElement elements[GFX_MESH_MAX_ELEMENTS];
    const u32 count = mesh->GetDeclaration(elements);
    BlendLayout layout;
    for (u32 i = 0; i < count; i++) {
        if (elements[i].usage == GFX_DECLUSAGE_BLENDWEIGHT) {
            layout.weights = elements[i].offset;
            // The count of floats is taken from the type, counted from GFX_DECLTYPE_FLOAT1, which
            // gives 1.
            layout.weightCount = (i32)elements[i].type - GFX_DECLTYPE_FLOAT1 + 1;
        }
        if (elements[i].usage == GFX_DECLUSAGE_BLENDINDICES) {
            // Indices are one byte each, so PaletteInfluences reads influence i's palette entry at
            // offset indices + i.
            EXPECT_EQ(elements[i].type, GFX_DECLTYPE_UBYTE4);
            layout.indices = elements[i].offset;
        }
    }
    return layout;
}

// A vertex's (bone, weight) pairs as the converted mesh states them: the
// stored weights, the last as 1 minus the others.
std::vector<std::pair<u32, float>> PaletteInfluences(const Converted& c, const BlendLayout& layout, u32 vertex,
                                                     u32 combination) {
    // The vertex's bytes start at the vertex index times the mesh's stride.
    const u8* bytes = c.mesh->GetVertexData() + (size_t)vertex * c.mesh->GetNumBytesPerVertex();
    float weights[4] = {0, 0, 0, 0};
    float sum = 0.0f;
    // Only weightCount weights are stored. For example, with maxInfluences 4 and stored weights
    // 0.5, 0.3 and 0.1, weights[3] becomes 1 - 0.9 = 0.1. With maxInfluences 1 nothing is read and
    // weights[0] is 1.
    for (i32 i = 0; i < layout.weightCount; i++) {
        std::memcpy(&weights[i], bytes + layout.weights + i * 4, 4);
        sum += weights[i];
    }
    weights[c.maxInfluences - 1] = 1.0f - sum;
    std::vector<std::pair<u32, float>> result;
    for (u32 i = 0; i < c.maxInfluences; i++) {
        const u8 entry = bytes[layout.indices + i];
        EXPECT_LT(entry, c.table->GetPaletteSize());
        // The byte is an index into the combination's palette, and the bone is read from that
        // palette. The entry is looked up only after the range check above.
        const u32 bone = c.table->GetCombinations()[combination].boneId[entry];
        // Slots with a weight at or below 1e-6 are padding and are skipped. Any real weight must
        // name a filled palette entry.
        if (weights[i] > 1e-6f) {
            EXPECT_NE(bone, GFX_NO_BONE) << "vertex " << vertex << " uses an empty palette entry";
            result.push_back({bone, weights[i]});
        }
    }
    return result;
}

// The influences of a source vertex as the skin states them, cut to the
// four largest and scaled to 1: what the converted vertex must carry.
std::vector<std::pair<u32, float>> ExpectedInfluences(const GfxSkinInfo* skin, u32 vertex) {
    // Keyed by bone, so two entries of one bone for this vertex add up. The map's order by bone id
    // also makes the stable sort below break ties toward the lower bone, for example bone 2 before
    // bone 4 at 0.1.
    std::map<u32, float> byBone;
    for (u32 b = 0; b < skin->GetNumBones(); b++) {
        const u32 n = skin->GetNumBoneInfluences(b);
        std::vector<u32> vertices(n);
        std::vector<float> weights(n);
        skin->GetBoneInfluence(b, vertices.data(), weights.data());
        // Zero and negative weights are never added, so a bone with only such entries does not
        // appear.
        for (u32 i = 0; i < n; i++)
            if (vertices[i] == vertex && weights[i] > 0.0f)
                byBone[b] += weights[i];
    }
    std::vector<std::pair<u32, float>> list(byBone.begin(), byBone.end());
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.second > b.second; });
    // Weights are cut to the four largest before they are renormalised, so the kept weights sum to
    // 1. For example, 0.3, 0.25, 0.2 and 0.1 are divided by 0.85.
    if (list.size() > 4)
        list.resize(4);
    float sum = 0.0f;
    for (auto& [bone, weight] : list)
        sum += weight;
    for (auto& [bone, weight] : list)
        weight /= sum;
    // A vertex with no influence gets the marker ~0u at full weight. Callers replace it with the
    // bone in palette entry 0 of the vertex's combination.
    if (list.empty())
        list.push_back({~0u, 1.0f});
    return list;
}

// Both lists are taken by value and sorted by bone, so the order of influences does not matter.
// Weights are compared within 1e-5.
void ExpectSameInfluences(std::vector<std::pair<u32, float>> a, std::vector<std::pair<u32, float>> b,
                          const char* where) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    ASSERT_EQ(a.size(), b.size()) << where;
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].first, b[i].first) << where;
        EXPECT_NEAR(a[i].second, b[i].second, 1e-5f) << where;
    }
}

// Checks a converted mesh against its source container throughout.
void CheckConversion(const GfxMeshContainer* container, const Converted& c, u32 palette) {
    // A failed conversion stops the check here, before any of the outputs are used.
    ASSERT_EQ(c.result, GFX_OK);
    const GfxMesh* source = container->meshData.mesh;
    EXPECT_EQ(c.mesh->GetNumFaces(), source->GetNumFaces());
    EXPECT_EQ(c.vertexRemap.size(), c.mesh->GetNumVertices());
    EXPECT_EQ(c.table->GetNumCombinations(), c.combinations);
    EXPECT_LE(c.maxInfluences, 4u);
    const BlendLayout layout = Layout(c.mesh);
    ASSERT_GE(layout.indices, 0);
    // One weight fewer than the influences is stored, because the last one is implied as 1 minus
    // the others.
    EXPECT_EQ(layout.weightCount, (i32)c.maxInfluences - 1);
    GfxAttributeRange ranges[256];
    u32 subsets;
    // The first call asks only for the subset count. It must match the number of combinations
    // before the second call fills ranges.
    c.mesh->GetAttributeTable(nullptr, &subsets);
    ASSERT_EQ(subsets, c.combinations);
    c.mesh->GetAttributeTable(ranges, &subsets);
    // This inverts faceRemap, mapping source face to converted face, so that source adjacency can
    // be renumbered. For example, faceRemap {2,0,1} gives inverse {1,2,0}.
    std::vector<u32> inverse(c.faceRemap.size());
    for (u32 f = 0; f < c.faceRemap.size(); f++)
        inverse[c.faceRemap[f]] = f;
    for (u32 k = 0; k < c.combinations; k++) {
        const GfxBoneCombination& combination = c.table->GetCombinations()[k];
        // Subset k carries attribute k and starts at the face where combination k starts.
        EXPECT_EQ(ranges[k].attribId, k);
        EXPECT_EQ(ranges[k].faceStart, combination.faceStart);
        // The palette holds distinct bones, then empty entries.
        std::vector<u32> used;
        for (u32 e = 0; e < palette; e++)
            if (combination.boneId[e] != GFX_NO_BONE) {
                // Filled entry e must have exactly e filled entries before it. So {5,9,empty}
                // passes and {5,empty,9} fails at e=2.
                EXPECT_EQ(used.size(), e) << "a gap in palette " << k;
                used.push_back(combination.boneId[e]);
            }
        std::sort(used.begin(), used.end());
        // After sorting, unique returns end only when no bone appears twice.
        EXPECT_EQ(std::unique(used.begin(), used.end()), used.end());
        for (u32 f = combination.faceStart; f < combination.faceStart + combination.faceCount; f++) {
            const u32 from = c.faceRemap[f];
            EXPECT_EQ(c.mesh->GetAttributes()[f], k);
            // The source face's attribute must be the combination's attribId, so a combination
            // never mixes faces of different source attributes.
            EXPECT_EQ(source->GetAttributes()[from], combination.attribId);
            for (u32 corner = 0; corner < 3; corner++) {
                const u32 vertex = c.mesh->GetIndex(f * 3 + corner);
                // Every corner of a combination's face lies in that combination's vertex range,
                // because its palette is the only one that applies to those vertices.
                ASSERT_GE(vertex, combination.vertexStart);
                ASSERT_LT(vertex, combination.vertexStart + combination.vertexCount);
                // Each converted corner must map back to the same corner of its source face.
                EXPECT_EQ(c.vertexRemap[vertex], source->GetIndex(from * 3 + corner));
                const u32 neighbour = container->adjacency[from * 3 + corner];
                // A missing neighbour stays missing. Any other neighbour is renumbered from source
                // faces to converted faces through inverse.
                EXPECT_EQ(c.adjacency[f * 3 + corner], neighbour == GFX_NO_NEIGHBOUR ? neighbour : inverse[neighbour]);
            }
        }
        for (u32 v = combination.vertexStart; v < combination.vertexStart + combination.vertexCount; v++) {
            auto expected = ExpectedInfluences(container->skinInfo, c.vertexRemap[v]);
            if (expected[0].first == ~0u)
                expected[0].first = combination.boneId[0];
            ExpectSameInfluences(PaletteInfluences(c, layout, v, k), expected, "vertex");
            // Everything but the blend elements is the source vertex's.
            EXPECT_EQ(std::memcmp(c.mesh->GetVertexData() + (size_t)v * c.mesh->GetNumBytesPerVertex(),
                                  source->GetVertexData() + (size_t)c.vertexRemap[v] * source->GetNumBytesPerVertex(),
                                  12),
                      0);
        }
    }
}

TEST(SkinPartition, ManyBonesSplitIntoCombinationsThatFitThePalette) {
    struct Case {
        // The number of combinations must fall between minCombinations and maxCombinations
        // inclusive.
        u32 bones, palette, minCombinations, maxCombinations;
    };
    // Two materials (the lower and upper half, each touching 23 of 40
    // bones): at least one combination each.
    const Case cases[] = {{12, 12, 2, 2}, {40, 26, 2, 4}, {40, 12, 4, 12}, {40, 6, 8, 40}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.bones) + " bones, palette " + std::to_string(k.palette));
        std::string bytes;
        // The tube goes through the .x writer and loader, so the conversion runs on the container
        // the loader builds, adjacency included.
        GFX_WriteXFile(TEST_MakeSkinnedTube(40, 6, k.bones), &bytes);
        LoadedMesh loaded;
        ASSERT_EQ(loaded.Load(bytes), GFX_OK);
        Converted c;
        Convert(loaded.root->meshContainer, k.palette, &c);
        CheckConversion(loaded.root->meshContainer, c, k.palette);
        EXPECT_EQ(c.maxInfluences, 4u); // the tube has up to six per vertex
        EXPECT_GE(c.combinations, k.minCombinations);
        EXPECT_LE(c.combinations, k.maxCombinations);
    }
}

TEST(SkinPartition, ExportersSkinsConvert) {
    // The test is skipped when no shared data folder is configured.
    if (TEST_SharedDataFolder().empty())
        TEST_SKIP_WITHOUT("the shared test data");
    // Testwuson has 37 bones: more than a palette of 26 holds.
    for (const char* file : {"Testwuson.X", "BCN_Epileptic.X", "anim_test.x"}) {
        SCOPED_TRACE(file);
        LoadedMesh loaded;
        ASSERT_EQ(loaded.Load(TEST_ReadFile(TEST_SharedDataFolder() / "x" / file)), GFX_OK);
        std::vector<const GfxMeshContainer*> containers;
        // This is a depth-first walk over the frame tree with an explicit stack. Missing siblings
        // and children are pushed as null and skipped when popped.
        std::vector<const GfxFrame*> stack{loaded.root};
        while (!stack.empty()) {
            const GfxFrame* frame = stack.back();
            stack.pop_back();
            if (!frame)
                continue;
            // Each frame can hold a chain of mesh containers, and every one of them is converted.
            for (const GfxMeshContainer* m = frame->meshContainer; m; m = m->nextMeshContainer)
                containers.push_back(m);
            stack.push_back(frame->sibling);
            stack.push_back(frame->firstChild);
        }
        for (const GfxMeshContainer* container : containers) {
            // A skin with fewer than 26 bones gets a palette of exactly its size.
            const u32 palette = std::min(container->skinInfo->GetNumBones(), 26u);
            Converted c;
            Convert(container, palette, &c);
            CheckConversion(container, c, palette);
            // The mesh must split into several combinations exactly when the skin has more bones
            // than the palette holds.
            EXPECT_EQ(c.combinations > 1, container->skinInfo->GetNumBones() > 26);
        }
    }
}

TEST(SkinPartition, InfluencesAreCutToTheFourLargestAndRenormalised) {
    // One triangle; vertex 0 carries the case's influences, vertices 1 and 2
    // one bone each.
    struct Influence {
        u32 bone;
        float weight;
    };
    struct Case {
        const char* what;
        std::vector<Influence> given;
        std::vector<std::pair<u32, float>> kept;
    };
    // In the first case, 0.3, 0.25 and 0.2 are kept, and the 0.1 tie between bones 2 and 4 goes to
    // bone 2. They are divided by their sum, 0.85. In the second case, bone 1's two 0.2 entries
    // make 0.4 against 0.1, which gives 0.8 and 0.2.
    const Case cases[] = {
        {"six: the largest four, ties to the lower bone",
         {{0, 0.3f}, {1, 0.05f}, {2, 0.1f}, {3, 0.25f}, {4, 0.1f}, {5, 0.2f}},
         {{0, 0.3f / 0.85f}, {3, 0.25f / 0.85f}, {5, 0.2f / 0.85f}, {2, 0.1f / 0.85f}}},
        {"one bone twice counts once", {{1, 0.2f}, {1, 0.2f}, {2, 0.1f}}, {{1, 0.8f}, {2, 0.2f}}},
        {"zero and negative weights drop", {{1, 0.0f}, {2, -0.5f}, {3, 0.5f}}, {{3, 1.0f}}},
        {"unnormalised", {{4, 2.0f}, {5, 6.0f}}, {{4, 0.25f}, {5, 0.75f}}},
        {"none: palette entry 0 at full weight", {}, {{~0u, 1.0f}}},
    };
    // The vertex holds only a position at offset 0.
    const GfxVertexElement position[] = {{0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GfxMesh* mesh = nullptr;
        ASSERT_EQ(GFX_CreateMesh(1, 3, 0, position, 1, &mesh), GFX_OK);
        // The index buffer is written as 16-bit indices.
        u16* indices = (u16*)mesh->LockIndexBuffer(0);
        indices[0] = 0, indices[1] = 1, indices[2] = 2;
        mesh->UnlockIndexBuffer();
        GfxSkinInfo* skin = nullptr;
        GFX_CreateSkinInfo(3, 6, &skin);
        // Bone 4 also holds vertices 1 and 2 at full weight, so every vertex of the triangle is
        // skinned whatever vertex 0 is given.
        for (u32 b = 0; b < 6; b++) {
            std::vector<u32> vertices;
            std::vector<float> weights;
            for (const Influence& i : k.given)
                if (i.bone == b) {
                    vertices.push_back(0);
                    weights.push_back(i.weight);
                }
            if (b == 4) {
                vertices.insert(vertices.end(), {1, 2});
                weights.insert(weights.end(), {1.0f, 1.0f});
            }
            skin->SetBoneInfluence(b, (u32)vertices.size(), vertices.data(), weights.data());
        }
        // The container is built by hand, so the triangle's three edges are marked as having no
        // neighbour.
        GfxMeshContainer container{};
        container.meshData = {GFX_MESHDATA_MESH, mesh};
        u32 adjacency[3] = {GFX_NO_NEIGHBOUR, GFX_NO_NEIGHBOUR, GFX_NO_NEIGHBOUR};
        container.adjacency = adjacency;
        container.skinInfo = skin;
        Converted c;
        Convert(&container, 6, &c);
        ASSERT_EQ(c.result, GFX_OK);
        const BlendLayout layout = Layout(c.mesh);
        // The conversion may reorder vertices, so the converted vertex whose source is vertex 0 is
        // looked up.
        u32 vertex = 0;
        while (c.vertexRemap[vertex] != 0)
            vertex++;
        auto expected = k.kept;
        if (expected[0].first == ~0u)
            expected[0].first = c.table->GetCombinations()[0].boneId[0];
        ExpectSameInfluences(PaletteInfluences(c, layout, vertex, 0), expected, k.what);
        // Only the source mesh and skin are released here. The converted mesh and table are
        // released by c's destructor.
        mesh->Release();
        skin->Release();
    }
}

TEST(SkinPartition, RefusesWhatCannotBeDone) {
    const GfxVertexElement position[] = {{0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0}};
    GfxMesh* mesh = nullptr;
    ASSERT_EQ(GFX_CreateMesh(1, 3, 0, position, 1, &mesh), GFX_OK);
    u16* indices = (u16*)mesh->LockIndexBuffer(0);
    indices[0] = 0, indices[1] = 1, indices[2] = 2;
    mesh->UnlockIndexBuffer();
    GfxSkinInfo* skin = nullptr;
    // Each of the three bones holds a single vertex, its own index, at full weight, so the one
    // face needs three bones at once.
    GFX_CreateSkinInfo(3, 3, &skin);
    for (u32 b = 0; b < 3; b++) {
        const float weight = 1.0f;
        skin->SetBoneInfluence(b, 1, &b, &weight);
    }
    GfxSkinInfo* other = nullptr;
    // This skin has 4 vertices and 1 bone, against the mesh's 3 vertices.
    GFX_CreateSkinInfo(4, 1, &other);
    struct Case {
        const char* what;
        const GfxSkinInfo* skin;
        u32 palette;
    };
    const Case cases[] = {
        {"a face needs three bones, the palette holds two", skin, 2},
        {"no palette", skin, 0},
        {"palette entries are bytes", skin, 300},
        {"the skin has another vertex count", other, 4},
    };
    for (const Case& k : cases) {
        GfxMesh* made = nullptr;
        GfxBoneCombinationTable* table = nullptr;
        u32 influences, combinations;
        // No adjacency or remaps are passed. Each case must be refused before any output is made.
        EXPECT_EQ(k.skin->ConvertToIndexedBlendedMesh(mesh, 0, k.palette, nullptr, nullptr, nullptr, nullptr,
                                                      &influences, &combinations, &table, &made),
                  GFX_ERR_INVALID_CALL)
            << k.what;
        // A refused call must leave both outputs null.
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(table, nullptr);
    }
    // A vertex past the skin's count is refused when set.
    const u32 past = 3;
    const float weight = 1.0f;
    EXPECT_EQ(skin->SetBoneInfluence(0, 1, &past, &weight), GFX_ERR_INVALID_CALL);
    mesh->Release();
    skin->Release();
    other->Release();
}

} // namespace
