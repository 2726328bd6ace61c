// The renderer's own form of the loaded map, the lists one frame fills and
// draws, and the frame's view. One of each, owned by the renderer module.
//
// The map loading thread builds the map data (LoadMapData, the lightmap) and
// touches nothing else; the main thread draws from it only once the load
// has ended. The frame lists and the view are the main thread's.
#pragma once

#include "core/renderer.h"
#include "gfx/matrix.h"
#include "game/world/map_records.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CLaserObject;
class CMapObject;
class CMapObjectBase;
class CMeshMapObject;
class CParticleObject;
struct GfxIndexBuffer;
struct GfxTexture;
struct GfxVertexBuffer;
struct OctreeNode;
struct TextureRecord;

// A frustum plane in 16.16 with 64-bit coefficients: far from the origin
// the offset of a view plane passes 32 bits.
struct FrustumPlane {
    int64_t a, b, c, d;
};

// One per map face, same index.
struct RenderFaceRecord {
    uint32_t vertexCount = 0;
    std::vector<uint32_t> vertices; // positions in the vertex buffer
    float normal[3] = {};
    float centre[3] = {};
    TextureRecord* texture = nullptr;
    // The two textures of a camera face (drawn alternately), else null.
    GfxTexture* cameraTexture[2] = {};
    uint32_t firstIndex = 0;
    uint32_t decalVertexCount = 0;
    MapRenderVertex* decalVertices = nullptr; // malloc'ed
};

// Gradient fog directions.
constexpr int32_t GRADIENTFOG_POSX = 1;
constexpr int32_t GRADIENTFOG_NEGX = 2;
constexpr int32_t GRADIENTFOG_POSY = 4;
constexpr int32_t GRADIENTFOG_NEGY = 8;
constexpr int32_t GRADIENTFOG_POSZ = 16;
constexpr int32_t GRADIENTFOG_NEGZ = 32;

// One per face tag group, same index.
struct FaceTagRenderRecord {
    uint32_t tag = 0;
    uint8_t translucent = 0;
    std::vector<uint32_t> faces;
    uint8_t volumetricFog = 0;
    uint8_t gradientFog = 0;
    float fogRange[2] = {};
    float fogColour[4] = {}; // red, green, blue, alpha, each 0..1
    int32_t gradientDirection = 0;
};

struct RenderMapData {
    std::vector<MapRenderVertex> vertices; // the copy of the vertex buffer
    std::vector<RenderFaceRecord> faces;
    std::vector<FaceTagRenderRecord> tagGroups;
    GfxVertexBuffer* vertexBuffer = nullptr;
    GfxIndexBuffer* indexBuffer = nullptr;
    GfxTexture* lightMap = nullptr;
    // Set by a load off the main thread: the main thread resets the frame
    // counter and sets the map's projection before the map's first frame.
    std::atomic<bool> loadPending{false};
};
RenderMapData& renderer_GetMapData();

// Face effect bits (the map face's shader effects).
constexpr uint32_t FACEEFFECT_WATER_BIT = 1;
constexpr uint32_t FACEEFFECT_FOG_BIT = 2;
constexpr uint32_t FACEEFFECT_BLOOM_BIT = 4;
constexpr uint32_t FACEEFFECT_BLUR_BIT = 8;
constexpr uint32_t FACEEFFECT_SCROLL_BIT = 16;

// A translucent item: exactly one of the first five is set.
struct AlphaItem {
    int32_t face = -1;
    int32_t tagGroup = -1;
    const CLaserObject* laser = nullptr;
    CMapObject* mesh = nullptr;
    CParticleObject* particle = nullptr;
    float distanceSquared = 0;
};

// The lists one frame fills and draws; emptied, never freed.
struct FrameLists {
    std::vector<uint32_t> lightmapFaces, litFaces, glowTextureFaces, bloomFaces, fogFaces, skyPortalFaces;
    // The lightmap-only faces of the frame's first opaque call, kept for the
    // map fog of the second.
    std::vector<uint32_t> earlyLightmapFaces;
    std::vector<AlphaItem> alpha;
    std::vector<uint32_t> markedFaces;
    std::vector<OctreeNode*> queryNodes;
    std::vector<uint32_t> lightmapTagGroups, litTagGroups, gradientFogTagGroups, glowTagGroups;
    std::vector<uint32_t> blobShadowFaces, blobShadowTagGroups;
    std::vector<CMeshMapObject*> meshObjects, glowMeshObjects, pendingMeshQueries, pendingShadowQueries, shadowCasters;
    std::vector<CMapObject*> pointLights, spotLights, coronas;
    std::vector<const CLaserObject*> lasers;
    std::vector<CMapObjectBase*> gatheredObjects;
};
FrameLists& renderer_GetFrameLists();

// The frame's view: the camera and player as the gameplay gave them, the
// matrices, the eye and the culling volume.
struct FrameView {
    RenderView view;
    GfxMatrix viewMatrix{};
    GfxMatrix viewProjection{};
    float eye[3] = {};
    FrustumPlane frustum[5] = {};
    Box viewBox = {};
    bool infrared = false;
    // While a camera texture is drawn: the view from there.
    bool cameraOverride = false;
    int32_t overridePosition[3] = {};
    uint32_t overrideAngles[2] = {};
};
FrameView& renderer_GetFrameView();
// Reads the camera and the player through the renderer hooks (with the
// camera-texture view in place of the camera while one is drawn).
void renderer_ReadView(RenderView& view);

// Every face draw, for tests: the technique in force ("" outside an
// effect) and the face. Null (the default) records nothing.
struct FaceDrawRecord {
    const char* technique;
    uint32_t face;
    bool decals;
};
void renderer_SetFaceDrawLog(std::vector<FaceDrawRecord>* log);
std::vector<FaceDrawRecord>* renderer_GetFaceDrawLog();

// The frustum planes (left, right, bottom, top, near; 16.16, pointing in)
// of a view-projection matrix in Direct3D's conventions.
void RENDERER_BuildFrustum(const GfxMatrix& viewProjection, FrustumPlane planes[5]);
// False when all eight corners of the box lie on or behind one plane.
bool RENDERER_BoxInFrustum(const FrustumPlane planes[5], const Box& box);
// The lightmap coordinates of a point of a face: its box, normal and atlas
// rectangle (left, top, right, bottom) in an atlas of width x height; a
// zero extent or a zero atlas gives 0.
void RENDERER_LightmapCoordinates(const float boxMin[3], const float boxMax[3], const float normal[3],
                                  const uint32_t rect[4], uint32_t atlasWidth, uint32_t atlasHeight, const float point[3],
                                  float& u, float& v);
// The decal strip of the pieces: each piece's vertices, joined by a copy of
// its last and the next one's first vertex; pieces under three vertices
// are left out. Empty when nothing is left.
std::vector<MapRenderVertex> RENDERER_JoinDecalPieces(const std::vector<const DecalPiece*>& pieces);
