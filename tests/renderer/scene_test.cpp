// The first sample map through the game's own map loading, drawn from its
// player start at 1024 x 768 and written as tests/E1L1.png in the build
// folder: lightmapped walls and floor, the corridor and its door, the sky
// through the ceiling panel, the pool, the lamp and the glowing strip, the
// ceiling light's pool and the spot light's cone, the glass pane, the
// energy field and its corona, the crate in the entrance hall drawn with its
// mesh; and with the fog volume at the back of the hall switched on, as
// tests/E1L1-fog.png.
#include "core/cvars.h"
#include "core/skybox.h"
#include "core/texture.h"
#include "core/text.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/powerup_object.h"
#include "game/play/weapon_object.h"
#include "tests/support/test_support.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/renderer/scene_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The sample weapon, ready to be put in the player's hand.
std::unique_ptr<CMeshWeaponObject> SampleWeapon(CPlayer* player)
{
    auto weapon = std::make_unique<CMeshWeaponObject>();
    weapon->Initialize();
    TEXT_Copy(weapon->meshName, "weapon.x");
    TEXT_Copy(weapon->muzzleBone, "Muzzle");
    TEXT_Copy(weapon->pivotBone, "Pivot");
    weapon->owner = player;
    for (int axis = 0; axis < 3; ++axis)
        weapon->scale[axis] = weapon->fitScale[axis] = 1.0f;
    const float offset[3] = {4.5f, -4.0f, 3.0f};
    std::copy(offset, offset + 3, weapon->offset);
    weapon->PrecacheMesh();
    weapon->LinkMesh("test", false);
    MESH_PrecacheTextures();
    weapon->LinkMeshInstance();
    return weapon;
}

