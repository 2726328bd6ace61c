// The 3D frame drawn from a small map of quads: which pass draws which
// face, lit faces matching lightmap-only ones, lightmaps of either image
// type, the sky through its portal, occlusion across frames, bloom, decals,
// fog switches, the frame capture, camera textures and the centre test.
#include "core/cvars.h"
#include "core/skybox.h"
#include "core/texture.h"
#include "game/play/camera_texture_object.h"
#include "game/play/decal.h"
#include "game/play/map_object.h"
#include "game/play/mesh_map_object.h"
#include "gfx/buffers.h"
#include "gfx/image_io.h"
#include "gfx/surface_pixels.h"
#include "renderer/d3d_map_data.h"
#include "tests/renderer/scene_fixture.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/octree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using FramePasses = SceneFixture;

// The techniques that drew each face (decals as "+decals").
std::map<uint32_t, std::multiset<std::string>> DrawsByFace(const std::vector<FaceDrawRecord>& log)
{
    std::map<uint32_t, std::multiset<std::string>> draws;
    for (const FaceDrawRecord& record : log)
        draws[record.face].insert(record.decals ? std::string("+decals") : std::string(record.technique));
    return draws;
}

TEST_F(FramePasses, EachFaceGetsThePassesOfItsListAndEffects)
{
    // Static faces side by side in front of the camera, two tag groups.
    std::vector<SceneQuad> quads = {
        {-90, -10, -70, 10, 100},                                  // 0 lightmap only
        {-60, -10, -40, 10, 100, 0xFFFFFFFF, 0, 0, 0, true},       // 1 lit
        {-30, -10, -10, 10, 100, 0xFFFFFFFF, 0, 1},                // 2 water
        {0, -10, 20, 10, 100, 0xFFFFFFFF, 0, 8},                   // 3 blur
        {30, -10, 50, 10, 100, 0xFFFFFFFF, 0, 9},                  // 4 water and blur
        {60, -10, 80, 10, 100, 0xFFFFFFFF, 0, 2},                  // 5 fog, lightmap only
        {-90, 20, -70, 40, 100, 0xFFFFFFFF, 0, 9, 7},              // 6 tagged: water and blur
        {-60, 20, -40, 40, 100, 0xFFFFFFFF, 0, 0, 8},              // 7 tagged: gradient fog
        {-30, 20, -10, 40, 100, 0xFFFFFFFF, FACE_NOT_RENDERED, 0}, // 8 not drawn
    };
    Build(quads);
    renderer->SetGradientFogRange(8, 0, 100, GRADIENTFOG_POSY);
    std::vector<FaceDrawRecord> log;
    renderer_SetFaceDrawLog(&log);
    Render();
    auto draws = DrawsByFace(log);
    using Set = std::multiset<std::string>;
    EXPECT_EQ(draws[0], (Set{""}));
    EXPECT_EQ(draws[1], (Set{"Face_LightMap_NoLight", "Face_LightMap", "Face_RegularTexturing"}));
    EXPECT_EQ(draws[2], (Set{"Face_LightMap_NoLight", "Face_LightMap", "Face_WaterTexturing"}));
    EXPECT_EQ(draws[3], (Set{"Face_LightMap_NoLight", "Face_LightMap", "Face_BlurTexturing"}));
    // Both effects on a static face: the lightmap and no texture pass.
    EXPECT_EQ(draws[4], (Set{"Face_LightMap_NoLight", "Face_LightMap"}));
    EXPECT_EQ(draws[5], (Set{"", "Face_Fog"}));
    // A tagged face with both: the water and the blur pass.
    EXPECT_EQ(draws[6], (Set{"Face_LightMap_NoLight", "Face_LightMap", "Face_WaterTexturing", "Face_BlurTexturing"}));
    EXPECT_EQ(draws[7], (Set{"Face_LightMap_NoLight", "Face_LightMap", "Face_GradientFog_PosY",
                             "Face_GradientFog_PosY"}));
    EXPECT_EQ(draws.count(8), 0u);
    EXPECT_EQ(renderer->GetCounters().triangles, 2 * log.size());

    // Map fog reaches every opaque static face without a fog effect of its
    // own: the lightmap-only face of the first call as well.
    static MapListEntry foggy{};
    foggy.info.fogEnabled = 1;
    foggy.info.fogColor = 0xFF808080;
    foggy.info.fogStart = 10, foggy.info.fogEnd = 1000;
    MAP_SetMapInfo(&foggy);
    log.clear();
    Render();
    draws = DrawsByFace(log);
    for (uint32_t face : {0u, 1u, 2u, 3u, 4u})
        EXPECT_EQ(draws[face].count("Face_Fog"), 1u) << face;
    EXPECT_EQ(draws[5].count("Face_Fog"), 1u);
    EXPECT_EQ(draws[6].count("Face_Fog"), 0u);

    // A gradient direction that is none of the six draws no fog.
    renderer->SetGradientFogRange(8, 0, 100, 3);
    log.clear();
    Render();
    EXPECT_EQ(DrawsByFace(log)[7], (Set{"Face_LightMap_NoLight", "Face_LightMap"}));
}

