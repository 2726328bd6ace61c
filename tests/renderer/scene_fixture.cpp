/*
 * Builds a test map straight into the map records from quads placed in camera space, loads it into
 * the renderer with a lightmap of one grey, renders frames into an offscreen target and maps map
 * points to screen pixels. The suite setup loads the shared sample data once, and each SetUp
 * installs a view hook that hands the renderer the static view and turns antialiasing, bloom and
 * occlusion testing off; TearDown unloads the map and turns them back on. Build runs FillMap,
 * which unloads any earlier map first, then loads the renderer's data and the lightmap.
 * SplitOctree reads the render octree and the map faces, so it needs a map built first.
 */
#include "tests/renderer/scene_fixture.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/skybox.h"
#include "core/texture.h"
#include "gfx/buffers.h"
#include "gfx/image_io.h"
#include "renderer/d3d_map_data.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"

#include <cmath>
#include <cstring>
#include <utility>

// Static so that the capture-less hook lambda in SetUp can read it.
RenderView SceneFixture::view;

void SceneFixture::SetUpTestSuite()
{
    if (!TEST_Renderer())
        return;
    TEST_LoadSampleGraphics();
    ANGLE_Construct();
    TEST_RegisterSampleObjectTypes();
    // The sky boxes' printed output is captured and dropped.
    testing::internal::CaptureStdout();
    SKYBOX_Construct();
    testing::internal::GetCapturedStdout();
}

void SceneFixture::TearDownTestSuite()
{
    if (!TEST_Renderer())
        return;
    OBJECT_DeleteAllObjects();
    SKYBOX_Destruct();
    TEST_UnregisterSampleObjectTypes();
    TEST_UnloadSampleGraphics();
}

void SceneFixture::SetUp()
{
    renderer = TEST_Renderer();
    if (!renderer)
        TEST_SKIP_WITHOUT("OpenGL");
    width = RENDERER_GetDisplayWidth();
    height = RENDERER_GetDisplayHeight();
    // Each test starts from a fresh view.
    view = RenderView{};
    view.hasCamera = view.hasPlayer = true;
    view.cameraOnPlayer = true;
    RendererHooks hooks;
    hooks.getView = [](RenderView& out) { out = SceneFixture::view; };
    RENDERER_SetHooks(hooks);
    vid_antialiasing.SetValue(false);
    vid_bloom.SetValue(false);
    vid_occlusiontest.SetValue(false);
    SKYBOX_SetSkyBox(nullptr);
    // One frame is sampled: its queries are waited for as long as a busy
    // machine takes to answer them, not for the game's budget of polls.
    renderer->SetQueryPollLimit(SCENE_QUERY_POLL_LIMIT);
}

void SceneFixture::TearDown()
{
    if (!renderer)
        return;
    Unload();
    RENDERER_SetHooks(RendererHooks{});
    vid_antialiasing.SetValue(true);
    vid_bloom.SetValue(true);
    vid_occlusiontest.SetValue(true);
    // Restored here although SetUp leaves it alone, so a test may switch decals off.
    vid_decals.SetValue(true);
    SKYBOX_SetSkyBox(nullptr);
    renderer_SetFaceDrawLog(nullptr);
    renderer->SetQueryPollLimit(RENDERER_QUERY_POLL_LIMIT);
}

static TextureRecord* scene_Texture(std::vector<std::unique_ptr<TestTexture>>& textures, uint32_t colour)
{
    // Each texture lives on the heap behind its unique_ptr, so the returned record pointer stays
    // valid as the vector grows, until the vector is cleared.
    textures.push_back(std::make_unique<TestTexture>(4, 4, std::vector<uint32_t>(16, colour)));
    return &textures.back()->record;
}

void SceneFixture::Build(const std::vector<SceneQuad>& quads, uint8_t lightmapGrey)
{
    FillMap(quads);
    renderer->LoadMapData();
    const std::string image = LightmapImage(lightmapGrey);
    renderer->SetLightMapTexture(image.data(), uint32_t(image.size()));
}

std::string SceneFixture::LightmapImage(uint8_t grey)
{
    // The grey goes into all three channels with full alpha: 0x80 gives 0xFF808080.
    const uint32_t colour = 0xFF000000u | uint32_t(grey) * 0x010101u;
    return TEST_ImageFile(GFX_IFF_PNG, 4, 4, std::vector<uint32_t>(16, colour));
}

