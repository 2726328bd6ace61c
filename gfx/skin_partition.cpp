// Converting a skinned mesh for palette skinning: influences cut to the four
// largest, faces grouped into bone combinations that fit the palette, and
// the vertices copied per combination with their palette indices.
#include "gfx/skin_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// One bone's weight on one vertex, first gathered from the skin, then merged per bone and cut
// down.
struct Influence {
    u32 bone;
    float weight;
};

// The influences one vertex keeps: items[0..count) ordered by weight, largest first, scaled to add
// up to 1; count is 0 when no bone gives the vertex a positive finite weight.
struct VertexInfluences {
    Influence items[GFX_MAX_VERTEX_INFLUENCES];
    u32 count = 0;
};

// A bone combination while it is built: bones lists each bone in the order it was first needed, so
// a bone's index there is its palette entry and the byte written to BLENDINDICES.
struct Combination {
    u32 attribId;
    std::vector<u32> bones;     // palette order
    std::vector<u32> faces;     // source faces
};

} // namespace

// Works in stages that feed each other: influences per vertex, faces into combinations, the new
// layout, copied vertices, then indices, attributes and adjacency. All outputs are cleared first,
// so after any error *newMesh and *boneCombinations are null.
GfxResult GfxSkinInfo::ConvertToIndexedBlendedMesh(const GfxMesh* mesh, u32 options, u32 paletteSize,
                                                   const u32* adjacencyIn, u32* adjacencyOut,
                                                   std::vector<u32>* faceRemap, std::vector<u32>* vertexRemap,
                                                   u32* maxVertexInfluences, u32* numBoneCombinations,
                                                   GfxBoneCombinationTable** boneCombinations,
                                                   GfxMesh** newMesh) const {
    *newMesh = nullptr;
    *boneCombinations = nullptr;
    *numBoneCombinations = 0;
    *maxVertexInfluences = 0;
    // Palette entries are bytes in the vertices.
    if (!mesh || mesh->GetNumVertices() != m_numVertices || paletteSize == 0 || paletteSize > 256)
        return GFX_ERR_INVALID_CALL;
    const u32 numVertices = m_numVertices, numFaces = mesh->GetNumFaces(), numBones = (u32)m_bones.size();

    // Each vertex's influences: merged by bone, the largest four, scaled to 1.
    std::vector<u32> start(numVertices + 1, 0);
    // Counting pass of a bucket layout: start[v + 1] counts vertex v's usable influences, skipping
    // zero, negative, infinite and NaN weights.
    for (const Bone& bone : m_bones)
        for (size_t i = 0; i < bone.vertices.size(); i++)
            if (bone.weights[i] > 0.0f && std::isfinite(bone.weights[i]))
                start[bone.vertices[i] + 1]++;
    // After the prefix sum start[v] is where vertex v's influences begin in all, and
    // start[numVertices] is their total. Example: counts {2,0,3} give start {0,2,2,5}.
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<Influence> all(start[numVertices]);
    // fill is each vertex's next free slot; this pass must apply the same weight test as the
    // counting pass, or the writes would overrun their buckets.
    std::vector<u32> fill(start.begin(), start.end() - 1);
    for (u32 b = 0; b < numBones; b++)
        for (size_t i = 0; i < m_bones[b].vertices.size(); i++)
            if (m_bones[b].weights[i] > 0.0f && std::isfinite(m_bones[b].weights[i]))
                all[fill[m_bones[b].vertices[i]]++] = {b, m_bones[b].weights[i]};
    std::vector<VertexInfluences> influences(numVertices);
    // Starts at 1 so that weightCount below is never negative, even when no vertex has a bone.
    u32 maxInfluences = 1;
    for (u32 v = 0; v < numVertices; v++) {
        Influence* first = all.data() + start[v];
        Influence* last = all.data() + start[v + 1];
        // Sorting by bone puts a bone's repeated entries side by side, so the loop below adds them
        // into one influence.
        std::sort(first, last, [](const Influence& a, const Influence& b) { return a.bone < b.bone; });
        Influence* end = first;
        for (Influence* it = first; it != last; ++it) {
            if (end != first && (end - 1)->bone == it->bone)
                (end - 1)->weight += it->weight;
            else
                *end++ = *it;
        }
        // stable_sort keeps the bone order among equal weights, so a tie keeps the lower bone
        // first.
        std::stable_sort(first, end, [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
        VertexInfluences& kept = influences[v];
        // Only the four largest survive and the scaling below spreads the loss. Example: weights
        // 0.5, 0.3, 0.2, 0.1, 0.1 keep the first four, sum 1.1, giving about 0.455, 0.273, 0.182,
        // 0.091.
        kept.count = (u32)std::min<ptrdiff_t>(end - first, GFX_MAX_VERTEX_INFLUENCES);
        float sum = 0.0f;
        for (u32 i = 0; i < kept.count; i++) {
            kept.items[i] = first[i];
            sum += first[i].weight;
        }
        // A vertex without influences has count 0, so its zero sum is never divided by.
        for (u32 i = 0; i < kept.count; i++)
            kept.items[i].weight /= sum;
        maxInfluences = std::max(maxInfluences, kept.count);
    }

    // Faces material by material into the first combination with room.
    const u32* attributes = mesh->GetAttributes();
    std::vector<u32> order(numFaces);
    std::iota(order.begin(), order.end(), 0u);
    // A stable sort by attribute keeps each material's faces together in their source order, so a
    // material's combinations are made one after another.
    std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) { return attributes[a] < attributes[b]; });
    std::vector<Combination> combinations;
    std::vector<std::vector<u8>> member; // per combination, per bone: in its palette
    size_t attributeFirst = 0;
    for (u32 face : order) {
        // attributeFirst marks the current material's first combination; faces come grouped by
        // material, so earlier combinations never take this face.
        if (combinations.empty() || combinations.back().attribId != attributes[face])
            attributeFirst = combinations.size();
        // Three corners of at most four bones each make twelve entries at most; bones gathers them
        // without repeats.
        u32 bones[3 * GFX_MAX_VERTEX_INFLUENCES];
        u32 count = 0;
        for (u32 corner = 0; corner < 3; corner++) {
            const u32 vertex = mesh->GetIndex(face * 3 + corner);
            // An index past the vertices is refused here, before influences are read with it; the
            // later passes rely on this check.
            if (vertex >= numVertices)
                return GFX_ERR_INVALID_CALL;
            for (u32 i = 0; i < influences[vertex].count; i++) {
                const u32 bone = influences[vertex].items[i].bone;
                if (std::find(bones, bones + count, bone) == bones + count)
                    bones[count++] = bone;
            }
        }
        // All of a face's bones must share one palette, so a face needing more than paletteSize
        // bones fits no combination.
        if (count > paletteSize)
            return GFX_ERR_INVALID_CALL;
        size_t chosen = combinations.size();
        // First fit: the loop stops at the first combination whose bones plus the face's new ones
        // still fit. Example: paletteSize 4, bones {1,2,3}; a face needing {2,5} adds 1 and fits,
        // one needing {5,6} adds 2 and moves on.
        for (size_t c = attributeFirst; c < combinations.size() && chosen == combinations.size(); c++) {
            u32 added = 0;
            for (u32 i = 0; i < count; i++)
                added += member[c][bones[i]] ? 0 : 1;
            if (combinations[c].bones.size() + added <= paletteSize)
                chosen = c;
        }
        if (chosen == combinations.size()) {
            combinations.push_back({attributes[face], {}, {}});
            // member gives each new combination a flag per bone, so a membership test is one
            // lookup rather than a search of bones.
            member.emplace_back(numBones, 0);
        }
        for (u32 i = 0; i < count; i++)
            if (!member[chosen][bones[i]]) {
                member[chosen][bones[i]] = 1;
                combinations[chosen].bones.push_back(bones[i]);
            }
        combinations[chosen].faces.push_back(face);
    }

    // The new vertex layout.
    GfxVertexElement source[GFX_MESH_MAX_ELEMENTS], layout[GFX_MESH_MAX_ELEMENTS];
    const u32 sourceCount = mesh->GetDeclaration(source);
    u32 count = 0;
    u16 offset = 0;
    i32 copiedFrom[GFX_MESH_MAX_ELEMENTS]; // source element of each new element; -1 for the blend elements
    bool fits = true;
    // Appends an element in stream 0 at the running offset and advances the offset by its size; on
    // overflow it only records fits = false, checked once after all additions.
    auto add = [&](GfxDeclType type, GfxDeclUsage usage, u8 usageIndex, i32 from) {
        if (count == GFX_MESH_MAX_ELEMENTS) {
            fits = false;
            return;
        }
        copiedFrom[count] = from;
        layout[count++] = {0, offset, type, usage, usageIndex};
        offset = (u16)(offset + GFX_GetDeclTypeSize(type));
    };
    for (u32 i = 0; i < sourceCount; i++)
        if (source[i].usage == GFX_DECLUSAGE_POSITION && source[i].usageIndex == 0)
            add(source[i].type, GFX_DECLUSAGE_POSITION, 0, (i32)i);
    // The last weight is not stored, being 1 minus the others. Example: maxInfluences 3 gives
    // weightCount 2 and FLOAT1 + 1, taking FLOAT1 to FLOAT3 as consecutive values.
    const u32 weightCount = maxInfluences - 1;
    const u16 weightOffset = offset;
    if (weightCount > 0)
        add((GfxDeclType)(GFX_DECLTYPE_FLOAT1 + weightCount - 1), GFX_DECLUSAGE_BLENDWEIGHT, 0, -1);
    const u16 indexOffset = offset;
    // Indices are written even when every vertex has one bone, since each vertex still needs its
    // palette entry.
    add(GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDINDICES, 0, -1);
    for (u32 i = 0; i < sourceCount; i++) {
        const GfxVertexElement& e = source[i];
        // The source's own blend elements are dropped for the new ones, and position index 0 was
        // already added first.
        if ((e.usage == GFX_DECLUSAGE_POSITION && e.usageIndex == 0) || e.usage == GFX_DECLUSAGE_BLENDWEIGHT ||
            e.usage == GFX_DECLUSAGE_BLENDINDICES)
            continue;
        add(e.type, e.usage, e.usageIndex, (i32)i);
    }
    if (!fits)
        return GFX_ERR_INVALID_CALL;

    // Vertices per combination, in combination order.
    std::vector<u32> newToOld;
    newToOld.reserve(numVertices + numVertices / 4);
    // stamp[v] is the last combination that copied vertex v and mapped[v] its new index there: a
    // vertex met again in the same combination reuses that copy, in a later one gets another.
    // 0xFFFFFFFF matches no combination, so a vertex's first use always copies it.
    std::vector<u32> stamp(numVertices, 0xFFFFFFFFu), mapped(numVertices, 0);
    std::vector<u32> newIndices(numFaces * 3);
    std::vector<u32> newFaceSource(numFaces);
    std::vector<u32> vertexCombination;
    vertexCombination.reserve(numVertices);
    u32 newFace = 0;
    auto table = new GfxBoneCombinationTable;
    table->paletteSize = paletteSize;
    table->boneIds.assign((size_t)combinations.size() * paletteSize, GFX_NO_BONE);
    table->combinations.resize(combinations.size());
    for (u32 c = 0; c < combinations.size(); c++) {
        GfxBoneCombination& out = table->combinations[c];
        out.attribId = combinations[c].attribId;
        // Faces are written combination by combination, so each combination's faces and vertices
        // form one contiguous range.
        out.faceStart = newFace;
        out.faceCount = (u32)combinations[c].faces.size();
        out.vertexStart = (u32)newToOld.size();
        for (u32 face : combinations[c].faces) {
            for (u32 corner = 0; corner < 3; corner++) {
                const u32 vertex = mesh->GetIndex(face * 3 + corner);
                if (stamp[vertex] != c) {
                    stamp[vertex] = c;
                    mapped[vertex] = (u32)newToOld.size();
                    newToOld.push_back(vertex);
                    vertexCombination.push_back(c);
                }
                newIndices[newFace * 3 + corner] = mapped[vertex];
            }
            newFaceSource[newFace++] = face;
        }
        out.vertexCount = (u32)newToOld.size() - out.vertexStart;
        // Each combination owns paletteSize entries of boneIds, preset to GFX_NO_BONE, with its
        // bones at the front in palette order.
        u32* ids = table->boneIds.data() + (size_t)c * paletteSize;
        std::copy(combinations[c].bones.begin(), combinations[c].bones.end(), ids);
        // A palette used only by vertices without bones still gets a bone in
        // entry 0, so that it is never left unset.
        if (combinations[c].bones.empty() && numBones > 0)
            ids[0] = 0;
    }
    for (u32 c = 0; c < combinations.size(); c++)
        table->combinations[c].boneId = table->boneIds.data() + (size_t)c * paletteSize;

    const u32 newCount = (u32)newToOld.size();
    GfxMesh* made = nullptr;
    const bool wide = newCount > 0xFFFF || (mesh->GetOptions() & GFX_MESH_32BIT);
    const u32 newOptions = options | (wide ? (u32)GFX_MESH_32BIT : 0u);
    const GfxResult created = GFX_CreateMesh(numFaces, newCount, newOptions, layout, count, &made);
    if (created != GFX_OK) {
        // The table is not handed out yet, so it is released before returning the error.
        table->Release();
        return created;
    }
    const u8* from = mesh->GetVertexData();
    const u32 fromStride = mesh->GetNumBytesPerVertex(), toStride = made->GetNumBytesPerVertex();
    u8* to = (u8*)made->LockVertexBuffer(0);
    // Palette entry of each bone, per combination as its vertices are written.
    std::vector<u8> slot(numBones, 0);
    u32 slotCombination = 0xFFFFFFFFu;
    for (u32 v = 0; v < newCount; v++) {
        const u32 old = newToOld[v];
        const u32 c = vertexCombination[v];
        if (c != slotCombination) {
            slotCombination = c;
            for (size_t k = 0; k < combinations[c].bones.size(); k++)
                slot[combinations[c].bones[k]] = (u8)k;
        }
        u8* dest = to + (size_t)v * toStride;
        const u8* src = from + (size_t)old * fromStride;
        // Only elements taken from the source are copied byte for byte; the blend elements
        // (copiedFrom -1) are written next.
        for (u32 i = 0; i < count; i++)
            if (copiedFrom[i] >= 0)
                std::memcpy(dest + layout[i].offset, src + source[copiedFrom[i]].offset,
                            GFX_GetDeclTypeSize(layout[i].type));
        const VertexInfluences& kept = influences[old];
        // A vertex with fewer influences gets 0 in the remaining weights. Example: kept 0.6, 0.4
        // with weightCount 3 writes 0.6, 0.4, 0.0, leaving 0 for the implied fourth.
        for (u32 i = 0; i < weightCount; i++) {
            const float weight = i < kept.count ? kept.items[i].weight : 0.0f;
            std::memcpy(dest + weightOffset + i * 4, &weight, 4);
        }
        // Unused index bytes stay 0, entry 0, with weight 0; a vertex without influences thus
        // points only at entry 0, whose implied weight is 1.
        u8 indices[4] = {0, 0, 0, 0};
        for (u32 i = 0; i < kept.count; i++)
            indices[i] = slot[kept.items[i].bone];
        std::memcpy(dest + indexOffset, indices, 4);
    }
    made->UnlockVertexBuffer();
    u8* indexBytes = (u8*)made->LockIndexBuffer(0);
    for (u32 corner = 0; corner < numFaces * 3; corner++) {
        // The index width matches the choice above; narrow indices fit in 16 bits because newCount
        // does.
        if (wide)
            std::memcpy(indexBytes + corner * 4, &newIndices[corner], 4);
        else {
            const u16 narrow = (u16)newIndices[corner];
            std::memcpy(indexBytes + corner * 2, &narrow, 2);
        }
    }
    made->UnlockIndexBuffer();
    // Each face's attribute becomes its combination number, so subset c is combination c; the
    // material is kept in attribId.
    u32* newAttributes = made->LockAttributeBuffer(0);
    std::vector<GfxAttributeRange> ranges(combinations.size());
    for (u32 c = 0; c < combinations.size(); c++) {
        const GfxBoneCombination& combination = table->combinations[c];
        for (u32 f = 0; f < combination.faceCount; f++)
            newAttributes[combination.faceStart + f] = c;
        ranges[c] = {c, combination.faceStart, combination.faceCount, combination.vertexStart, combination.vertexCount};
    }
    made->UnlockAttributeBuffer();
    made->SetAttributeTable(ranges.data(), (u32)ranges.size());

    if (adjacencyIn && adjacencyOut) {
        // Inverting newFaceSource lets old neighbour numbers be rewritten; a neighbour past the
        // faces, such as a no-neighbour mark, becomes GFX_NO_NEIGHBOUR.
        std::vector<u32> oldToNew(numFaces);
        for (u32 f = 0; f < numFaces; f++)
            oldToNew[newFaceSource[f]] = f;
        for (u32 f = 0; f < numFaces; f++)
            for (u32 e = 0; e < 3; e++) {
                const u32 neighbour = adjacencyIn[newFaceSource[f] * 3 + e];
                adjacencyOut[f * 3 + e] = neighbour < numFaces ? oldToNew[neighbour] : GFX_NO_NEIGHBOUR;
            }
    }
    // The remaps are moved out only now, after their last use by the adjacency step.
    if (faceRemap)
        *faceRemap = std::move(newFaceSource);
    if (vertexRemap)
        *vertexRemap = std::move(newToOld);
    *maxVertexInfluences = maxInfluences;
    *numBoneCombinations = (u32)combinations.size();
    *boneCombinations = table;
    *newMesh = made;
    return GFX_OK;
}
