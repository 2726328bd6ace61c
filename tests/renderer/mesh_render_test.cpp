// Meshes drawn on the built sample data: the crate, the monster in two
// poses (outlined, and its skinning held against skinning on the CPU), the
// weapon view model with its black edge, the five sample weapons' view
// models as they fire, and a particle's sprite-sheet cell. The pictures are
// written to tests/ in the build folder.
#include "core/cvars.h"
#include "core/game.h"
#include "core/text.h"
#include "game/play/mesh_map_object.h"
#include "game/play/particles.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "gfx/adapter.h"
#include "gfx/effect.h"
#include "gfx/image_io.h"
#include "gfx/skin_info.h"
#include "renderer/d3d_mesh.h"
#include "tests/renderer/mesh_test_records.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/draw_filters.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Every draw clears to this colour, and IsBackground compares against it to tell drawn pixels from
// empty ones.
const uint32_t BACKGROUND = 0xFF5A6E82u;

class MeshDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        m_renderer = TEST_Renderer();
        if (!m_renderer)
            TEST_SKIP_WITHOUT("OpenGL");
        TEST_LoadSampleGraphics();
        ASSERT_NE(m_renderer->GetMainEffect(), nullptr);
    }
    void TearDown() override
    {
        if (!m_renderer)
            return;
        // Weapons are deleted before the objects, the players who own them among those.
        for (CMeshWeaponObject* weapon : m_weapons)
            delete weapon;
        for (CMapObjectBase* object : m_objects)
            delete object;
        MESH_FreeAllMeshes();
        TEST_UnloadSampleGraphics();
        // The camera's shading ramp stays on stage 1, where the renderer's
        // states modulate by it: a later test's untextured quad would be
        // drawn darker.
        GFX_SetTexture(0, nullptr);
        GFX_SetTexture(1, nullptr);
    }

    // A mesh map object standing at the origin, 8 units in radius and 16
    // tall, its mesh fitted to that.
    CMeshMapObject* Thing(const char* meshFile, uint32_t yawDegrees)
    {
        CMeshMapObject* thing = new CMeshMapObject;
        m_objects.push_back(thing);
        thing->Initialize();
        // Sizes are stored shifted left by 16: 8 << 16 is 8 units.
        thing->radius = 8 << 16;
        thing->height = 16 << 16;
        TEXT_Copy(thing->meshFile, meshFile);
        thing->mesh = MESH_LoadMesh(meshFile);
        // Textures are precached after each load, so the new mesh's material arrays exist before
        // it is drawn.
        MESH_PrecacheTextures();
        RENDERER_SetupMeshScale(thing->mesh, 8, 8, 16, thing->meshScale);
        // Degrees become a fraction of a 2^32 turn: 30 degrees gives 30 x 4294967296 / 360 =
        // 357913941, and 90 would give 0x40000000.
        thing->angles[0] = uint32_t(uint64_t(yawDegrees) * 4294967296ull / 360);
        thing->SetUnlitLighting();
        // The mesh instance is linked last, after the mesh, scale, angles and lighting are set.
        thing->LinkMeshInstance();
        return thing;
    }

    // A player to hold weapons: 16 units in radius, 56 tall, unlit.
    CPlayer* Holder()
    {
        CPlayer* player = new CPlayer;
        m_objects.push_back(player);
        player->Initialize();
        player->radius = 16 << 16;
        player->height = 56 << 16;
        player->SetUnlitLighting();
        return player;
    }

    // A mesh weapon of the mesh owned by the player, set up by configure
    // before its mesh and frames are linked.
    CMeshWeaponObject* Held(CPlayer* player, const char* mesh, const std::function<void(CMeshWeaponObject&)>& configure)
    {
        CMeshWeaponObject* weapon = new CMeshWeaponObject;
        m_weapons.push_back(weapon);
        weapon->Initialize();
        TEXT_Copy(weapon->meshName, mesh);
        TEXT_Copy(weapon->muzzleBone, "Muzzle");
        weapon->owner = player;
        // configure runs before the mesh is precached and linked, so bone names it sets are used
        // by that linking.
        configure(*weapon);
        weapon->PrecacheMesh();
        weapon->LinkMesh("test", false);
        MESH_PrecacheTextures();
        weapon->LinkMeshInstance();
        return weapon;
    }

    // The camera and the things' shading ramp, as the frame sets them.
    void Camera(GfxVector3 eye, GfxVector3 at, float width, float height)
    {
        const GfxVector3 up{0, 1, 0};
        GFX_MatrixLookAtLH(&m_view, &eye, &at, &up);
        // A 0.9 radian field of view with the target's aspect ratio, and near and far planes at 1
        // and 65536.
        GFX_MatrixPerspectiveFovLH(&m_projection, 0.9f, width / height, 1.0f, 65536.0f);
        GFX_SetTransform(GFX_TS_VIEW, &m_view);
        GFX_SetTransform(GFX_TS_PROJECTION, &m_projection);
        GfxMatrix viewProjection;
        GFX_MatrixMultiply(&viewProjection, &m_view, &m_projection);
        // The effect takes view times projection as a single matrix, matching the fixed transforms
        // set just above.
        GFX_EffectSetMatrix(m_renderer->GetMainEffect(), "matViewProjection", &viewProjection);
        const TextureRecord* shading = TEXTURE_FindTexture("shading.png", TEXTURE_GENERAL);
        ASSERT_NE(shading, nullptr);
        GFX_SetTexture(1, shading->texture);
    }

    std::vector<uint32_t> Draw(CMeshMapObject* thing, RenderTarget& target, const char* picture)
    {
        // Each draw clears colour and depth, renders the one thing, optionally saves a picture,
        // and returns the target's pixels.
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, BACKGROUND, 1.0f, 0);
        thing->Render();
        if (picture)
            GFX_SaveTextureToFile((std::string(QUARN_TEST_BUILD_DIR) + "/tests/" + picture).c_str(), GFX_IFF_PNG,
                                  target.texture);
        return target.Pixels();
    }

    // Where a point lands on a target of that size.
    GfxVector3 Project(GfxVector3 point, float width, float height) const
    {
        GfxMatrix viewProjection;
        GFX_MatrixMultiply(&viewProjection, &m_view, &m_projection);
        GfxVector3 clip;
        GFX_Vec3TransformCoord(&clip, &point, &viewProjection);
        // Clip x and y from -1 to 1 become pixels with y flipped: clip (0, 0) lands at the centre,
        // clip x = 1 at the right edge, clip y = 1 at the top row.
        return {(clip.x + 1) * 0.5f * width, (1 - clip.y) * 0.5f * height, clip.z};
    }

    CD3DRenderer* m_renderer = nullptr;
    std::vector<CMapObjectBase*> m_objects;
    std::vector<CMeshWeaponObject*> m_weapons;
    GfxMatrix m_view{}, m_projection{};
};