TEST(RendererScene, E1L1FromThePlayerStart)
{
    // The editor's scene test compares its view with this picture: an old
    // one goes first, so that a run that fails or skips leaves none to
    // compare with.
    const std::string shot = std::string(QUARN_TEST_BUILD_DIR) + "/tests/E1L1.png";
    const std::string eye = std::string(QUARN_TEST_BUILD_DIR) + "/tests/E1L1-eye.txt";
    std::filesystem::remove(shot);
    std::filesystem::remove(eye);
    CD3DRenderer* renderer = TEST_Renderer();
    if (!renderer)
        TEST_SKIP_WITHOUT("OpenGL");
    SampleGame game;
    ASSERT_TRUE(game.LoadMap("E1L1"));
    renderer->SetStatesCheck(true);
    const uint32_t width = RENDERER_GetDisplayWidth(), height = RENDERER_GetDisplayHeight();
    ASSERT_EQ(width, 1024u);
    ASSERT_EQ(height, 768u);

    // The map's script filled the box at the back of the hall with fog; the
    // picture (which the editor's scene test compares with its own) is of
    // the map alone.
    const std::vector<uint32_t> scripted = game.Frames(1);
    RENDERER_DisableVolumetricFog(3);
    const std::vector<uint32_t> pixels = game.Frames(3);
    std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
    game.Save(shot.c_str());
    // The eye beside the picture, so that the editor's scene test can look
    // at the same faces from the same place (tests/E1L1-eye.txt).
    std::ofstream(eye)
        << float(game.view.cameraPosition[0]) / 65536.0f << ' ' << float(game.view.cameraPosition[1]) / 65536.0f
        << ' ' << float(game.view.cameraPosition[2]) / 65536.0f << '\n';

    // Nothing keeps the scene's clear colour: the map and the sky cover all.
    size_t cleared = 0;
    for (uint32_t pixel : pixels)
        cleared += (pixel & 0xFFFFFF) == 0xFF0000;
    EXPECT_EQ(cleared, 0u);

    // The sky shows through the ceiling panel, and only there: with the sky
    // box's images replaced, the panel changes and the ceiling beside it
    // does not.
    float sx, sy, cx, cy;
    game.Project(0, 189.5f, 180, sx, sy);
    game.Project(0, 192, 40, cx, cy);
    SkyBox* sky = SKYBOX_GetSkyBox();
    ASSERT_NE(sky, nullptr);
    EXPECT_STREQ(sky->name, "Dusk");
    TestTexture magenta(2, 2, std::vector<uint32_t>(4, 0xFFFF00FF));
    TextureRecord* saved[SKYBOX_NUM_FACES];
    for (int side = 0; side < SKYBOX_NUM_FACES; side++) {
        saved[side] = sky->textures[side];
        sky->textures[side] = &magenta.record;
    }
    const std::vector<uint32_t> magentaSky = game.Frames(1);
    for (int side = 0; side < SKYBOX_NUM_FACES; side++)
        sky->textures[side] = saved[side];
    auto at = [&](const std::vector<uint32_t>& p, float x, float y) { return p[size_t(y) * width + size_t(x)]; };
    EXPECT_EQ(at(magentaSky, sx, sy) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_NE(at(pixels, sx, sy) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(at(magentaSky, cx, cy), at(pixels, cx, cy));

    auto brightness = [](uint32_t pixel) {
        return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
    };
    auto pixelAt = [&](const std::vector<uint32_t>& p, float x, float y, float z) {
        float px, py;
        game.Project(x, y, z, px, py);
        return p[size_t(py) * width + size_t(px)];
    };
    // The ceiling light's pool below it and the spot light's cone on the
    // floor, where the lightmap alone is darker.
    vid_dynamiclights.SetValue(false);
    const std::vector<uint32_t> unlit = game.Frames(1);
    vid_dynamiclights.SetValue(true);
    for (const std::array<float, 3>& floor : {std::array<float, 3>{-20, 0, -40}, std::array<float, 3>{20, 0, 61}})
        EXPECT_GT(brightness(pixelAt(pixels, floor[0], floor[1], floor[2])),
                  brightness(pixelAt(unlit, floor[0], floor[1], floor[2])) + 60)
            << floor[0] << " " << floor[2];
    // The glass pane and the energy field over what lies behind them.
    vid_alphatest.SetValue(false);
    const std::vector<uint32_t> bare = game.Frames(1);
    vid_alphatest.SetValue(true);
    EXPECT_NE(pixelAt(pixels, -70, 60, -40), pixelAt(bare, -70, 60, -40));
    EXPECT_GT(brightness(pixelAt(pixels, 75, 60, -40)), brightness(pixelAt(bare, 75, 60, -40)) + 60);
    // The corona's glow, over the dark ceiling behind it.
    EXPECT_GT(brightness(pixelAt(pixels, 10, 75, -120)), 600);

    // The fog volume, switched on again as the map's script does: the box
    // fills with fog, thickest where the eye looks through most of it.
    RENDERER_SetVolumetricFogColor(3, 200, 210, 230, 255);
    RENDERER_SetVolumetricFogRange(3, 0, 240);
    const std::vector<uint32_t> fog = game.Frames(1);
    const std::string fogShot = std::string(QUARN_TEST_BUILD_DIR) + "/tests/E1L1-fog.png";
    game.Save(fogShot.c_str());
    EXPECT_GT(brightness(pixelAt(fog, 30, 48, 170)), brightness(pixelAt(pixels, 30, 48, 170)) + 90);
    EXPECT_EQ(pixelAt(fog, -70, 150, 250), pixelAt(pixels, -70, 150, 250));
    EXPECT_EQ(pixelAt(scripted, 30, 48, 170), pixelAt(fog, 30, 48, 170)) << "as the map's script left it";
    RENDERER_DisableVolumetricFog(3);

    // The crate stands there with its mesh: its wood shows at its middle,
    // and the floor and wall behind show once it is hidden.
    CMeshMapObject* crate = nullptr;
    CObjectIterator meshes("SampleCrate");
    for (CObject* object = meshes.Next(); object && !crate; object = meshes.Next())
        crate = MESHMAPOBJECT_Get(object);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->frameCopy, nullptr);
    float kx, ky;
    game.Project(float(crate->position.x) / 65536.0f, float(crate->position.y + crate->GetHeight() / 2) / 65536.0f,
                 float(crate->position.z) / 65536.0f, kx, ky);
    const uint32_t wood = at(pixels, kx, ky);
    EXPECT_GT((wood >> 16) & 0xFF, (wood & 0xFF) + 40) << std::hex << wood;
    crate->flags2 |= MAPOBJECT2_HIDDEN;
    const std::vector<uint32_t> withoutCrate = game.Frames(1);
    crate->flags2 &= ~MAPOBJECT2_HIDDEN;
    EXPECT_NE(at(withoutCrate, kx, ky), wood);
    EXPECT_EQ(at(withoutCrate, cx, cy), at(pixels, cx, cy));
    // Every drawing step of those frames left the states as it found them.
    EXPECT_EQ(renderer->GetStatesLeft(), "");
    renderer->SetStatesCheck(false);
}

TEST(RendererScene, ThePlayersWeaponIsDrawnOverE1L1)
{
    CD3DRenderer* renderer = TEST_Renderer();
    if (!renderer)
        TEST_SKIP_WITHOUT("OpenGL");
    SampleGame game;
    ASSERT_TRUE(game.LoadMap("E1L1"));
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    renderer->SetStatesCheck(true);
    const std::vector<uint32_t> empty = game.Frames(2);

    // The sample weapon in the player's hand: the frame ends with it,
    // through the player's current weapon.
    const std::unique_ptr<CMeshWeaponObject> weapon = SampleWeapon(player);
    ASSERT_NE(weapon->frameCopy, nullptr);
    player->SetWeapon(weapon.get());
    const std::vector<uint32_t> held = game.Frames(1);
    const std::string shot = std::string(QUARN_TEST_BUILD_DIR) + "/tests/E1L1_weapon.png";
    game.Save(shot.c_str());

    // A power-up with the three looks, while it runs: the map faces glow
    // red over their light, the crate burns orange and so does the held
    // weapon (tests/E1L1-overdrive.png).
    ObjectType* overdrive = OBJECTTYPE_FindType("Overdrive");
    ASSERT_NE(overdrive, nullptr);
    ASSERT_TRUE(POWERUP_Give(nullptr, overdrive, 1, player));
    CPowerupObject* powerup = POWERUP_Get(player->inventory.back());
    ASSERT_NE(powerup, nullptr);
    const std::vector<uint32_t> looks = game.Frames(1);
    game.Save((std::string(QUARN_TEST_BUILD_DIR) + "/tests/E1L1-overdrive.png").c_str());
    // In its last seconds, between blinks, none of it shows.
    powerup->remainingTicks = 40;
    const std::vector<uint32_t> blinked = game.Frames(1);

    player->SetWeapon(nullptr);
    const std::vector<uint32_t> putAway = game.Frames(1);

    // The weapon covers part of the lower right of the view, and only while
    // it is held: the frame after it is the frame before it.
    const uint32_t width = RENDERER_GetDisplayWidth(), height = RENDERER_GetDisplayHeight();
    auto channel = [](uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); };
    auto isOrange = [&](uint32_t p) { return channel(p, 16) > channel(p, 0) + 80 && channel(p, 8) > 40; };
    size_t changed = 0, changedAfter = 0, orangeBefore = 0, orange = 0;
    for (uint32_t y = height / 2; y < height; y++)
        for (uint32_t x = width / 2; x < width; x++) {
            const size_t i = size_t(y) * width + x;
            changedAfter += putAway[i] != empty[i];
            if (held[i] == empty[i])
                continue;
            changed++;
            orangeBefore += isOrange(held[i]);
            orange += isOrange(looks[i]);
        }
    EXPECT_GT(changed, size_t(width) * height / 100);
    EXPECT_EQ(changedAfter, 0u);
    EXPECT_GT(orange, changed / 2) << orangeBefore << " of " << changed;
    EXPECT_LT(orangeBefore, changed / 4);
    EXPECT_EQ(blinked, held);

    auto at = [&](const std::vector<uint32_t>& p, float x, float y, float z) {
        float sx, sy;
        game.Project(x, y, z, sx, sy);
        return p[size_t(sy) * width + size_t(sx)];
    };
    // The ceiling: redder, its blue as it was.
    const uint32_t ceiling = at(held, 0, 192, 40), glowing = at(looks, 0, 192, 40);
    EXPECT_GT(channel(glowing, 16), channel(ceiling, 16) + 40) << std::hex << ceiling << " " << glowing;
    EXPECT_NEAR(channel(glowing, 0), channel(ceiling, 0), 4) << std::hex << ceiling << " " << glowing;
    // The crate: from wood to orange, more red over blue than before.
    CMeshMapObject* crate = nullptr;
    CObjectIterator meshes("SampleCrate");
    for (CObject* object = meshes.Next(); object && !crate; object = meshes.Next())
        crate = MESHMAPOBJECT_Get(object);
    ASSERT_NE(crate, nullptr);
    const float cx = float(crate->position.x) / 65536.0f, cz = float(crate->position.z) / 65536.0f;
    const float cy = float(crate->position.y + crate->GetHeight() / 2) / 65536.0f;
    const uint32_t wood = at(held, cx, cy, cz), burnt = at(looks, cx, cy, cz);
    EXPECT_GT(channel(burnt, 16) - channel(burnt, 0), channel(wood, 16) - channel(wood, 0) + 20)
        << std::hex << wood << " " << burnt;
    EXPECT_EQ(renderer->GetStatesLeft(), "");
    renderer->SetStatesCheck(false);
}

} // namespace
