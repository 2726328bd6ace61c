// The map's geometry as the renderer draws it: one vertex buffer of every
// face's own vertices, one 32-bit index buffer, a record per face and per
// face tag, the lightmap texture with its coordinates, and the camera
// textures of the camera-texture objects. Built on the map loading thread,
// which only creates and fills resources; what must reach the device (the
// projection) waits for the main thread.
#include "renderer/d3d_map_data.h"

#include "core/error.h"
#include "game/play/camera_texture_object.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "gfx/image_io.h"
#include "gfx/texture.h"
#include "renderer/d3d_renderer.h"
#include "game/world/lightmap.h"
#include "game/world/map.h"
#include "game/world/object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The one set of map geometry records. LoadMapData fills it, and the drawing passes, such as the
// light pass, read it through renderer_GetMapData.
static RenderMapData renderer_mapData;
static const char* const renderer_LOADMAPDATA = "CD3DRenderer::LoadMapData";

RenderMapData& renderer_GetMapData()
{
    return renderer_mapData;
}

// Map coordinates are 16.16 fixed point: 65536 becomes 1.0, and 98304 becomes 1.5.
static float renderer_Fixed(int32_t value)
{
    return float(value) / 65536.0f;
}

// Each face gets its own copy of its vertices, laid out face after face, so the first loop only
// sums the counts. A byte size above 0x7FFFFFFF is fatal, which also keeps the later 32-bit byte
// count from overflowing.
void CD3DRenderer::LoadMapData()
{
    RenderMapData& map = renderer_mapData;
    const uint32_t faceCount = MAP_GetNumFaces();
    uint64_t total = 0;
    for (uint32_t i = 0; i < faceCount; i++)
        total += MAP_GetFace(i)->vertexIndices.size();
    if (total * sizeof(MapRenderVertex) > 0x7FFFFFFF) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", renderer_LOADMAPDATA, 0x7FFFFFFF);
        return;
    }
    // Vertices start zeroed. A vertex whose MAP_GetVertex lookup fails keeps its position and
    // coordinates at 0 and only gets the normal and colour set below.
    map.vertices.assign(size_t(total), MapRenderVertex{});
    map.faces.assign(faceCount, RenderFaceRecord{});

    uint32_t next = 0;
    for (uint32_t i = 0; i < faceCount; i++) {
        const MapFace& face = *MAP_GetFace(i);
        RenderFaceRecord& record = map.faces[i];
        record.texture = face.texture;
        record.normal[0] = renderer_Fixed(face.plane.a);
        record.normal[1] = renderer_Fixed(face.plane.b);
        record.normal[2] = renderer_Fixed(face.plane.c);
        record.vertexCount = uint32_t(face.vertexIndices.size());
        record.vertices.reserve(record.vertexCount);
        float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (uint32_t index : face.vertexIndices) {
            const MapVertex* source = MAP_GetVertex(index);
            MapRenderVertex& vertex = map.vertices[next];
            if (source) {
                vertex.x = renderer_Fixed(source->x);
                vertex.y = renderer_Fixed(source->y);
                vertex.z = renderer_Fixed(source->z);
                // The four 32-bit colour slots of the map vertex are copied bit for bit into the
                // texture and lightmap coordinates, not converted as numbers.
                memcpy(&vertex.u, &source->colour[0], 4);
                memcpy(&vertex.v, &source->colour[1], 4);
                memcpy(&vertex.lightU, &source->colour[2], 4);
                memcpy(&vertex.lightV, &source->colour[3], 4);
            }
            // Every vertex of a face takes the face's plane normal.
            vertex.nx = record.normal[0];
            vertex.ny = record.normal[1];
            vertex.nz = record.normal[2];
            // All colour bits are set, so every channel is at its maximum.
            vertex.colour = 0xFFFFFFFFu;
            const float position[3] = {vertex.x, vertex.y, vertex.z};
            for (int axis = 0; axis < 3; axis++) {
                low[axis] = std::min(low[axis], position[axis]);
                high[axis] = std::max(high[axis], position[axis]);
            }
            // Records the vertex's place in map.vertices; the places of one face are consecutive.
            record.vertices.push_back(next++);
        }
        for (int axis = 0; axis < 3; axis++)
            record.centre[axis] = record.vertexCount ? (low[axis] + high[axis]) / 2.0f : 0.0f;
    }

    // This fits in 32 bits because of the size check above.
    const uint32_t bytes = uint32_t(total * sizeof(MapRenderVertex));
    map.vertexBuffer = GFX_CreateVertexBuffer(bytes, 0, 0x252, GFX_POOL_MANAGED);
    void* locked = map.vertexBuffer ? GFX_LockVertexBuffer(map.vertexBuffer, 0, 0, 0) : nullptr;
    // With no vertices there is nothing to copy, and that is not an error. Only a failed lock with
    // vertices to store is fatal.
    if (!locked && total) {
        ERROR_FatalError("%s: Failed to lock memory for 3D vertex buffer", renderer_LOADMAPDATA);
        return;
    }
    if (locked) {
        memcpy(locked, map.vertices.data(), bytes);
        GFX_UnlockVertexBuffer(map.vertexBuffer);
    }

    // One 32-bit index per vertex, 4 bytes each.
    map.indexBuffer = GFX_CreateIndexBuffer(uint32_t(total * 4), GFX_USAGE_WRITEONLY, GFX_INDEX32, GFX_POOL_MANAGED);
    uint32_t* indices = map.indexBuffer ? static_cast<uint32_t*>(GFX_LockIndexBuffer(map.indexBuffer, 0, 0, 0))
                                        : nullptr;
    if (!indices && total) {
        ERROR_FatalError("%s: Failed to lock memory for index buffer", renderer_LOADMAPDATA);
        return;
    }
    uint32_t first = 0;
    // Vertex places were given out in face order, so the indices run 0, 1, 2 and so on, and
    // firstIndex is the running count. For example, faces of 3 and 4 vertices get firstIndex 0 and
    // 3 and indices 0 to 6.
    for (RenderFaceRecord& record : map.faces) {
        record.firstIndex = first;
        for (uint32_t position : record.vertices)
            indices[first++] = position;
    }
    if (indices)
        GFX_UnlockIndexBuffer(map.indexBuffer);

    // The projection and the frame counter's reset reach the device with the
    // main thread.
    if (GFX_IsMainThread())
        ApplyMapLoad();
    else
        map.loadPending = true;

    // Camera textures take their size from the current display mode.
    CreateCameraTextures();

    // Faces with a nonzero tag are gathered into one group per tag, in the order the tags first
    // appear, by a linear search of the groups. A group becomes translucent once any of its faces
    // has an alpha texture or an alpha other than 255, and the light pass skips such groups.
    map.tagGroups.clear();
    for (uint32_t i = 0; i < faceCount; i++) {
        const MapFace& face = *MAP_GetFace(i);
        if (!face.tag)
            continue;
        auto group = std::find_if(map.tagGroups.begin(), map.tagGroups.end(),
                                  [&](const FaceTagRenderRecord& record) { return record.tag == face.tag; });
        if (group == map.tagGroups.end()) {
            map.tagGroups.emplace_back();
            group = map.tagGroups.end() - 1;
            group->tag = face.tag;
        }
        group->faces.push_back(i);
        if ((face.texture && face.texture->hasAlpha) || face.alpha != 255)
            group->translucent = 1;
    }
}