bool IsBackground(uint32_t pixel)
{
    // Alpha is ignored; only the low 24 colour bits are compared.
    return (pixel & 0xFFFFFF) == (BACKGROUND & 0xFFFFFF);
}

bool IsBlack(uint32_t pixel)
{
    // Black means every channel below 12.
    return ((pixel >> 16) & 0xFF) < 12 && ((pixel >> 8) & 0xFF) < 12 && (pixel & 0xFF) < 12;
}

// Black pixels next to the background: the outline's rim.
int OutlinePixels(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    int count = 0;
    // The border rows and columns are skipped, so all four neighbours are inside the picture.
    for (uint32_t y = 1; y + 1 < height; ++y)
        for (uint32_t x = 1; x + 1 < width; ++x) {
            if (!IsBlack(pixels[y * width + x]))
                continue;
            if (IsBackground(pixels[y * width + x - 1]) || IsBackground(pixels[y * width + x + 1]) ||
                IsBackground(pixels[(y - 1) * width + x]) || IsBackground(pixels[(y + 1) * width + x]))
                ++count;
        }
    return count;
}

int Covered(const std::vector<uint32_t>& pixels)
{
    int count = 0;
    for (uint32_t pixel : pixels)
        count += !IsBackground(pixel);
    return count;
}

TEST_F(MeshDrawing, TheCrateIsDrawnTexturedWithABlackOutline)
{
    const uint32_t W = 320, H = 240;
    RenderTarget target(W, H);
    // Yaw 30 and a camera up and to the side, so more than one face of the crate shows.
    Camera({-18, 22, -30}, {0, 7, 0}, W, H);
    CMeshMapObject* crate = Thing("crate.x", 30);
    ASSERT_NE(crate->mesh, nullptr);
    EXPECT_EQ(crate->mesh->skinned, 0);
    // Made to the size it is placed at.
    EXPECT_NEAR(crate->meshScale[1], 1.0f, 1e-5f);
    const std::vector<uint32_t> pixels = Draw(crate, target, "mesh_crate.png");
    // Wood (red above green above blue) at the middle, the background in
    // the corners, and a black rim between them.
    const uint32_t middle = pixels[H / 2 * W + W / 2];
    // The middle pixel must have red above green above blue.
    EXPECT_GT((middle >> 16) & 0xFF, (middle >> 8) & 0xFF) << std::hex << middle;
    EXPECT_GT((middle >> 8) & 0xFF, middle & 0xFF) << std::hex << middle;
    EXPECT_TRUE(IsBackground(pixels[0]));
    EXPECT_TRUE(IsBackground(pixels[W * H - 1]));
    // More than 200 black pixels touching the background with the outline drawn.
    EXPECT_GT(OutlinePixels(pixels, W, H), 200);

    // Without its outline pass the rim is gone.
    crate->flags2 |= MAPOBJECT2_NOCELOUTLINE;
    EXPECT_LT(OutlinePixels(Draw(crate, target, nullptr), W, H), 20);
    // A hidden material is not drawn: the crate's body goes, its lid stays.
    crate->flags2 &= ~MAPOBJECT2_NOCELOUTLINE;
    const int whole = Covered(pixels);
    // Hiding the crate.png material drops coverage below half, but some of the crate is still
    // drawn.
    m_renderer->SetMaterialVisibility(crate, "crate.png", false);
    const int lid = Covered(Draw(crate, target, nullptr));
    EXPECT_LT(lid, whole / 2);
    EXPECT_GT(lid, 0);
    // Coverage stays the same after an upper-case name, so that name changed nothing; the exact
    // name restores the material.
    m_renderer->SetMaterialVisibility(crate, "CRATE.PNG", true);
    EXPECT_EQ(Covered(Draw(crate, target, nullptr)), lid) << "names match exactly";
    m_renderer->SetMaterialVisibility(crate, "crate.png", true);
}