void SceneFixture::FillMap(const std::vector<SceneQuad>& quads)
{
    Unload();
    light = std::make_unique<CObject>();
    MapVertex* vertices = MAP_AllocateVertices(uint32_t(quads.size() * 4));
    MapFace* faces = MAP_AllocateFaces(uint32_t(quads.size()));
    const float middle = 0.5f;
    for (size_t i = 0; i < quads.size(); i++) {
        const SceneQuad& quad = quads[i];
        // Clockwise as the camera sees it: top left, top right, bottom right,
        // bottom left.
        float corners[4][2] = {{quad.x0, quad.y1}, {quad.x1, quad.y1}, {quad.x1, quad.y0}, {quad.x0, quad.y0}};
        float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Swapping corners 1 and 3 reverses the winding; the uvs swap with them, so each corner
        // keeps its texture coordinate.
        if (quad.away) {
            std::swap(corners[1], corners[3]);
            std::swap(uvs[1], uvs[3]);
        }
        // From the turned camera's space into the map.
        const float origin[3] = {0, 0, 0};
        // A binary angle is a full turn over 2^32: 0x40000000 gives 90 degrees.
        const float angles[3] = {float(double(quad.yaw) / 4294967296.0 * 360.0),
                                 float(double(quad.pitch) / 4294967296.0 * 360.0), 0};
        GfxMatrix turned, back;
        renderer->SetViewMatrix(&turned, origin, angles);
        // The view matrix takes map space to the turned camera's space, so its inverse carries the
        // camera-space corners into the map.
        GFX_MatrixInverse(&back, nullptr, &turned);
        for (int k = 0; k < 4; k++) {
            MapVertex& vertex = vertices[i * 4 + k];
            const GfxVector3 local{corners[k][0], corners[k][1], quad.z};
            GfxVector3 world;
            GFX_Vec3TransformCoord(&world, &local, &back);
            // Positions are 16.16 fixed point, and the load position matches the current one: 1.5
            // gives 98304.
            vertex.x = vertex.loadX = int32_t(std::lround(world.x * 65536.0f));
            vertex.y = vertex.loadY = int32_t(std::lround(world.y * 65536.0f));
            vertex.z = vertex.loadZ = int32_t(std::lround(world.z * 65536.0f));
            // The colour slots carry raw float bit patterns: the corner's u and v, then 0.5 twice.
            memcpy(&vertex.colour[0], &uvs[k][0], 4);
            memcpy(&vertex.colour[1], &uvs[k][1], 4);
            memcpy(&vertex.colour[2], &middle, 4);
            memcpy(&vertex.colour[3], &middle, 4);
            faces[i].vertexIndices.push_back(uint32_t(i * 4 + k));
        }
        MapFace& face = faces[i];
        face.alpha = quad.alpha;
        face.flags = quad.flags;
        face.shaderEffects = quad.effects;
        face.tag = quad.tag;
        face.texture = scene_Texture(textures, quad.colour);
        if (quad.bloomMap)
            face.texture->extras[0] = scene_Texture(textures, quad.bloomMap);
        // Every lit face lists the one light object the fixture owns.
        if (quad.lit)
            face.lights.push_back(light.get());
    }
    MAP_CalculateFaceProperties();
    MAP_BuildFaceTagGroups();
    OCTREE_Construct(OCTREE_RENDER);
    built = true;
}

void SceneFixture::Unload()
{
    // Does nothing when no map is built, so calling it more than once is harmless.
    if (!built)
        return;
    renderer->UnloadMapData();
    OCTREE_Free();
    MAP_FreeMapRecords();
    MAP_SetMapInfo(nullptr);
    textures.clear();
    light.reset();
    built = false;
}

std::vector<uint32_t> SceneFixture::Render()
{
    // The target exists before the frame is drawn, and its pixels are read back while it still
    // exists.
    RenderTarget target(width, height);
    renderer->RenderFrame();
    return target.Pixels();
}