TEST_F(FramePasses, ALitFaceWithoutDynamicLightLooksAsItsLightmapOnlyTwin)
{
    Build({{-60, -20, -10, 20, 100, 0xFFC08040}, {10, -20, 60, 20, 100, 0xFFC08040, 0, 0, 0, true}}, 0xA0);
    const std::vector<uint32_t> pixels = Render();
    const uint32_t plain = PixelAt(pixels, -35, 0, 100), lit = PixelAt(pixels, 35, 0, 100);
    // texture x lightmap: 0xC0 x 0xA0 / 255 and so on.
    EXPECT_TRUE(SCENE_Near(plain, 0xFF784F28, 3)) << std::hex << plain;
    EXPECT_TRUE(SCENE_Near(lit, plain, 2)) << std::hex << lit << " " << plain;
}

TEST_F(FramePasses, BmpAndPngLightmapsGiveOnePicture)
{
    Build({{-60, -40, 60, 40, 100}});
    // A lightmap of four quarters, the face's coordinates across all of it.
    for (uint32_t i = 0; i < renderer_GetMapData().vertices.size(); i++) {
        MapRenderVertex& vertex = renderer_GetMapData().vertices[i];
        vertex.lightU = vertex.u, vertex.lightV = vertex.v;
    }
    void* bits = GFX_LockVertexBuffer(renderer_GetMapData().vertexBuffer, 0, 0, 0);
    memcpy(bits, renderer_GetMapData().vertices.data(), renderer_GetMapData().vertices.size() * sizeof(MapRenderVertex));
    GFX_UnlockVertexBuffer(renderer_GetMapData().vertexBuffer);
    const std::vector<uint32_t> quarters = {0xFF202020, 0xFF202020, 0xFFE0E0E0, 0xFFE0E0E0,
                                            0xFF202020, 0xFF202020, 0xFFE0E0E0, 0xFFE0E0E0,
                                            0xFF808080, 0xFF808080, 0xFF404040, 0xFF404040,
                                            0xFF808080, 0xFF808080, 0xFF404040, 0xFF404040};
    ExactSampling exact;
    std::vector<std::vector<uint32_t>> pictures;
    for (GfxImageFileFormat type : {GFX_IFF_PNG, GFX_IFF_BMP}) {
        const std::string image = TEST_ImageFile(type, 4, 4, quarters);
        renderer->SetLightMapTexture(image.data(), uint32_t(image.size()));
        pictures.push_back(Render());
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // The image's top row is the top of the face.
    EXPECT_TRUE(SCENE_Near(PixelAt(pictures[0], -40, 30, 100), 0xFF202020, 2));
    EXPECT_TRUE(SCENE_Near(PixelAt(pictures[0], 40, 30, 100), 0xFFE0E0E0, 2));
    EXPECT_TRUE(SCENE_Near(PixelAt(pictures[0], 40, -30, 100), 0xFF404040, 2));
}

TEST_F(FramePasses, TheSkyShowsOnlyThroughItsPortalInEveryDirection)
{
    ASSERT_TRUE(SKYBOX_SetSkyBox("Dusk"));
    const uint32_t colours[SKYBOX_NUM_FACES] = {0xFF3060F0, 0xFF00FF00, 0xFF0000FF,
                                                0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<std::unique_ptr<TestTexture>> skyTextures;
    SkyBox* sky = SKYBOX_GetSkyBox();
    const float speed = sky->rotateSpeed;
    sky->rotateSpeed = 0;
    for (int side = 0; side < SKYBOX_NUM_FACES; side++) {
        skyTextures.push_back(std::make_unique<TestTexture>(2, 2, std::vector<uint32_t>(4, colours[side])));
        sky->textures[side] = &skyTextures.back()->record;
    }
    struct Direction {
        uint32_t yaw, pitch;
        int side;
    } directions[] = {{0, 0, SKYBOX_NORTH},          {0x80000000u, 0, SKYBOX_SOUTH}, {0x40000000u, 0, SKYBOX_EAST},
                      {0xC0000000u, 0, SKYBOX_WEST}, {0, 0x40000000u, SKYBOX_TOP},   {0, 0xC0000000u, SKYBOX_BOTTOM}};
    // A small portal ahead in each direction, a wall behind it (the sky box
    // is drawn first, over everything, and the scene over it).
    std::vector<SceneQuad> portals;
    for (const Direction& d : directions) {
        SceneQuad portal{-10, -10, 10, 10, 100, 0xFF808080, FACE_SKYBOX_VIEW};
        SceneQuad wall{-400, -400, 400, 400, 101, 0xFF808080};
        portal.yaw = wall.yaw = d.yaw, portal.pitch = wall.pitch = d.pitch;
        portals.push_back(portal);
        portals.push_back(wall);
    }
    Build(portals, 0xFF);
    for (const Direction& d : directions) {
        view.cameraAngles[0] = d.yaw;
        view.cameraAngles[1] = d.pitch;
        const std::vector<uint32_t> pixels = Render();
        // The side's image in the portal; beside it the wall.
        EXPECT_EQ(Pixel(pixels, width / 2, height / 2), colours[d.side]) << d.side;
        EXPECT_EQ(Pixel(pixels, width / 2 + width / 4, height / 2), 0xFF808080u) << d.side;
    }
    sky->rotateSpeed = speed;
    for (int side = 0; side < SKYBOX_NUM_FACES; side++)
        sky->textures[side] = nullptr;
}

} // namespace

namespace {

using FrameEffects = SceneFixture;

TEST_F(FrameEffects, BloomGlowsPastTheFacesEdges)
{
    // A white bloom-effect face, and a red face whose bloom map is green,
    // on a dark wall.
    Build({{-300, -300, 300, 300, 120, 0xFF202020},
           {-60, -10, -20, 10, 100, 0xFFFFFFFF, 0, FACEEFFECT_BLOOM_BIT},
           {20, -10, 60, 10, 100, 0xFFFF0000, 0, 0, 0, false, 0xFF00FF00}},
          0xFF);
    const std::vector<uint32_t> plain = Render();
    vid_bloom.SetValue(true);
    const std::vector<uint32_t> bloom = Render();
    float sx, sy;
    Project(-20, 0, 100, sx, sy); // the white face's right edge
    const uint32_t x = uint32_t(sx) + 4, y = uint32_t(sy);
    EXPECT_EQ(Pixel(plain, x, y) & 0xFFFFFF, 0x202020u);
    const uint32_t glow = Pixel(bloom, x, y);
    EXPECT_GT(glow & 0xFF, 0x30u) << std::hex << glow;
    EXPECT_GT((glow >> 16) & 0xFF, 0x30u) << std::hex << glow;
    // The glow-textured face glows in its bloom map's colour, not its own.
    Project(60, 0, 100, sx, sy);
    const uint32_t green = Pixel(bloom, uint32_t(sx) + 4, uint32_t(sy));
    EXPECT_GT((green >> 8) & 0xFF, 0x30u) << std::hex << green;
    EXPECT_LE((green >> 16) & 0xFF, 0x21u) << std::hex << green;
}

TEST_F(FrameEffects, DecalsDrawOverTheirFaceAndLeaveTheBlendStates)
{
    Build({{-50, -50, 50, 50, 100, 0xFF808080}}, 0xFF);
    const std::vector<uint32_t> before = Render();
    // A decal whose strip lies over the face's middle in opaque black.
    CDecalObject decal;
    const float corners[4][2] = {{-20, 20}, {20, 20}, {-20, -20}, {20, -20}};
    for (const auto& corner : corners)
        decal.piece.vertices.push_back(MapRenderVertex{corner[0], corner[1], 100, 0, 0, -1, 0xFF000000u, 0.5f, 0.5f, 0, 0});
    MAP_GetFace(0)->decals.push_back(&decal);
    TestTexture sheet(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    renderer->SetDecalTexture(&sheet.record);
    renderer->ResetFaceDecals(0);
    EXPECT_EQ(renderer_GetMapData().faces[0].decalVertexCount, 4u);
    const uint32_t blend = GFX_GetRenderState(GFX_RS_ALPHABLENDENABLE);
    const uint32_t source = GFX_GetRenderState(GFX_RS_SRCBLEND), destination = GFX_GetRenderState(GFX_RS_DESTBLEND);
    const std::vector<uint32_t> marked = Render();
    EXPECT_EQ(PixelAt(marked, 0, 0, 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelAt(marked, 35, 35, 100), PixelAt(before, 35, 35, 100));
    EXPECT_EQ(GFX_GetRenderState(GFX_RS_ALPHABLENDENABLE), blend);
    EXPECT_EQ(GFX_GetRenderState(GFX_RS_SRCBLEND), source);
    EXPECT_EQ(GFX_GetRenderState(GFX_RS_DESTBLEND), destination);
    EXPECT_EQ(GFX_GetRenderState(GFX_RS_CULLMODE), uint32_t(GFX_CULL_CCW));
    EXPECT_EQ(GFX_GetRenderState(GFX_RS_ZWRITEENABLE), 1u);
    // Switched off: not drawn, but kept.
    vid_decals.SetValue(false);
    EXPECT_EQ(Render(), before);
    EXPECT_EQ(renderer_GetMapData().faces[0].decalVertexCount, 4u);
    // The last decal gone: nothing left on the face.
    MAP_GetFace(0)->decals.clear();
    renderer->ResetFaceDecals(0);
    EXPECT_EQ(renderer_GetMapData().faces[0].decalVertexCount, 0u);
    EXPECT_EQ(renderer_GetMapData().faces[0].decalVertices, nullptr);
    renderer->SetDecalTexture(TEXTURE_FindTexture("decals.png", TEXTURE_GENERAL));
}

TEST_F(FrameEffects, FogSwitchesFindTheirTagByItsLowBits)
{
    Build({{-10, -10, 10, 10, 100, 0xFFFFFFFF, 0, 0, 5}, {20, -10, 40, 10, 100, 0xFFFFFFFF, 0, 0, 6}});
    const FaceTagRenderRecord& five = renderer_GetMapData().tagGroups[0];
    ASSERT_EQ(five.tag, 5u);
    renderer->SetVolumetricFogColor(5, 255, 0, 51, 255);
    renderer->DisableVolumetricFog(5);
    // A range alone turns the fog on with the colour the record held.
    renderer->SetVolumetricFogRange(0x10005, 0, 1000);
    EXPECT_EQ(five.volumetricFog, 1);
    EXPECT_FLOAT_EQ(five.fogColour[2], 0.2f);
    EXPECT_FLOAT_EQ(five.fogRange[1], 1000.0f);
    renderer->SetGradientFogRange(5, 10, 20, GRADIENTFOG_NEGZ);
    renderer->DisableGradientFog(5);
    EXPECT_EQ(five.gradientFog, 0);
    renderer->SetGradientFogColor(5, 0, 0, 0, 255);
    EXPECT_EQ(five.gradientFog, 1);
    EXPECT_EQ(five.gradientDirection, GRADIENTFOG_NEGZ);
    EXPECT_FLOAT_EQ(five.fogRange[0], 10.0f);
    EXPECT_EQ(five.volumetricFog, 1); // the other fog is left alone
    EXPECT_EQ(renderer_GetMapData().tagGroups[1].volumetricFog, 0);
    renderer->SetVolumetricFogColor(7, 1, 2, 3, 4); // no such tag: nothing
}

// The pixels of a texture that a capture returned.
std::vector<uint32_t> TexturePixels(GfxTexture* texture, uint32_t width, uint32_t height)
{
    GfxSurface* surface = GFX_GetSurfaceLevel(texture, 0);
    std::vector<uint32_t> pixels;
    uint32_t readWidth = 0, readHeight = 0;
    EXPECT_TRUE(GFX_ReadSurfacePixels(surface, pixels, &readWidth, &readHeight));
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    GFX_Release(surface);
    return pixels;
}

TEST_F(FrameEffects, ACaptureWithATechniqueTheEffectLacksIsAPlainCopy)
{
    Build({{-50, -50, 50, 50, 100, 0xFF40A0E0}}, 0xFF);
    Render();
    TextureRecord copy = renderer->RenderFrameToTexture(nullptr, nullptr);
    EXPECT_EQ(copy.textureWidth, width);
    const std::vector<uint32_t> plain = TexturePixels(copy.texture, width, height);
    EXPECT_EQ(plain[size_t(height / 2) * width + width / 2], 0xFF40A0E0u);
    copy = renderer->RenderFrameToTexture("NoSuchTechnique", nullptr);
    EXPECT_EQ(TexturePixels(copy.texture, width, height), plain);
    copy = renderer->RenderFrameToTexture("GameOver", "NoSuchTechnique");
    const std::vector<uint32_t> gameOver = TexturePixels(copy.texture, width, height);
    EXPECT_NE(gameOver, plain);
    copy = renderer->RenderFrameToTexture("GameOver", nullptr);
    EXPECT_EQ(TexturePixels(copy.texture, width, height), gameOver);
}

TEST_F(FrameEffects, ACameraTextureHoldsTheWholeViewAndAlternates)
{
    CObject* object = OBJECT_CreateObject(OBJECTTYPE_FindType("CameraTextureObject"));
    CCameraTextureObject* camera = dynamic_cast<CCameraTextureObject*>(object);
    ASSERT_NE(camera, nullptr);
    camera->faces = {1};
    camera->position = FixedVector{0, 0, 1000 * 65536};
    // What the camera object sees: a green wall filling its view. What the
    // player sees: the camera's screen.
    Build({{-4000, -4000, 4000, 4000, 1200, 0xFF00FF00}, {-40, -30, 40, 30, 100, 0xFFFFFFFF}}, 0xFF);
    ASSERT_NE(renderer_GetMapData().faces[1].cameraTexture[0], nullptr);
    MAP_SetMapState(MAPSTATE_RUNNING);
    std::vector<uint32_t> pixels;
    for (int frame = 0; frame < 2; frame++) {
        renderer->SetGameFrameBrightness();
        pixels = Render();
        renderer->EndRendering();
        // Both corners of the screen show the camera's view: the texture is
        // smaller than the display, and the view fills all of it.
        EXPECT_EQ(PixelAt(pixels, -38, 28, 100) & 0xFFFFFF, 0x00FF00u) << frame;
        EXPECT_EQ(PixelAt(pixels, 38, -28, 100) & 0xFFFFFF, 0x00FF00u) << frame;
    }
    MAP_SetMapState(MAPSTATE_NONE);
    Unload();
    OBJECT_DeleteAllObjects();
}

TEST_F(FrameEffects, AnObjectCoversTheCentreOfTheView)
{
    CMapObject object;
    object.radius = 5 << 16;
    object.height = 20 << 16;
    struct Case {
        int32_t x, y, z;
        bool covers;
    } cases[] = {{0, -10, 50, true}, {0, -10, -50, false}, {100, -10, 50, false}, {0, 30, 50, false}};
    for (const Case& c : cases) {
        object.position = FixedVector{c.x << 16, c.y << 16, c.z << 16};
        EXPECT_EQ(renderer->IsObjectOnScreen(&object), c.covers) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(FrameEffects, TheLightmapIsWrittenOnlyWhileAMapRuns)
{
    Build({{-10, -10, 10, 10, 100}}, 0x40);
    TempFolder folder;
    const std::string path = (folder.Path() / "lightmap.png").string();
    renderer->SaveLightMap(path.c_str());
    EXPECT_FALSE(std::filesystem::exists(path));
    MAP_SetMapState(MAPSTATE_RUNNING);
    renderer->SaveLightMap(path.c_str());
    MAP_SetMapState(MAPSTATE_NONE);
    uint32_t w, h;
    const std::vector<uint32_t> pixels = TEST_DecodeImage(TEST_ReadFile(path), w, h);
    ASSERT_EQ(w, 4u);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x404040u);
}

} // namespace

namespace {

// A mesh object that counts its draws.
class CCountedMesh : public CMeshMapObject {
public:
    void Render() override { draws++; }
    int draws = 0;
};

TEST_F(FrameEffects, MeshObjectsOfVisibleLeavesAreDrawnOnceAndGlowingOnesAgainInTheBloom)
{
    // Walls ahead and behind, so that the map's box holds every place.
    Build({{-100, -100, 100, 100, 300, 0xFF404040}, {-100, -100, 100, 100, -150, 0xFF404040}}, 0xFF);
    struct Case {
        const char* what;
        int32_t z;
        uint32_t flags;
        int draws;
    } cases[] = {{"ahead", 100, 0, 1},
                 {"ahead, glowing", 100, MAPOBJECT2_BLOOM, 2},
                 {"hidden", 100, MAPOBJECT2_HIDDEN, 0},
                 {"behind the camera", -100, 0, 0}};
    vid_bloom.SetValue(true);
    for (const Case& c : cases) {
        CCountedMesh mesh;
        mesh.type = OBJECTTYPE_FindType("MeshMapObject");
        mesh.position = FixedVector{0, 0, c.z * 65536};
        mesh.radius = 10 * 65536;
        mesh.height = 20 * 65536;
        mesh.flags2 = c.flags;
        mesh.CalcBoundingBox();
        OCTREE_InsertObject(OCTREE_GetOctree(OCTREE_RENDER), &mesh);
        Render();
        EXPECT_EQ(mesh.draws, c.draws) << c.what;
        EXPECT_EQ(mesh.gathered, 0) << c.what;
        OCTREE_RemoveObject(&mesh);
    }
}

TEST_F(FrameEffects, EachFrameCountsItsZFightingObjectsAfreshAndTakesTheInfraredView)
{
    Build({{-100, -100, 100, 100, 300, 0xFF404040}, {-100, -100, 100, 100, -150, 0xFF404040}}, 0xFF);
    std::vector<std::unique_ptr<CMeshMapObject>> meshes;
    for (int i = 0; i < 3; i++) {
        meshes.push_back(std::make_unique<CMeshMapObject>());
        CMeshMapObject& mesh = *meshes.back();
        mesh.type = OBJECTTYPE_FindType("MeshMapObject");
        mesh.position = FixedVector{(i - 1) * 20 * 65536, 0, 100 * 65536};
        mesh.radius = 5 * 65536;
        mesh.height = 10 * 65536;
        mesh.flags2 = MAPOBJECT2_FIXZFIGHTING;
        mesh.CalcBoundingBox();
        OCTREE_InsertObject(OCTREE_GetOctree(OCTREE_RENDER), &mesh);
    }
    for (bool infrared : {true, false}) {
        view.infraredVision = infrared;
        Render();
        EXPECT_EQ(renderer->GetMeshDrawState().zFighting, 3u) << infrared;
        EXPECT_EQ(renderer->GetMeshDrawState().infrared, infrared);
    }
    for (auto& mesh : meshes)
        OCTREE_RemoveObject(mesh.get());
}

TEST_F(FrameEffects, TheFieldOfViewFollowsThePlayersTransition)
{
    GfxMatrix plain, halfway;
    renderer->SetProjectionMatrix(&plain, false);
    view.fovTransition = true;
    view.fovTarget = 110.0f;
    view.fovElapsed = 5;
    view.fovDuration = 10;
    renderer->SetProjectionMatrix(&halfway, false);
    // 1 / tan of half the vertical angle: 2 atan(0.75) x f / 90.
    auto scale = [](float fov) { return 1.0f / std::tan(std::atan(0.75f) * fov / 90.0f); };
    EXPECT_NEAR(plain.m[1][1], scale(90.0f), 1e-4f);
    EXPECT_NEAR(halfway.m[1][1], scale(100.0f), 1e-4f);
}

} // namespace