// The monster's skinned vertices as the CPU works them out from the same
// palette: each part's centre (by the bone that moves it most) and the
// whole mesh's extent on the target.
struct CpuSkin {
    std::map<std::string, GfxVector3> centres;
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
};

CpuSkin SkinOnCpu(const CMeshMapObject* monster, const std::function<GfxVector3(GfxVector3)>& project)
{
    CpuSkin skin;
    std::map<std::string, std::pair<GfxVector3, int>> sums;
    // Every mesh container of the thing's frame copy is walked along its next-container chain.
    for (const GfxMeshContainer* c = monster->frameCopy->meshContainer; c; c = c->nextMeshContainer) {
        const MeshContainer* container = static_cast<const MeshContainer*>(c);
        const GfxMesh* mesh = container->meshData.mesh;
        const GfxBoneCombination* combinations = container->boneCombinations->GetCombinations();
        for (uint32_t g = 0; g < container->numBoneCombinations; ++g) {
            GfxMatrix palette[26];
            // Each palette entry is that bone's offset matrix times the matrix its bone pointer
            // follows, as the frame copy currently holds it.
            for (uint32_t k = 0; k < container->paletteSize; ++k) {
                const uint32_t bone = combinations[g].boneId[k];
                if (bone != GFX_NO_BONE)
                    GFX_MatrixMultiply(&palette[k], &container->boneOffsetMatrices[bone],
                                       container->boneMatrixPointers[bone]);
            }
            for (uint32_t v = combinations[g].vertexStart; v < combinations[g].vertexStart + combinations[g].vertexCount;
                 ++v) {
                // Vertices are read with a stride of 60 bytes: position at offset 0, three weights
                // at 12, and byte palette indices from 24.
                const uint8_t* vertex = mesh->GetVertexData() + size_t(v) * 60;
                GfxVector3 position;
                float weights[3];
                memcpy(&position, vertex, 12);
                memcpy(weights, vertex + 12, 12);
                GfxVector3 skinned{0, 0, 0};
                float last = 1.0f, heaviest = -1;
                uint32_t mainBone = 0;
                for (uint32_t i = 0; i < container->maxVertexInfluences; ++i) {
                    // The last influence takes what the others leave: weights 0.5 and 0.3 give the
                    // third 1 - 0.5 - 0.3 = 0.2.
                    const float w = i + 1 == container->maxVertexInfluences ? last : weights[i];
                    last -= w;
                    GfxVector3 moved;
                    GFX_Vec3TransformCoord(&moved, &position, &palette[vertex[24 + i]]);
                    skinned = skinned + moved * w;
                    if (w > heaviest)
                        heaviest = w, mainBone = combinations[g].boneId[vertex[24 + i]];
                }
                const GfxVector3 at = project(skinned);
                skin.left = std::min(skin.left, at.x), skin.right = std::max(skin.right, at.x);
                skin.top = std::min(skin.top, at.y), skin.bottom = std::max(skin.bottom, at.y);
                // Vertices are grouped by the name of their heaviest bone, and each group is
                // averaged below into a part's centre.
                auto& sum = sums[container->skinInfo->GetBoneName(mainBone)];
                sum.first = sum.first + at;
                sum.second++;
            }
        }
    }
    for (const auto& [bone, sum] : sums)
        skin.centres[bone] = sum.first * (1.0f / float(sum.second));
    return skin;
}

