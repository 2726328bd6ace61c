// A .x mesh as a mesh object: vertices split per position and normal,
// polygons as fans, faces sorted by material, skin and adjacency.
#include "gfx/mesh_build.h"

#include <cstring>
#include <unordered_map>

GfxBuiltMesh::~GfxBuiltMesh() {
    GFX_SafeRelease(mesh);
    GFX_SafeRelease(skin);
}

namespace {

constexpr u32 NONE = 0xFFFFFFFFu;

// The file's DeclData numbering in the layer's terms (false: not kept).
bool decl_type(u32 fileType, GfxDeclType* type) {
    // Indexed by the file's DeclData type number. Numbers beyond this table have no type in the
    // layer, and their elements are dropped.
    static const GfxDeclType TYPES[] = {GFX_DECLTYPE_FLOAT1, GFX_DECLTYPE_FLOAT2, GFX_DECLTYPE_FLOAT3,
                                        GFX_DECLTYPE_FLOAT4, GFX_DECLTYPE_COLOR,  GFX_DECLTYPE_UBYTE4,
                                        GFX_DECLTYPE_SHORT2, GFX_DECLTYPE_SHORT4, GFX_DECLTYPE_UBYTE4N};
    if (fileType >= sizeof(TYPES) / sizeof(TYPES[0]))
        return false;
    *type = TYPES[fileType];
    return true;
}

bool decl_usage(u32 fileUsage, GfxDeclUsage* usage) {
    switch (fileUsage) {
    case 1: *usage = GFX_DECLUSAGE_BLENDWEIGHT; return true;
    case 2: *usage = GFX_DECLUSAGE_BLENDINDICES; return true;
    case 3: *usage = GFX_DECLUSAGE_NORMAL; return true;
    case 4: *usage = GFX_DECLUSAGE_PSIZE; return true;
    case 5: *usage = GFX_DECLUSAGE_TEXCOORD; return true;
    case 6: *usage = GFX_DECLUSAGE_TANGENT; return true;
    case 7: *usage = GFX_DECLUSAGE_BINORMAL; return true;
    case 10: *usage = GFX_DECLUSAGE_COLOR; return true;
    default: return false; // positions are the mesh's own; the rest has no use here
    }
}

// Bytes of a DeclData type by the file's numbering.
u32 decl_file_type_bytes(u32 fileType) {
    // Covers more type numbers than decl_type maps, so a dropped element still advances through
    // each vertex's DeclData record.
    static const u32 BYTES[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return fileType < sizeof(BYTES) / sizeof(BYTES[0]) ? BYTES[fileType] : 0;
}

} // namespace

bool gfx_BuildMesh(const XFileMesh& source, u32 options, GfxBuiltMesh* out, std::string* error) {
    const u32 positions = (u32)source.positions.size();
    const size_t corners = source.faceIndices.size();

    // One vertex per position and normal pair.
    std::vector<u32> vertexOfCorner(corners);
    // Vertex v starts as position v. vertexNormal holds the first normal seen at each position and
    // stays NONE until some corner uses that position.
    std::vector<u32> vertexPosition(positions), vertexNormal(positions, NONE);
    for (u32 p = 0; p < positions; p++)
        vertexPosition[p] = p;
    std::unordered_map<u64, u32> extra;
    for (size_t c = 0; c < corners; c++) {
        const u32 p = source.faceIndices[c];
        if (!source.hasNormals) {
            vertexOfCorner[c] = p;
            continue;
        }
        const u32 n = source.faceNormalIndices[c];
        // The first normal met at a position claims the original vertex, and later corners with
        // the same normal reuse it.
        if (vertexNormal[p] == NONE || vertexNormal[p] == n) {
            vertexNormal[p] = n;
            vertexOfCorner[c] = p;
            continue;
        }
        // The key packs the position and normal indices together. For example, position 4 met with
        // normal 7 and then normal 9 adds one vertex at the next free index for (4, 9), and every
        // later (4, 9) corner reuses it.
        const auto [it, added] = extra.try_emplace(((u64)p << 32) | n, (u32)vertexPosition.size());
        if (added) {
            vertexPosition.push_back(p);
            vertexNormal.push_back(n);
        }
        vertexOfCorner[c] = it->second;
    }
    const u32 vertices = (u32)vertexPosition.size();

    // Polygons as fans.
    std::vector<u32> triangles, attributes;
    triangles.reserve(corners * 3);
    attributes.reserve(corners);
    size_t corner = 0;
    // faceSizes are taken to cover faceIndices in order; corner steps from one polygon's first
    // corner to the next.
    for (size_t f = 0; f < source.faceSizes.size(); f++) {
        const u32 size = source.faceSizes[f];
        // Each polygon becomes a fan from its first corner: a pentagon gives (0,1,2), (0,2,3) and
        // (0,3,4). Polygons with fewer than three corners give no triangles.
        for (u32 i = 1; i + 1 < size; i++) {
            triangles.push_back(vertexOfCorner[corner]);
            triangles.push_back(vertexOfCorner[corner + i]);
            triangles.push_back(vertexOfCorner[corner + i + 1]);
            // Every triangle carries its polygon's material, or 0 when the file lists none.
            attributes.push_back(source.faceMaterials.empty() ? 0 : source.faceMaterials[f]);
        }
        corner += size;
    }
    const u32 faces = (u32)attributes.size();

    // Materials (also for a mesh without faces, which makes no mesh object).
    out->textureNames.reserve(source.materials.size());
    for (const XFileMaterial& m : source.materials) {
        GfxMeshMaterial material{};
        material.material.diffuse = {m.faceColor[0], m.faceColor[1], m.faceColor[2], m.faceColor[3]};
        material.material.specular = {m.specularColor[0], m.specularColor[1], m.specularColor[2], 1.0f};
        material.material.emissive = {m.emissiveColor[0], m.emissiveColor[1], m.emissiveColor[2], 1.0f};
        material.material.power = m.power;
        out->textureNames.push_back(m.textureFilename);
        out->materials.push_back(material);
    }
    // The pointers are taken only after every push, because growing textureNames during the loop
    // above could move the strings.
    for (size_t i = 0; i < out->materials.size(); i++)
        out->materials[i].textureFilename =
            out->textureNames[i].empty() ? nullptr : out->textureNames[i].data();
    // The function still succeeds here, with the materials filled in and out->mesh left null.
    if (faces == 0 || vertices == 0)
        return true;

    // The layout.
    GfxVertexElement layout[GFX_MESH_MAX_ELEMENTS];
    u32 count = 0;
    u16 offset = 0;
    // Appends an element at the running offset and returns its index, or -1 when that usage and
    // usage index are already taken or the table is full. Earlier calls therefore win, so the
    // position, normal, colour and first texture coordinate hide any DeclData element with the
    // same usage.
    auto add = [&](GfxDeclType type, GfxDeclUsage usage, u8 usageIndex) {
        for (u32 i = 0; i < count; i++)
            if (layout[i].usage == usage && layout[i].usageIndex == usageIndex)
                return -1;
        if (count == GFX_MESH_MAX_ELEMENTS)
            return -1;
        layout[count] = {0, offset, type, usage, usageIndex};
        offset = (u16)(offset + GFX_GetDeclTypeSize(type));
        return (int)count++;
    };
    // The position goes first, at offset 0; the vertex loop relies on this when it copies 12 bytes
    // to the start of each vertex.
    add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0);
    const int normal = source.hasNormals ? add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0) : -1;
    const int color = source.hasVertexColors ? add(GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0) : -1;
    const int uv = !source.textureCoords.empty() ? add(GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0) : -1;
    struct DeclCopy {
        int element;
        u32 sourceOffset, bytes;
    };
    std::vector<DeclCopy> declCopies;
    u32 declStride = 0;
    for (const XFileDeclElement& e : source.declElements) {
        GfxDeclType type;
        GfxDeclUsage usage;
        const u32 bytes = decl_file_type_bytes(e.type);
        // The usage index must fit the u8 field of the element.
        if (decl_type(e.type, &type) && decl_usage(e.usage, &usage) && e.usageIndex < 256) {
            const int element = add(type, usage, (u8)e.usageIndex);
            if (element >= 0)
                declCopies.push_back({element, declStride, bytes});
        }
        // The stride advances for every element, kept or not, because DeclData stores each
        // position's elements back to back in file order.
        declStride += bytes;
    }

    // More than 65535 vertices need 32-bit indices, whatever options the caller passed.
    if (vertices > 0xFFFF)
        options |= GFX_MESH_32BIT;
    if (GFX_CreateMesh(faces, vertices, options, layout, count, &out->mesh) != GFX_OK) {
        *error = "mesh \"" + source.name + "\" is too large";
        return false;
    }
    GfxMesh* mesh = out->mesh;
    const u32 stride = mesh->GetNumBytesPerVertex();
    u8* vertexBytes = (u8*)mesh->LockVertexBuffer(0);
    for (u32 v = 0; v < vertices; v++) {
        u8* vertex = vertexBytes + (size_t)v * stride;
        const u32 p = vertexPosition[v];
        std::memcpy(vertex, &source.positions[p], 12);
        // A vertex that no corner gave a normal keeps the zero bytes the mesh was created with.
        if (normal >= 0 && vertexNormal[v] != NONE)
            std::memcpy(vertex + layout[normal].offset, &source.normals[vertexNormal[v]], 12);
        // Colours, texture coordinates and DeclData are read by position, so vertices split off
        // for normals share them with their position.
        if (color >= 0)
            std::memcpy(vertex + layout[color].offset, &source.vertexColors[p], 4);
        if (uv >= 0)
            std::memcpy(vertex + layout[uv].offset, &source.textureCoords[p], 8);
        for (const DeclCopy& copy : declCopies)
            std::memcpy(vertex + layout[copy.element].offset,
                        (const u8*)source.declData.data() + (size_t)p * declStride + copy.sourceOffset, copy.bytes);
    }
    mesh->UnlockVertexBuffer();
    u8* indexBytes = (u8*)mesh->LockIndexBuffer(0);
    const bool wide = (mesh->GetOptions() & GFX_MESH_32BIT) != 0;
    for (size_t i = 0; i < triangles.size(); i++) {
        if (wide)
            std::memcpy(indexBytes + i * 4, &triangles[i], 4);
        else {
            const u16 narrow = (u16)triangles[i];
            std::memcpy(indexBytes + i * 2, &narrow, 2);
        }
    }
    mesh->UnlockIndexBuffer();
    std::memcpy(mesh->LockAttributeBuffer(0), attributes.data(), faces * 4);
    mesh->UnlockAttributeBuffer();
    // The sort runs before adjacency, so the adjacency entries follow the sorted face order.
    mesh->SortByAttribute(nullptr);

    out->adjacency.resize((size_t)faces * 3);
    // Epsilon 0 merges bit-identical positions, so vertices split for different normals count as
    // one point again, and faces meeting at a hard edge are still neighbours.
    mesh->GenerateAdjacency(0.0f, out->adjacency.data());

    if (!source.skinWeights.empty()) {
        // Every vertex made from a position carries the position's weights.
        std::vector<u32> firstCopy(positions, NONE), nextCopy(vertices, NONE);
        // Only the extra vertices (index ≥ positions) are copies. Walking them downward leaves
        // each position's list ascending from its lowest copy.
        for (u32 v = vertices; v-- > positions;) {
            nextCopy[v] = firstCopy[vertexPosition[v]];
            firstCopy[vertexPosition[v]] = v;
        }
        GFX_CreateSkinInfo(vertices, (u32)source.skinWeights.size(), &out->skin);
        std::vector<u32> boneVertices;
        std::vector<float> boneWeights;
        for (u32 b = 0; b < source.skinWeights.size(); b++) {
            const XFileSkinWeights& bone = source.skinWeights[b];
            out->skin->SetBoneName(b, bone.boneName.c_str());
            out->skin->SetBoneOffsetMatrix(b, &bone.offset);
            boneVertices.clear();
            boneWeights.clear();
            for (size_t i = 0; i < bone.vertices.size(); i++) {
                const u32 p = bone.vertices[i];
                boneVertices.push_back(p);
                boneWeights.push_back(bone.weights[i]);
                // The weight goes to the position's own vertex and to every vertex split from it,
                // for example position 4 and its (4, 9) copy.
                for (u32 v = firstCopy[p]; v != NONE; v = nextCopy[v]) {
                    boneVertices.push_back(v);
                    boneWeights.push_back(bone.weights[i]);
                }
            }
            out->skin->SetBoneInfluence(b, (u32)boneVertices.size(), boneVertices.data(), boneWeights.data());
        }
    }
    return true;
}