uint32_t SceneFixture::Pixel(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const
{
    // Row-major: at width 1024, (3, 2) is entry 2051.
    return pixels[size_t(y) * width + x];
}

void SceneFixture::Project(float x, float y, float z, float& sx, float& sy) const
{
    // The camera's own projection: vertical angle 2 atan(0.75) at the
    // default 90, the display's aspect.
    const float f = 1.0f / 0.75f;
    const float aspect = float(width) / float(height);
    const float cx = view.cameraPosition[0] / 65536.0f, cy = view.cameraPosition[1] / 65536.0f;
    const float cz = view.cameraPosition[2] / 65536.0f;
    const float depth = z - cz;
    sx = (1.0f + (x - cx) * f / aspect / depth) * 0.5f * float(width);
    // Screen y grows downwards, so a larger map y lands higher on the screen.
    sy = (1.0f - (y - cy) * f / depth) * 0.5f * float(height);
}

uint32_t SceneFixture::PixelAt(const std::vector<uint32_t>& pixels, float x, float y, float z) const
{
    float sx, sy;
    Project(x, y, z, sx, sy);
    // The projected position is truncated to a whole pixel.
    return Pixel(pixels, uint32_t(sx), uint32_t(sy));
}

void SCENE_FillBoxBuffer(OctreeNode& node)
{
    RENDERER_CreateOctreeNodeQuery(&node);
    RENDERER_CreateOctreeNodeVertexBuffer(OCTREE_BOX_BUFFER_LENGTH, &node);
    const float s = 1.0f / 65536.0f;
    const float x0 = float(node.box.minX) * s, y0 = float(node.box.minY) * s, z0 = float(node.box.minZ) * s;
    const float x1 = float(node.box.maxX) * s, y1 = float(node.box.maxY) * s, z1 = float(node.box.maxZ) * s;
    // Six sides of four corners each, in the node's box converted from fixed point to floats.
    const float corners[24][3] = {
        {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1},
        {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
        {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}};
    MapRenderVertex* vertices = static_cast<MapRenderVertex*>(GFX_LockVertexBuffer(node.boxVertexBuffer, 0, 0, 0));
    for (int v = 0; v < 24; v++)
        vertices[v] = MapRenderVertex{corners[v][0], corners[v][1], corners[v][2], 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0};
    GFX_UnlockVertexBuffer(node.boxVertexBuffer);
}

std::vector<OctreeNode*> SceneFixture::SplitOctree(const std::vector<Box>& boxes)
{
    OctreeNode* root = OCTREE_GetOctree(OCTREE_RENDER);
    root->faces.clear();
    // The root keeps no faces of its own; its eight children replace any it had, so only the
    // leaves list faces.
    root->children.assign(8, OctreeNode{});
    std::vector<OctreeNode*> leaves;
    for (size_t i = 0; i < root->children.size(); i++) {
        OctreeNode& child = root->children[i];
        // Unused children: an empty box far behind the camera.
        child.box = i < boxes.size() ? boxes[i] : Box{0, 0, -0x40000000, 0, 0, -0x40000000};
        if (i >= boxes.size())
            continue;
        SCENE_FillBoxBuffer(child);
        for (uint32_t face = 0; face < MAP_GetNumFaces(); face++) {
            const Box& b = MAP_GetFace(face)->bounds;
            // The sum is taken in 64 bits so that two large 32-bit bounds cannot overflow.
            const int64_t cx = (int64_t(b.minX) + b.maxX) / 2, cy = (int64_t(b.minY) + b.maxY) / 2;
            const int64_t cz = (int64_t(b.minZ) + b.maxZ) / 2;
            // Tagged faces go into no leaf.
            if (cx >= child.box.minX && cx <= child.box.maxX && cy >= child.box.minY && cy <= child.box.maxY &&
                cz >= child.box.minZ && cz <= child.box.maxZ && !MAP_GetFace(face)->tag)
                child.faces.push_back(face);
        }
        // These point into root->children and stay valid until the children are assigned again.
        leaves.push_back(&child);
    }
    return leaves;
}

bool SCENE_Near(uint32_t a, uint32_t b, int tolerance)
{
    // Only the low three bytes (blue, green, red) are compared, so alpha is ignored. With
    // tolerance 3, 0x808080 is near 0x838080 but not near 0x848080.
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (difference > tolerance || difference < -tolerance)
            return false;
    }
    return true;
}