TEST_F(MeshDrawing, TheMonsterIsPosedByItsAnimationsAndSkinnedAsOnTheCpu)
{
    const uint32_t W = 320, H = 320;
    RenderTarget target(W, H);
    Camera({-22, 12, -18}, {0, 8, 0}, W, H);
    CMeshMapObject* monster = Thing("monster.x", 300);
    ASSERT_NE(monster->mesh, nullptr);
    ASSERT_EQ(monster->mesh->skinned, 1);
    ASSERT_EQ(monster->mesh->animationSetCount, 5u);
    ASSERT_NE(monster->animationController, nullptr);
    // Projects onto this test's target with the camera set just above.
    const auto project = [this, W, H](GfxVector3 p) { return Project(p, float(W), float(H)); };

    struct Pose {
        const char* animation;
        double time;
        const char* picture;
        std::vector<uint32_t> pixels;
        CpuSkin cpu;
    } poses[] = {{"idle", 0.5, "mesh_monster_idle.png", {}, {}},
                 {"walk", 0.25, "mesh_monster_walk.png", {}, {}},
                 {"attack", 0.35, "mesh_monster_attack.png", {}, {}},
                 {"die", 1.2, "mesh_monster_die.png", {}, {}}};
    for (Pose& pose : poses) {
        TEXT_Copy(monster->primaryAnimation, pose.animation);
        monster->animationState = MESHANIM_LOOPING;
        monster->animationTime = pose.time;
        // The sets are applied before the animation is advanced to the pose's time.
        monster->ApplyAnimationSets();
        monster->UpdateAnimation();
        monster->flags2 &= ~MAPOBJECT2_NOCELOUTLINE;
        pose.pixels = Draw(monster, target, pose.picture);
        // Each pose with its outline has more than 150 rim pixels.
        EXPECT_GT(OutlinePixels(pose.pixels, W, H), 150) << pose.animation;

        // Without the outline the drawn body covers what the CPU's skinning
        // says, to a pixel.
        monster->flags2 |= MAPOBJECT2_NOCELOUTLINE;
        const std::vector<uint32_t> body = Draw(monster, target, nullptr);
        pose.cpu = SkinOnCpu(monster, project);
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x)
                if (!IsBackground(body[y * W + x])) {
                    // right and bottom add 1 because a pixel at x covers x to x + 1, matching a
                    // projected extent.
                    left = std::min(left, float(x)), right = std::max(right, float(x) + 1);
                    top = std::min(top, float(y)), bottom = std::max(bottom, float(y) + 1);
                }
        // The drawn extent agrees with the CPU's projected extent to within 1.5 pixels on each
        // side.
        EXPECT_NEAR(left, pose.cpu.left, 1.5f) << pose.animation;
        EXPECT_NEAR(right, pose.cpu.right, 1.5f) << pose.animation;
        EXPECT_NEAR(top, pose.cpu.top, 1.5f) << pose.animation;
        EXPECT_NEAR(bottom, pose.cpu.bottom, 1.5f) << pose.animation;
        for (const char* part : {"Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot"}) {
            ASSERT_EQ(pose.cpu.centres.count(part), 1u) << part;
            const GfxVector3 at = pose.cpu.centres[part];
            // Each named part's averaged centre lands on a covered pixel.
            EXPECT_FALSE(IsBackground(body[uint32_t(at.y) * W + uint32_t(at.x)])) << pose.animation << " " << part;
        }
    }
    // The two poses differ: the walk swings the feet apart.
    const auto stride = [](CpuSkin& cpu) {
        // The distance on screen, in pixels, between the two feet centres.
        const GfxVector3 apart = cpu.centres["LeftFoot"] - cpu.centres["RightFoot"];
        return std::sqrt(apart.x * apart.x + apart.y * apart.y);
    };
    // The walk's feet must be more than 10 pixels further apart than in idle.
    EXPECT_GT(stride(poses[1].cpu), stride(poses[0].cpu) + 10.0f);
    int differing = 0;
    for (size_t i = 0; i < poses[0].pixels.size(); ++i)
        differing += IsBackground(poses[0].pixels[i]) != IsBackground(poses[1].pixels[i]);
    // The idle and walk silhouettes differ in more than 400 pixels.
    EXPECT_GT(differing, 400);
}

TEST_F(MeshDrawing, TheSentryKicksBackWhenItFiresAndTheMissilePointsWhereItFlies)
{
    const uint32_t W = 240, H = 240;
    RenderTarget target(W, H);
    Camera({-20, 14, -22}, {0, 8, 0}, W, H);
    CMeshMapObject* sentry = Thing("sentry.x", 20);
    ASSERT_NE(sentry->mesh, nullptr);
    EXPECT_EQ(sentry->mesh->skinned, 1);
    std::vector<uint32_t> poses[2];
    for (int pose = 0; pose < 2; ++pose) {
        TEXT_Copy(sentry->primaryAnimation, pose ? "fire" : "walk");
        sentry->animationState = MESHANIM_LOOPING;
        // walk at time 0 and fire at 0.17; the two pictures must differ in more than 100 pixels.
        sentry->animationTime = pose ? 0.17 : 0.0;
        sentry->ApplyAnimationSets();
        sentry->UpdateAnimation();
        poses[pose] = Draw(sentry, target, pose ? "mesh_sentry_fire.png" : "mesh_sentry.png");
        EXPECT_GT(Covered(poses[pose]), 2000) << pose;
    }
    int differing = 0;
    for (size_t i = 0; i < poses[0].size(); ++i)
        differing += poses[0][i] != poses[1][i];
    EXPECT_GT(differing, 100);

    // Seen from the side, a missile flying level along z is longer than it
    // is tall; its pitch is stored a quarter turn down, as the firing
    // commands store it.
    Camera({-40, 8, 0}, {0, 8, 0}, W, H);
    CMeshMapObject* missile = Thing("missile.x", 0);
    ASSERT_NE(missile->mesh, nullptr);
    missile->mapFlags |= MAPOBJECT_MISSILE;
    // 0xC0000000 is three quarters of a 2^32 turn, that is 270 degrees, or a quarter turn down.
    missile->angles[1] = 0xC0000000u;
    missile->position.y = 8 << 16;
    missile->UpdateTransform();
    missile->UpdateAnimation();
    const std::vector<uint32_t> pixels = Draw(missile, target, "mesh_missile.png");
    uint32_t left = W, right = 0, top = H, bottom = 0;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x)
            if (!IsBackground(pixels[y * W + x]))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    ASSERT_LT(left, right);
    // The covered box is more than twice as wide as it is tall.
    EXPECT_GT(right - left, 2 * (bottom - top));
}