GfxAnimationSet* gfx_BuildAnimationSet(const XFileAnimationSet& source, const GfxFrame* root) {
    GfxAnimationSet* set = nullptr;
    GFX_CreateKeyframedAnimationSet(source.name.c_str(), source.ticksPerSecond, &set);
    std::vector<GfxKeyVector3> scales, translations;
    std::vector<GfxKeyQuaternion> rotations;
    for (const XFileAnimation& animation : source.animations) {
        if (animation.frameName.empty())
            continue;
        scales.clear();
        rotations.clear();
        translations.clear();
        for (const XFileVectorKey& key : animation.scaleKeys)
            scales.push_back({(float)key.time, key.value});
        for (const XFileVectorKey& key : animation.positionKeys)
            translations.push_back({(float)key.time, key.value});
        for (const XFileQuaternionKey& key : animation.rotationKeys) {
            // The file's rotations turn the other way round from the matrix
            // they stand for.
            const GfxQuaternion conjugate{-key.x, -key.y, -key.z, key.w};
            GfxKeyQuaternion rotation{(float)key.time, {}};
            GFX_QuaternionNormalize(&rotation.value, &conjugate);
            rotations.push_back(rotation);
        }
        // These flags are taken before the matrix keys are read, so matrix keys fill only the
        // channels that had no keys of their own.
        const bool needScale = scales.empty(), needRotation = rotations.empty(), needTranslation = translations.empty();
        for (const XFileMatrixKey& key : animation.matrixKeys) {
            GfxVector3 s, t;
            GfxQuaternion r;
            // A matrix that does not decompose gets the identity rotation.
            if (!GFX_MatrixDecompose(&s, &r, &t, &key.value))
                GFX_QuaternionIdentity(&r);
            if (needScale)
                scales.push_back({(float)key.time, s});
            if (needRotation)
                rotations.push_back({(float)key.time, r});
            if (needTranslation)
                translations.push_back({(float)key.time, t});
        }
        // Channels still empty keep the frame's own pose.
        const GfxFrame* frame = GFX_FrameFind(root, animation.frameName.c_str());
        // If the frame is not found, the empty channels stay empty.
        if (frame && (scales.empty() || rotations.empty() || translations.empty())) {
            GfxVector3 s, t;
            GfxQuaternion r;
            if (!GFX_MatrixDecompose(&s, &r, &t, &frame->transformationMatrix))
                GFX_QuaternionIdentity(&r);
            // The frame's pose enters as a single key at time 0.
            if (scales.empty())
                scales.push_back({0.0f, s});
            if (rotations.empty())
                rotations.push_back({0.0f, r});
            if (translations.empty())
                translations.push_back({0.0f, t});
        }
        set->RegisterAnimationSRTKeys(animation.frameName.c_str(), (u32)scales.size(), (u32)rotations.size(),
                                      (u32)translations.size(), scales.data(), rotations.data(),
                                      translations.data(), nullptr);
    }
    return set;
}