// Clears the pending flag, restarts the frame counter, and rebuilds the projection from the map's
// MAPINFO_ORTHOGRAPHIC flag. The projection goes to the device and, when the effect exists, to
// matProjection. The fixed projection always has a vertical field of view of 2 atan 0.75, about
// 73.7 degrees, with near 0.001 and far 65536.
void CD3DRenderer::ApplyMapLoad()
{
    renderer_mapData.loadPending = false;
    m_counters.frame = 0;
    const MapListEntry* entry = MAP_GetMapInfo();
    SetProjectionMatrix(&m_projection, entry && (entry->info.flags & MAPINFO_ORTHOGRAPHIC));
    GFX_SetTransform(GFX_TS_PROJECTION, &m_projection);
    if (m_effect)
        GFX_EffectSetMatrix(m_effect, "matProjection", &m_projection);
    GFX_MatrixPerspectiveFovLH(&m_fixedFovProjection, 2.0f * std::atan(0.75f), m_aspectRatio, 0.001f, 65536.0f);
}

// The main thread's side of a load made on another thread: the projection is applied once
// loadPending, read atomically, is set.
void CD3DRenderer::ApplyPendingMapLoad()
{
    if (renderer_mapData.loadPending.load())
        ApplyMapLoad();
}

// Camera textures go first, since they are found through the face records cleared below.
// decalVertices are released with free, which does nothing for null. The frame lists are reset, so
// no pass keeps the unloaded map's objects.
void CD3DRenderer::UnloadMapData()
{
    RenderMapData& map = renderer_mapData;
    ReleaseCameraTextures();
    GFX_SafeRelease(map.indexBuffer);
    GFX_SafeRelease(map.vertexBuffer);
    GFX_SafeRelease(map.lightMap);
    map.tagGroups.clear();
    map.vertices.clear();
    for (RenderFaceRecord& record : map.faces)
        free(record.decalVertices);
    map.faces.clear();
    map.loadPending = false;
    renderer_GetFrameLists() = FrameLists{};
}