TEST_F(MeshDrawing, TheWeaponIsDrawnOverTheSceneWithItsBlackEdgeAndFlash)
{
    const uint32_t W = RENDERER_GetDisplayWidth(), H = RENDERER_GetDisplayHeight();
    RenderTarget target(W, H);
    Camera({0, 0, -10}, {0, 0, 0}, float(W), float(H));
    CPlayer* player = Holder();
    // Only a pivot bone is named, with unit lag, unit scales and a fixed offset; no camera bone is
    // set.
    CMeshWeaponObject* weapon = Held(player, "weapon.x", [](CMeshWeaponObject& held) {
        TEXT_Copy(held.pivotBone, "Pivot");
        held.lagPositionOffset = held.lagAngleOffset = 1.0f;
        for (int axis = 0; axis < 3; ++axis)
            held.scale[axis] = held.fitScale[axis] = 1.0f;
        const float offset[3] = {4.5f, -4.0f, 3.0f};
        std::copy(offset, offset + 3, held.offset);
    });
    ASSERT_NE(weapon->frameCopy, nullptr);
    player->SetWeapon(weapon);
    // Without a camera bone the player gets no weapon bone matrix.
    EXPECT_EQ(player->weaponBoneMatrix, nullptr);
    // The muzzle flash is marked from its texture's name.
    const MeshFrame* muzzle = static_cast<const MeshFrame*>(GFX_FrameFind(weapon->frameCopy, "Muzzle"));
    ASSERT_NE(muzzle, nullptr);
    ASSERT_NE(muzzle->muzzleFlags, nullptr);
    EXPECT_EQ(muzzle->muzzleFlags[0], 1);

    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, BACKGROUND, 1.0f, 0);
    // The sampler states of stage 0 are saved and must read back unchanged after the weapon is
    // drawn.
    const GfxSamplerState samplerStates[] = {GFX_SAMP_ADDRESSU, GFX_SAMP_ADDRESSV, GFX_SAMP_MAGFILTER,
                                                 GFX_SAMP_MINFILTER, GFX_SAMP_MIPFILTER};
    uint32_t before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = GFX_GetSamplerState(0, samplerStates[i]);
    weapon->Render();
    // The edge pass's point sampling and clamping end with it.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GFX_GetSamplerState(0, samplerStates[i]), before[i]) << samplerStates[i];
    GFX_SaveTextureToFile((std::string(QUARN_TEST_BUILD_DIR) + "/tests/mesh_weapon.png").c_str(), GFX_IFF_PNG,
                          target.texture);
    const std::vector<uint32_t> pixels = target.Pixels();
    int steel = 0, flash = 0;
    for (uint32_t pixel : pixels) {
        const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        // Steel is a covered pixel with blue at least red and red between 30 and 200.
        steel += !IsBackground(pixel) && b >= r && r > 30 && r < 200;
        // Flash is a warm pixel: red above 150, red more than 60 above blue, and green more than
        // 40 above blue.
        flash += r > 150 && r > b + 60 && g > b + 40;
    }
    EXPECT_GT(steel, 2000);
    EXPECT_GT(flash, 50);
    EXPECT_GT(OutlinePixels(pixels, W, H), 150);
    // The scene's camera is back afterwards.
    GfxMatrix view;
    GFX_GetTransform(GFX_TS_VIEW, &view);
    // The view transform is compared byte for byte with the one Camera set.
    EXPECT_EQ(memcmp(&view, &m_view, sizeof(view)), 0);
}

TEST_F(MeshDrawing, TheSampleViewModelsHangFromTheirCameraBoneAndFlashAsTheyFire)
{
    const uint32_t W = RENDERER_GetDisplayWidth(), H = RENDERER_GetDisplayHeight();
    RenderTarget target(W, H);
    Camera({0, 0, -10}, {0, 0, 0}, float(W), float(H));
    CPlayer* player = Holder();
    const struct {
        const char* mesh;
        bool flash;
    } models[] = {{"hyperblade.x", false}, {"pistol.x", true}, {"shotgun.x", true}, {"pulsar.x", true},
                  {"bazooka.x", true}};
    for (const auto& model : models) {
        CMeshWeaponObject* weapon =
            Held(player, model.mesh, [](CMeshWeaponObject& held) { TEXT_Copy(held.cameraBone, "Camera"); });
        ASSERT_NE(weapon->frameCopy, nullptr) << model.mesh;
        player->SetWeapon(weapon);
        ASSERT_NE(player->weaponBoneMatrix, nullptr) << model.mesh;
        // The first frame of a shot: the flash at its largest.
        ASSERT_TRUE(weapon->SetAnimation("fire", -1, WEAPONANIM_FLAG_NOBLEND)) << model.mesh;
        weapon->UpdateAnimation();
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, BACKGROUND, 1.0f, 0);
        weapon->Render();
        std::string picture = std::string("mesh_viewmodel_") + model.mesh;
        // The ".x" ending becomes ".png": pistol.x is saved as mesh_viewmodel_pistol.png.
        picture.replace(picture.size() - 2, 2, ".png");
        GFX_SaveTextureToFile((std::string(QUARN_TEST_BUILD_DIR) + "/tests/" + picture).c_str(), GFX_IFF_PNG,
                              target.texture);
        // Held in the lower right of the view, the flash at its muzzle.
        const std::vector<uint32_t> pixels = target.Pixels();
        size_t lowerRight = 0, elsewhere = 0, flash = 0;
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                const uint32_t pixel = pixels[y * W + x];
                if (IsBackground(pixel))
                    continue;
                (x >= W / 2 && y >= H / 3 ? lowerRight : elsewhere)++;
                const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                flash += r > 150 && r > b + 60 && g > b + 40;
            }
        // Covered pixels in the lower right exceed 1% of the target and outnumber covered pixels
        // elsewhere; the hyperblade is not checked for a flash.
        EXPECT_GT(lowerRight, size_t(W) * H / 100) << model.mesh;
        EXPECT_GT(lowerRight, elsewhere) << model.mesh;
        if (model.flash) {
            EXPECT_GT(flash, 50u) << model.mesh;
        }
        // The weapon is taken from the player before the next model is held.
        player->SetWeapon(nullptr);
    }
}

