// Meshes of the editor: one static mesh per .x file, made from the layer's
// frame hierarchy, and the mesh geometry that scaling, the thing preview and
// picking read.
#include "core/error.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/mesh_list.h"
#include "editor/model/texture_catalogue.h"
#include "gfx/frame_hierarchy.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace editor {

// The layout of MeshRenderVertex.
static const GfxVertexElement renderer_MESH_DECLARATION[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
    {0, 24, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    {0, 32, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 1},
};

namespace {

// Frames and containers as the loader asks for them, copied and owned here.
class CMeshAllocator : public CGfxAllocateHierarchy {
public:
    // The frame owns a copy of its name and starts with an identity transform; DestroyFrame frees
    // both the name and the frame.
    GfxResult CreateFrame(const char* name, GfxFrame** newFrame) override
    {
        auto* frame = new GfxFrame{};
        frame->name = Copy(name);
        GFX_MatrixIdentity(&frame->transformationMatrix);
        *newFrame = frame;
        return GFX_OK;
    }
    GfxResult CreateMeshContainer(const char* name, const GfxMeshData* meshData, const GfxMeshMaterial* materials,
                                  u32 numMaterials, const u32*, GfxSkinInfo*, GfxMeshContainer** newContainer) override
    {
        auto* container = new GfxMeshContainer{};
        container->name = Copy(name);
        // The mesh data is copied by value, so the AddRef below gives the container its own
        // reference to the mesh, which DestroyMeshContainer drops with GFX_SafeRelease.
        container->meshData = *meshData;
        meshData->mesh->AddRef();
        container->numMaterials = numMaterials;
        // With zero materials no array is made; DestroyMeshContainer's loop then runs zero times
        // and delete[] of a null pointer does nothing.
        container->materials = numMaterials ? new GfxMeshMaterial[numMaterials] : nullptr;
        for (u32 i = 0; i < numMaterials; ++i) {
            container->materials[i] = materials[i];
            // The struct copy above still points at the loader's string, so the name is replaced
            // with an owned copy that DestroyMeshContainer can delete[].
            container->materials[i].textureFilename = Copy(materials[i].textureFilename);
        }
        *newContainer = container;
        return GFX_OK;
    }
    GfxResult DestroyFrame(GfxFrame* frame) override
    {
        // delete[] matches the new char[] in Copy.
        delete[] frame->name;
        delete frame;
        return GFX_OK;
    }
    GfxResult DestroyMeshContainer(GfxMeshContainer* container) override
    {
        delete[] container->name;
        for (u32 i = 0; i < container->numMaterials; ++i)
            delete[] container->materials[i].textureFilename;
        delete[] container->materials;
        // Drops the reference taken by AddRef in CreateMeshContainer.
        GFX_SafeRelease(container->meshData.mesh);
        delete container;
        return GFX_OK;
    }

private:
    // Returns a new[] array that the caller frees with delete[]; a null name stays null.
    static char* Copy(const char* text)
    {
        if (!text)
            return nullptr;
        char* copy = new char[strlen(text) + 1];
        strcpy(copy, text);
        return copy;
    }
};

// Every mesh of a file joined under its frames' combined matrices.
struct JoinedMesh {
    // Vertices of all containers, appended in the order the frames are visited; their normals stay
    // zero until renderer_ComputeNormals.
    std::vector<MeshRenderVertex> vertices;
    // Three per triangle, already offset by their container's base, so they index into the joined
    // vertices.
    std::vector<u32> indices;
    // Indexes into materials of the joined list, not of the face's own container.
    std::vector<u32> attributes; // per face
    std::vector<GfxMeshMaterial> materials;
    // Parallel to materials, one name per material.
    std::vector<std::string> textures; // per material; empty for none
};

// Reads the declaration for the offsets of the position and of a float2 first texture coordinate,
// moves each vertex by the combined matrix and appends it. Indices and attributes are shifted so
// they address the joined lists. A container with no materials gets one white default, so every
// face has a material.
void renderer_JoinContainer(const GfxMeshContainer& container, const GfxMatrix& combined, JoinedMesh& out)
{
    const GfxMesh* mesh = container.meshData.mesh;
    if (!mesh)
        return;
    GfxVertexElement elements[GFX_MESH_MAX_ELEMENTS];
    const u32 count = mesh->GetDeclaration(elements);
    int position = -1, uv = -1;
    for (u32 i = 0; i < count; ++i) {
        if (elements[i].usage == GFX_DECLUSAGE_POSITION && elements[i].usageIndex == 0)
            position = elements[i].offset;
        else if (elements[i].usage == GFX_DECLUSAGE_TEXCOORD && elements[i].usageIndex == 0 &&
                 elements[i].type == GFX_DECLTYPE_FLOAT2)
            uv = elements[i].offset;
    }
    // Without a position nothing of this container is appended, so its faces are absent from the
    // joined mesh.
    if (position < 0)
        return;
    // The container's first vertex in the joined list: after a 24-vertex container, base is 24 and
    // this mesh's index 0 becomes 24.
    const u32 base = u32(out.vertices.size());
    const u32 stride = mesh->GetNumBytesPerVertex();
    const u8* data = mesh->GetVertexData();
    for (u32 v = 0; v < mesh->GetNumVertices(); ++v) {
        const u8* vertex = data + size_t(v) * stride;
        GfxVector3 point;
        // The vertex data is a byte stream at any offset, so it is copied out with memcpy instead
        // of being read through a cast pointer.
        memcpy(&point, vertex + position, sizeof(point));
        GFX_Vec3TransformCoord(&point, &point, &combined);
        MeshRenderVertex made{};
        made.x = point.x;
        made.y = point.y;
        made.z = point.z;
        // A mesh without a float2 first texture coordinate keeps u and v at zero from made{}.
        if (uv >= 0) {
            memcpy(&made.u, vertex + uv, 4);
            memcpy(&made.v, vertex + uv + 4, 4);
        }
        out.vertices.push_back(made);
    }
    const u32 materialBase = u32(out.materials.size());
    // At least one, so that materials - 1 below cannot wrap and each face has a material.
    const u32 materials = std::max(container.numMaterials, 1u);
    for (u32 f = 0; f < mesh->GetNumFaces(); ++f) {
        for (u32 corner = 0; corner < 3; ++corner)
            out.indices.push_back(base + mesh->GetIndex(f * 3 + corner));
        // Attributes past the container's last material are clamped to it: with materialBase 3,
        // two materials and attribute 5, min(5, 1) gives 1 and the face gets 4.
        out.attributes.push_back(materialBase + std::min(mesh->GetAttributes()[f], materials - 1));
    }
    for (u32 m = 0; m < materials; ++m) {
        GfxMeshMaterial material{};
        // This white default survives only for the added material of a container without any.
        material.material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        if (m < container.numMaterials)
            material = container.materials[m];
        out.textures.emplace_back(material.textureFilename ? material.textureFilename : "");
        // The name lives on as a std::string; clearing the pointer leaves the joined materials
        // holding nothing inside the hierarchy that GFX_FrameDestroy frees.
        material.textureFilename = nullptr;
        out.materials.push_back(material);
    }
}

// Siblings are walked in the loop and children by recursion, so recursion depth equals the depth
// of the hierarchy.
void renderer_JoinFrames(const GfxFrame* frame, const GfxMatrix& parent, JoinedMesh& out)
{
    for (; frame; frame = frame->sibling) {
        GfxMatrix combined;
        // The frame's own matrix times the parent's combined one; the result is the parent matrix
        // handed to this frame's children.
        GFX_MatrixMultiply(&combined, &frame->transformationMatrix, &parent);
        for (const GfxMeshContainer* container = frame->meshContainer; container;
             container = container->nextMeshContainer)
            renderer_JoinContainer(*container, combined, out);
        renderer_JoinFrames(frame->firstChild, combined, out);
    }
}

// Each vertex's normal: the sum of its faces' normals (weighted by their
// areas), unit length. Faces are clockwise seen from their front.
void renderer_ComputeNormals(JoinedMesh& mesh)
{
    // Cleared so the sums below start from zero.
    for (MeshRenderVertex& v : mesh.vertices)
        v.nx = v.ny = v.nz = 0.0f;
    // f + 2 < size skips a trailing index run too short for a triangle.
    for (size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
        MeshRenderVertex* corner[3] = {&mesh.vertices[mesh.indices[f]], &mesh.vertices[mesh.indices[f + 1]],
                                       &mesh.vertices[mesh.indices[f + 2]]};
        const GfxVector3 a{corner[0]->x, corner[0]->y, corner[0]->z};
        const GfxVector3 e1 = GfxVector3{corner[1]->x, corner[1]->y, corner[1]->z} - a;
        const GfxVector3 e2 = GfxVector3{corner[2]->x, corner[2]->y, corner[2]->z} - a;
        GfxVector3 normal;
        // The cross product's length is twice the triangle's area, which gives the area weighting:
        // legs of 2 and 3 at a right angle give a length of 6.
        GFX_Vec3Cross(&normal, &e1, &e2);
        // A vertex shared by several faces sums each face's normal.
        for (MeshRenderVertex* v : corner) {
            v->nx += normal.x;
            v->ny += normal.y;
            v->nz += normal.z;
        }
    }
    for (MeshRenderVertex& v : mesh.vertices) {
        GfxVector3 normal{v.nx, v.ny, v.nz};
        GFX_Vec3Normalize(&normal, &normal);
        v.nx = normal.x;
        v.ny = normal.y;
        v.nz = normal.z;
    }
}

} // namespace

// Parses the bytes into a frame hierarchy through CMeshAllocator, flattens it into a JoinedMesh
// and frees it, then builds a 32-bit managed mesh in the MeshRenderVertex layout. Returns false
// only without a device; a failed parse or empty result still returns true, leaving
// record->rendererMesh as it was.
bool CD3DRenderer::LoadMesh(EditorMesh* record, const uint8_t* bytes, uint32_t count)
{
    if (!m_device)
        return false;
    static const char* const function = "CD3DRenderer::LoadMesh";
    CMeshAllocator allocator;
    GfxFrame* root = nullptr;
    // The loader's message on failure; left empty, nothing is printed.
    char reason[256] = "";
    JoinedMesh joined;
    if (GFX_LoadMeshHierarchyFromXInMemory(bytes, count, GFX_MESH_SYSTEMMEM, &allocator, &root, nullptr, reason,
                                           sizeof(reason)) == GFX_OK) {
        GfxMatrix identity;
        GFX_MatrixIdentity(&identity);
        renderer_JoinFrames(root, identity, joined);
        // joined holds only copies by now, so the hierarchy is freed right after the walk.
        GFX_FrameDestroy(root, &allocator);
    }
    GfxMesh* mesh = nullptr;
    // joined is filled only on GFX_OK, so empty indices also cover a failed parse.
    if (joined.indices.empty() ||
        GFX_CreateMesh(u32(joined.indices.size() / 3), u32(joined.vertices.size()), GFX_MESH_MANAGED | GFX_MESH_32BIT,
                       renderer_MESH_DECLARATION, 4, &mesh) != GFX_OK) {
        // A broken file (of an added archive) is an entry of the error list
        // naming it; its things are drawn as the cube and the map stays open.
        if (reason[0])
            fprintf(stderr, "%s: %s: %s\n", function, record->name, reason);
        ERROR_NonFatalError("%s: Failed to load mesh, %s!", function, record->name);
        return true;
    }
    // Normals come from the already transformed positions, so they are in the file's joined space.
    renderer_ComputeNormals(joined);
    // Fields not set while joining, including the second texture coordinate, are zero from
    // value-initialisation.
    memcpy(mesh->LockVertexBuffer(0), joined.vertices.data(), joined.vertices.size() * sizeof(MeshRenderVertex));
    mesh->UnlockVertexBuffer();
    memcpy(mesh->LockIndexBuffer(0), joined.indices.data(), joined.indices.size() * sizeof(u32));
    mesh->UnlockIndexBuffer();
    memcpy(mesh->LockAttributeBuffer(0), joined.attributes.data(), joined.attributes.size() * sizeof(u32));
    mesh->UnlockAttributeBuffer();
    // One subset per material; the faces keep their order within each.
    mesh->SortByAttribute(nullptr);
    // The previous mesh of the record is released before it is replaced.
    GFX_SafeRelease(record->rendererMesh);
    record->rendererMesh = mesh;

    record->materialTextures.clear();
    record->materials.clear();
    // materialTextures and materials are filled in parallel, indexed like the attribute ids.
    for (size_t i = 0; i < joined.materials.size(); ++i) {
        const std::string& texture = joined.textures[i];
        record->materialTextures.push_back(
            texture.empty() ? nullptr : TEXTURE_FindOrLoadTexture(texture.c_str(), TEXTURE_LIST_MESHES));
        const GfxMaterial& m = joined.materials[i].material;
        EditorMeshMaterial material{};
        memcpy(material.diffuse, &m.diffuse, sizeof(material.diffuse));
        memcpy(material.ambient, &m.ambient, sizeof(material.ambient));
        memcpy(material.specular, &m.specular, sizeof(material.specular));
        memcpy(material.emissive, &m.emissive, sizeof(material.emissive));
        material.power = m.power;
        record->materials.push_back(material);
    }
    // A second pass replaces every texture pointer from the first with a plain lookup by the same
    // name, after all loads above have run.
    for (size_t i = 0; i < joined.materials.size(); ++i)
        record->materialTextures[i] = joined.textures[i].empty() ? nullptr : TEXTURE_FindTexture(joined.textures[i].c_str());
    return true;
}

// ---------------------------------------------------------------------------
// Mesh geometry.

static const MeshRenderVertex* renderer_MeshVertices(const GfxMesh* mesh)
{
    // Meshes whose vertex size differs from MeshRenderVertex read as no geometry in the two
    // functions below.
    return mesh && mesh->GetNumBytesPerVertex() == sizeof(MeshRenderVertex)
               ? reinterpret_cast<const MeshRenderVertex*>(mesh->GetVertexData())
               : nullptr;
}

// The axis-aligned box of the mesh's vertices; returns false and leaves low and high untouched for
// a null, foreign-layout or empty mesh.
bool RENDERER_MeshBounds(const GfxMesh* mesh, GfxVector3& low, GfxVector3& high)
{
    const MeshRenderVertex* vertices = renderer_MeshVertices(mesh);
    if (!vertices || !mesh->GetNumVertices())
        return false;
    // Starts inverted so the first vertex sets both corners.
    low = {FLT_MAX, FLT_MAX, FLT_MAX};
    high = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (u32 i = 0; i < mesh->GetNumVertices(); ++i) {
        const MeshRenderVertex& v = vertices[i];
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    return true;
}

// Tests the ray against every triangle by barycentric solving and keeps the nearest t of at least
// zero, in multiples of direction's length. Front and back sides both hit, since only the
// determinant's size is checked. distance is written only on a hit.
bool RENDERER_IntersectMesh(const GfxMesh* mesh, const GfxVector3& origin, const GfxVector3& direction,
                            float& distance)
{
    const MeshRenderVertex* vertices = renderer_MeshVertices(mesh);
    if (!vertices)
        return false;
    bool hit = false;
    float nearest = FLT_MAX;
    for (u32 f = 0; f < mesh->GetNumFaces(); ++f) {
        const MeshRenderVertex& a = vertices[mesh->GetIndex(f * 3)];
        const MeshRenderVertex& b = vertices[mesh->GetIndex(f * 3 + 1)];
        const MeshRenderVertex& c = vertices[mesh->GetIndex(f * 3 + 2)];
        const GfxVector3 p0{a.x, a.y, a.z};
        const GfxVector3 e1 = GfxVector3{b.x, b.y, b.z} - p0, e2 = GfxVector3{c.x, c.y, c.z} - p0;
        GfxVector3 p;
        GFX_Vec3Cross(&p, &direction, &e2);
        const float determinant = GFX_Vec3Dot(&e1, &p);
        // A near-zero determinant means the ray runs parallel to the triangle's plane.
        if (std::fabs(determinant) < 1e-12f)
            continue;
        const float inverse = 1.0f / determinant;
        const GfxVector3 toOrigin = origin - p0;
        const float u = GFX_Vec3Dot(&toOrigin, &p) * inverse;
        // u is the barycentric weight along e1; outside 0..1 the point misses.
        if (u < 0.0f || u > 1.0f)
            continue;
        GfxVector3 q;
        GFX_Vec3Cross(&q, &toOrigin, &e1);
        const float v = GFX_Vec3Dot(&direction, &q) * inverse;
        // v is the weight along e2; u + v over one lies past the third edge.
        if (v < 0.0f || u + v > 1.0f)
            continue;
        // Origin (0,0,-5), direction (0,0,1) and a triangle in the plane z = 0 give t = 5.
        const float t = GFX_Vec3Dot(&e2, &q) * inverse;
        if (t >= 0.0f && t < nearest) {
            nearest = t;
            hit = true;
        }
    }
    if (hit)
        distance = nearest;
    return hit;
}

// Picks one scale that fits the mesh into 2 * radius across x, 2 * radius2 across z and height
// across y, the smallest ratio winning. A mesh 4 wide, 2 deep and 8 tall with radius 4, radius2 2
// and height 4 gives 2, 2 and 0.5, so 0.5. Without bounds, or with no extent on any axis, the
// scale is 1.
void CD3DRenderer::SetupMeshScale(const EditorMesh* mesh, float radius, float radius2, float height, float out[3])
{
    GfxVector3 low, high;
    float scale = 1.0f;
    if (mesh && RENDERER_MeshBounds(mesh->rendererMesh, low, high)) {
        // An axis without extent cannot be fitted: it is left out.
        const float fits[3][2] = {{2.0f * radius, high.x - low.x}, {2.0f * radius2, high.z - low.z},
                                  {height, high.y - low.y}};
        bool any = false;
        for (const auto& fit : fits) {
            if (fit[1] == 0.0f)
                continue;
            const float s = fit[0] / fit[1];
            scale = any ? std::min(scale, s) : s;
            any = true;
        }
    }
    // One value on every axis, so the mesh keeps its proportions.
    out[0] = out[1] = out[2] = scale;
}

} // namespace editor