// Only a successful load replaces the lightmap, releasing the old one; on any failure the old one
// stays. Four error codes are fatal, each with its own message, and any other code returns
// quietly.
void CD3DRenderer::SetLightMapTexture(const void* data, uint32_t length)
{
    static const char* const function = "CD3DRenderer::SetLightMapTexture";
    GfxTexture* texture = nullptr;
    const GfxResult result = GFX_CreateTextureFromFileInMemory(data, length, &texture);
    switch (result) {
    case GFX_OK:
        GFX_SafeRelease(renderer_mapData.lightMap);
        renderer_mapData.lightMap = texture;
        return;
    case GFX_ERR_NOT_AVAILABLE:
        ERROR_FatalError("%s: Not available!", function);
        return;
    case GFX_ERR_OUT_OF_MEMORY:
        ERROR_FatalError("%s: Out of memory!", function);
        return;
    case GFX_ERR_INVALID_CALL:
        ERROR_FatalError("%s: Invalid call!", function);
        return;
    case GFX_ERR_INVALID_DATA:
        ERROR_FatalError("%s: Invalid data!", function);
        return;
    default:
        return;
    }
}

// The face is projected onto the plane of the two axes its normal points least along. Y dominant
// maps s to X and t to Z, Z dominant maps s to X and t to Y, and X dominant maps s to Z and t to
// Y. s is 0 at the box's minimum, and t is 0 at its maximum.
void RENDERER_LightmapCoordinates(const float boxMin[3], const float boxMax[3], const float normal[3],
                                  const uint32_t rect[4], uint32_t atlasWidth, uint32_t atlasHeight, const float point[3],
                                  float& u, float& v)
{
    const float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    // The plane the face projects onto: Y, then Z, then X on ties.
    int sAxis = 0, tAxis;
    if (ay >= ax && ay >= az)
        tAxis = 2;
    else if (az >= ax && az >= ay)
        tAxis = 1;
    else
        sAxis = 2, tAxis = 1;
    // A zero extent has no place along it: 0, never a division by zero.
    auto fraction = [](float numerator, float extent) { return extent != 0.0f ? numerator / extent : 0.0f; };
    const float s = fraction(point[sAxis] - boxMin[sAxis], boxMax[sAxis] - boxMin[sAxis]);
    const float t = fraction(boxMax[tAxis] - point[tAxis], boxMax[tAxis] - boxMin[tAxis]);
    const float W = float(atlasWidth), H = float(atlasHeight);
    const float L = float(int32_t(rect[0])), T = float(int32_t(rect[1]));
    const float R = float(int32_t(rect[2])), B = float(int32_t(rect[3]));
    // The coordinates stay one texel inside the rectangle on each side. With L 10, R 20 and W 100,
    // s 0 gives 11/100 = 0.11, and s 1 gives (11 + 8)/100 = 0.19. A zero atlas size gives 0.
    u = atlasWidth ? (L + 1.0f) / W + (R - L - 2.0f) * s / W : 0.0f;
    // v counts rows up from the bottom of the atlas. With T 10, B 20 and H 100, t 0 gives 91/100 =
    // 0.91, and t 1 gives (91 - 12)/100 = 0.79.
    v = atlasHeight ? (H + 1.0f - T) / H + (T - B - 2.0f) * t / H : 0.0f;
}