TEST_F(MeshDrawing, AParticleShowsItsFramesCellOfTheSpriteSheet)
{
    const uint32_t W = 64, H = 64;
    RenderTarget target(W, H);
    ExactSampling exact;
    // A 4 x 2 sheet of 8 x 8 cells, each its own colour.
    std::vector<uint32_t> sheet(32 * 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            sheet[y * 32 + x] = 0xFF000000u | ((x / 8 + 4 * (y / 8)) * 0x1F) << 16 | 0x40;
    TestTexture texture(32, 16, sheet);
    CParticleObject particle;
    // Ten units along z, straight ahead of an identity view.
    particle.state.position[2] = 10 << 16;
    particle.state.size = 30;
    particle.state.horizontalDivisions = 4;
    particle.state.verticalDivisions = 2;
    particle.state.numFrames = 8;
    // Frame 5 of a 4 x 2 sheet is column 1 of row 1, since 5 = 1 + 4 x 1.
    particle.state.frame = 5;
    particle.state.colour = 0xFFFFFFFFu;
    particle.texture = &texture.record;
    GfxMatrix identity, projection;
    GFX_MatrixIdentity(&identity);
    GFX_MatrixPerspectiveFovLH(&projection, 1.2f, 1.0f, 1.0f, 100.0f);
    GFX_SetTransform(GFX_TS_WORLD, &identity);
    GFX_SetTransform(GFX_TS_VIEW, &identity);
    GFX_SetTransform(GFX_TS_PROJECTION, &projection);
    // Stage 1 is emptied so the shading ramp left by earlier tests does not modulate the particle.
    GFX_SetTexture(1, nullptr);
    m_renderer->RenderParticle(&particle);
    const uint32_t centre = target.Pixels()[H / 2 * W + W / 2];
    // The centre's red must be cell 5's: 5 x 0x1F = 155.
    EXPECT_EQ((centre >> 16) & 0xFF, 5u * 0x1F) << std::hex << centre;
    GFX_SetTexture(0, nullptr);
}

} // namespace

namespace {

GfxVector4 EffectVector(GfxEffect* effect, const char* name)
{
    GfxVector4 value{};
    // Reads four floats from the named effect parameter into x, y, z and w.
    GFX_EffectGetFloatArray(effect, name, &value.x, 4);
    return value;
}

TEST_F(MeshDrawing, AThingsTintLightAndTechniqueFollowItsState)
{
    RenderTarget target(64, 64);
    Camera({0, 8, -40}, {0, 8, 0}, 64, 64);
    GAME_Construct();
    CMeshMapObject* crate = Thing("crate.x", 0);
    CMeshMapObject* monster = Thing("monster.x", 0);
    GfxEffect* effect = m_renderer->GetMainEffect();

    const struct {
        int32_t health, critical, countdownA, countdownB;
        GfxVector4 tint;
    } tints[] = {
        {0, 10, 5, 5, {1, 1, 1, 1}},     // the dead are never tinted
        {50, 10, 3, 0, {1, 0.5f, 0, 1}}, // the damage blink
        {5, 10, 0, 2, {1, 0, 0, 1}},     // below critical health, ticks 0-5 of the second
        {50, 10, 0, 2, {0.6f, 1, 0, 1}},
        {50, 10, 0, 0, {1, 1, 1, 1}},
    };
    // After each draw the effect's tint must match the row exactly.
    for (const auto& t : tints) {
        crate->health = t.health, crate->criticalHealth = t.critical;
        crate->countdownA = t.countdownA, crate->countdownB = t.countdownB;
        crate->Render();
        const GfxVector4 tint = EffectVector(effect, "g_v4dThingColorBlend");
        EXPECT_EQ(memcmp(&tint, &t.tint, sizeof(tint)), 0) << t.health << " " << t.countdownA << " " << t.countdownB;
    }

    // The light sits beside and above the thing; its strength stays what
    // the face passes left.
    const GfxVector4 strength{0, 0, 0, 0.7f};
    // Only w is set beforehand; the draw must keep it.
    GFX_EffectSetVector(effect, "g_v4dLightPositionIntensity", &strength);
    // At (10, 2, -3) units, the light is expected at x - 16 = -6, y + 16 + 8 = 26, and the same z.
    crate->position = {10 << 16, 2 << 16, -(3 << 16)};
    crate->Render();
    const GfxVector4 light = EffectVector(effect, "g_v4dLightPositionIntensity");
    EXPECT_FLOAT_EQ(light.x, 10 - 16.0f);
    EXPECT_FLOAT_EQ(light.y, 2 + 16 + 8.0f);
    EXPECT_FLOAT_EQ(light.z, -3.0f);
    EXPECT_FLOAT_EQ(light.w, 0.7f);

    const struct {
        CMeshMapObject* thing;
        bool infrared;
        const char* custom;
        uint32_t flags2;
        const char* technique;
    } techniques[] = {
        {crate, false, "", 0, "Thing_CelShaded"},
        {crate, false, "", MAPOBJECT2_NODYNAMICLIGHTING, "Thing_NoShading"},
        {monster, false, "", 0, "Thing_Main_Skinned"},
        {monster, false, "Thing_NoShading_Skinned", MAPOBJECT2_NODYNAMICLIGHTING, "Thing_NoShading_Skinned"},
        {crate, true, "Thing_NoShading", MAPOBJECT2_NODYNAMICLIGHTING, "Thing_Infrared"},
    };
    // The rows show a custom technique used when named, and infrared overriding both the custom
    // name and the flags.
    for (const auto& t : techniques) {
        m_renderer->GetMeshDrawState().infrared = t.infrared;
        TEXT_Copy(t.thing->customShaderTechnique, t.custom);
        t.thing->flags2 = t.flags2;
        t.thing->Render();
        EXPECT_STREQ(GFX_EffectGetTechnique(effect), t.technique);
        // Flags and the custom name are cleared after each row so the next row starts plain.
        t.thing->flags2 = 0;
        t.thing->customShaderTechnique[0] = 0;
    }
    m_renderer->GetMeshDrawState().infrared = false;

    // Each "fixzfighting" thing draws a step nearer; the viewport is the
    // same afterwards.
    GfxViewport before;
    GFX_GetViewport(&before);
    // The counter starts at 0 and each draw of a fixzfighting thing adds one: three draws give 3.
    m_renderer->GetMeshDrawState().zFighting = 0;
    crate->flags2 = MAPOBJECT2_FIXZFIGHTING;
    for (int i = 0; i < 3; ++i)
        crate->Render();
    EXPECT_EQ(m_renderer->GetMeshDrawState().zFighting, 3u);
    GfxViewport after;
    GFX_GetViewport(&after);
    // maxZ is the same after the three draws as before them.
    EXPECT_EQ(after.maxZ, before.maxZ);
}

TEST_F(MeshDrawing, FramePositionsAndTheShadowDrawWalkTheThingsFrames)
{
    RenderTarget target(64, 64);
    Camera({0, 8, -40}, {0, 8, 0}, 64, 64);
    CMeshMapObject* crate = Thing("crate.x", 0);
    crate->position = {10 << 16, 0, 20 << 16};
    crate->UpdateAnimation();
    int32_t at[3] = {-1, -1, -1};
    // An unknown frame gives false and leaves the output untouched.
    EXPECT_FALSE(m_renderer->GetFramePosition(crate->frameCopy, "NoSuchFrame", at));
    EXPECT_EQ(at[0], -1);
    ASSERT_TRUE(m_renderer->GetFramePosition(crate->frameCopy, "Lid", at));
    EXPECT_EQ(at[0], 10 << 16);
    // Positions come back shifted by 16: the lid at 13.6 units is int32_t(13.6f x 65536) = 891289,
    // while x and z equal the crate's position.
    EXPECT_EQ(at[1], int32_t(13.6f * 65536.0f));
    EXPECT_EQ(at[2], 20 << 16);

    // Into the shadow map: every container once per pass.
    RendererCounters& counters = m_renderer->GetCounters();
    // The primitive counter is zeroed so the count below covers the crate's shadow pass alone.
    counters.primitives = 0;
    m_renderer->SetShadowMapTechnique(crate, &m_view, &m_projection);
    EXPECT_STREQ(GFX_EffectGetTechnique(m_renderer->GetMainEffect()), "Thing_ShadowMap");
    EXPECT_EQ(counters.primitives, 24u);
    CMeshMapObject* monster = Thing("monster.x", 0);
    m_renderer->SetShadowMapTechnique(monster, &m_view, &m_projection);
    EXPECT_STREQ(GFX_EffectGetTechnique(m_renderer->GetMainEffect()), "Thing_ShadowMap_Skinned");
}

TEST_F(MeshDrawing, MeshesAreFilteredAsTheSettingsAskOnAGraphicsCardAndTrilinearOnASoftwareRasteriser)
{
    const char* const card = "NVIDIA GeForce RTX 3060/PCIe/SSE2";
    const char* const software = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // The rows hold three filter modes and an anisotropy level: row 0 is point filtering, row n is
    // 2^(n-1) fold (row 3 gives 4, row 5 gives 16), and mipmapping off gives no mip filter. The
    // software adapter gets linear filtering with level 1.
    const uint32_t P = GFX_FILTER_POINT, L = GFX_FILTER_LINEAR, A = GFX_FILTER_ANISOTROPIC, N = GFX_FILTER_NONE;
    // The "Anisotropic Filtering" row (0 is point filtering, n is 2^(n-1)
    // fold) and mipmapping, as a player sets them.
    const struct {
        const char* adapter;
        int32_t row;
        bool mipmapping;
        GfxDrawFilter expected;
    } cases[] = {
        {card, 0, true, {P, P, L, 1}},        {card, 1, true, {A, L, L, 1}},    {card, 3, true, {A, L, L, 4}},
        {card, 5, true, {A, L, L, 16}},       {card, 5, false, {A, L, N, 16}},  {software, 5, true, {L, L, L, 1}},
        {software, 5, false, {L, L, N, 1}},   {software, 0, true, {P, P, L, 1}},
    };
    // The real adapter description and both settings are saved here and restored after the loop.
    const std::string own = GFX_GetCaps().adapterDescription;
    const int32_t savedRow = vid_anisotropicfiltering.GetValue();
    const bool savedMipmapping = vid_mipmapping.GetValue();
    const uint32_t W = 160, H = 96;
    RenderTarget target(W, H);
    Camera({-30, 30, -70}, {8, 8, 0}, W, H);
    CMeshMapObject* crate = Thing("crate.x", 30);
    CMeshMapObject* monster = Thing("monster.x", 0);
    monster->position.x = 20 << 16;
    monster->UpdateAnimation();
    std::vector<GfxDrawFilter> draws;
    // Every draw's filter is recorded into draws until recording is stopped after the loop.
    GFX_RecordDrawFilters(&draws);
    for (const auto& c : cases) {
        const std::string name = std::string(c.adapter == card ? "card" : "software") + " row " +
                                 std::to_string(c.row) + (c.mipmapping ? "" : " without mipmapping");
        GFX_SetAdapterDescription(c.adapter);
        vid_anisotropicfiltering.SetValue(c.row);
        vid_mipmapping.SetValue(c.mipmapping);
        // Filtering is applied again after each change of adapter and settings.
        m_renderer->SetTextureFiltering();
        draws.clear();
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, BACKGROUND, 1.0f, 0);
        crate->Render();
        monster->Render();
        // Draws up to here are the scene's; the ones after are the two shadow passes.
        const size_t scene = draws.size();
        std::string picture = "mesh_filtering_" + name + ".png";
        std::replace(picture.begin(), picture.end(), ' ', '_');
        GFX_SaveTextureToFile((std::string(QUARN_TEST_BUILD_DIR) + "/tests/" + picture).c_str(), GFX_IFF_PNG,
                              target.texture);
        m_renderer->SetShadowMapTechnique(crate, &m_view, &m_projection);
        m_renderer->SetShadowMapTechnique(monster, &m_view, &m_projection);
        // Plain and skinned, drawn and into the shadow map.
        EXPECT_GE(scene, 4u) << name;
        EXPECT_GT(draws.size(), scene) << name;
        for (size_t i = 0; i < draws.size(); ++i)
            EXPECT_EQ(draws[i], c.expected) << name << ", draw " << i << (i < scene ? "" : " (shadow)");
    }
    GFX_RecordDrawFilters(nullptr);
    GFX_SetAdapterDescription(own.c_str());
    vid_anisotropicfiltering.SetValue(savedRow);
    vid_mipmapping.SetValue(savedMipmapping);
    m_renderer->SetTextureFiltering();
}