// n walks map.vertices in step with the faces, relying on LoadMapData having stored each face's
// vertices consecutively in face order. The box comes from the map's face bounds. The whole array
// is then copied back into the vertex buffer.
void CD3DRenderer::SetLightMapTextureCoordinates()
{
    RenderMapData& map = renderer_mapData;
    const uint32_t width = LIGHTMAP_GetWidth(), height = LIGHTMAP_GetHeight();
    uint32_t n = 0;
    for (uint32_t i = 0; i < map.faces.size() && i < MAP_GetNumFaces(); i++) {
        const MapFace& face = *MAP_GetFace(i);
        const RenderFaceRecord& record = map.faces[i];
        const float low[3] = {renderer_Fixed(face.bounds.minX), renderer_Fixed(face.bounds.minY),
                              renderer_Fixed(face.bounds.minZ)};
        const float high[3] = {renderer_Fixed(face.bounds.maxX), renderer_Fixed(face.bounds.maxY),
                               renderer_Fixed(face.bounds.maxZ)};
        for (uint32_t k = 0; k < record.vertexCount && n < map.vertices.size(); k++, n++) {
            MapRenderVertex& vertex = map.vertices[n];
            const float point[3] = {vertex.x, vertex.y, vertex.z};
            RENDERER_LightmapCoordinates(low, high, record.normal, face.lightmapRect, width, height, point,
                                         vertex.lightU, vertex.lightV);
        }
    }
    void* locked = map.vertexBuffer ? GFX_LockVertexBuffer(map.vertexBuffer, 0, 0, 0) : nullptr;
    if (!locked) {
        if (!map.vertices.empty())
            ERROR_FatalError("%s: Failed to lock memory for 3D vertex buffer",
                             "CD3DRenderer::SetLightMapTextureCoordinates");
        return;
    }
    memcpy(locked, map.vertices.data(), map.vertices.size() * sizeof(MapRenderVertex));
    GFX_UnlockVertexBuffer(map.vertexBuffer);
}

// Refreshes the texture pointer cached in the face record from the map face. An index outside
// either list is ignored.
void CD3DRenderer::UpdateFaceTexture(uint32_t face)
{
    if (face < renderer_mapData.faces.size() && face < MAP_GetNumFaces())
        renderer_mapData.faces[face].texture = MAP_GetFace(face)->texture;
}

// ---------------------------------------------------------------------------
// Camera textures: two per camera-texture object with faces, on every face
// it lists.

void CD3DRenderer::CreateCameraTextures()
{
    RenderMapData& map = renderer_mapData;
    // Capped at 640 by 480: 1280 by 720 gives 640 by 480, and 800 by 400 gives 640 by 400. A zero
    // size, as with no display mode, makes none.
    const uint32_t width = std::min(Width(), 640u), height = std::min(Height(), 480u);
    if (!width || !height)
        return;
    CObjectIterator objects("CameraTextureObject");
    for (CObject* object = objects.Next(); object; object = objects.Next()) {
        const CCameraTextureObject* camera = dynamic_cast<const CCameraTextureObject*>(object);
        if (!camera || camera->faces.empty())
            continue;
        // The pair is shared by every in-range face the object lists; faces out of range are
        // skipped.
        GfxTexture* textures[2];
        for (GfxTexture*& texture : textures)
            texture = GFX_CreateTexture(width, height, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
        for (uint32_t face : camera->faces)
            if (face < map.faces.size())
                for (int k = 0; k < 2; k++)
                    map.faces[face].cameraTexture[k] = textures[k];
        // The faces share the object's pair: the object's first face owns it.
        if (camera->faces[0] >= map.faces.size())
            for (GfxTexture* texture : textures)
                GFX_Release(texture);
    }
}

// A pair is stored in every face of its object, so the pointers are gathered without repeats and
// each is released once, while every face's slots are cleared.
void CD3DRenderer::ReleaseCameraTextures()
{
    // Through the faces, so that a pair whose object is gone is let go too.
    std::vector<GfxTexture*> released;
    for (RenderFaceRecord& record : renderer_mapData.faces)
        for (GfxTexture*& texture : record.cameraTexture) {
            if (texture && std::find(released.begin(), released.end(), texture) == released.end())
                released.push_back(texture);
            texture = nullptr;
        }
    for (GfxTexture* texture : released)
        GFX_Release(texture);
}