TEST(WeaponSway, TheHistoryRingIsReadBackwardsWithoutGoingNegative)
{
    const struct {
        uint32_t counter, back, slot;
    } cases[] = {{5, 30, 5}, {2, 30, 2}, {0, 0, 0}, {29, 30, 29}, {30, 0, 0}, {100, 7, 3}, {0xFFFFFFFFu, 0, 15},
                 {0, 1, 29}};
    // The cases fit a ring of 30 slots read back by counter minus back without going below zero:
    // (100, 7) gives 3, (0, 1) gives 29, (5, 30) gives 5, and 0xFFFFFFFF gives 15.
    for (const auto& c : cases)
        EXPECT_EQ(D3DRENDERER_HistorySlot(c.counter, c.back), c.slot) << c.counter << " " << c.back;
}

TEST_F(MeshDrawing, TheWeaponSwaysWithItsOwnersMovement)
{
    CMeshWeaponObject weapon;
    GfxMatrix sway;
    // A weapon with no owner gets the identity matrix.
    m_renderer->GetWeaponSwayMatrix(&weapon, &sway);
    EXPECT_TRUE(GFX_MatrixIsIdentity(&sway)) << "no owner";
    CPlayer* player = new CPlayer;
    m_objects.push_back(player);
    weapon.owner = player;
    weapon.lagPositionOffset = weapon.lagAngleOffset = 1.0f;
    // A player just made: the counter below 30 reaches back into the ring.
    player->tickCounter = 3;
    m_renderer->GetWeaponSwayMatrix(&weapon, &sway);
    EXPECT_TRUE(GFX_MatrixIsIdentity(&sway)) << "no movement";
    // Every move entry's first component is set to 1 << 19, which is 8 units: the sway moves along
    // x and not along y.
    for (auto& move : player->moveHistory)
        move[0] = 1 << 19;
    m_renderer->GetWeaponSwayMatrix(&weapon, &sway);
    EXPECT_GT(sway.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(sway.m[3][1], 0.0f);
    for (auto& turn : player->turnHistory)
        turn[0] = 10 << 25;
    m_renderer->GetWeaponSwayMatrix(&weapon, &sway);
    EXPECT_LT(sway.m[0][0], 0.995f) << "turned about y";
}

} // namespace
