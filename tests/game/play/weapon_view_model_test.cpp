// The mesh weapon's view model on a real animation controller: the
// animation clock and its events, the cross-fade of the two primary tracks,
// the freeze cheat, animation callbacks, spun bones and the bone world
// matrix that shots leave from.
#include "core/cvars.h"
#include "core/text.h"
#include "game/play/content_tables.h"
#include "gfx/animation_controller.h"
#include "game/script/game_script.h"
#include "tests/game/play/weapon_world.h"
#include "game/world/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ViewModel : public testing::Test {
protected:
    void SetUp() override
    {
        gun = MESHWEAPON_Get(world.Give("Gun"));
        ASSERT_NE(gun, nullptr);
        ASSERT_NE(gun->animationController, nullptr);
        ASSERT_NE(gun->frameCopy, nullptr);
    }
    void TearDown() override
    {
        cht_freezeweapon.SetValue(false);
        GAMESCRIPT_SetFreezeAction(0);
    }
    // The tick on which the state first reached each of the states 3 and 4.
    std::pair<int, int> EventTicks(int limit)
    {
        int almost = 0, over = 0;
        for (int tick = 1; tick <= limit && !over; ++tick) {
            WeaponWorld::Tick(gun);
            if (!almost && gun->animationState >= WEAPONANIM_ALMOST_OVER)
                almost = tick;
            if (gun->animationState == WEAPONANIM_OVER)
                over = tick;
        }
        return {almost, over};
    }
    const MeshFrame* Frame(const char* name) const
    {
        return static_cast<const MeshFrame*>(GFX_FrameFind(gun->frameCopy, name));
    }
    WeaponWorld world;
    CMeshWeaponObject* gun = nullptr;
};

TEST_F(ViewModel, AnAnimationFittedToItsTicksEndsWithTwoEvents)
{
    // One second in 30 ticks: twice the speed; 0.25 s before the end is
    // 0.75 s, reached on tick 23 (0.7667 s); the end on tick 30.
    ASSERT_TRUE(gun->SetAnimation("fire", 30, 0));
    EXPECT_DOUBLE_EQ(gun->animationPeriod, 1.0);
    EXPECT_FLOAT_EQ(gun->animationSpeed, 2.0f);
    EXPECT_EQ(gun->animationState, WEAPONANIM_ONCE);
    EXPECT_EQ(EventTicks(60), std::pair(23, 30));
    // The script hears both, after the tick that sent them.
    WeaponWorld::Tick(gun);
    EXPECT_GE(WeaponWorld::Variable(gun, "almost"), 0);
    EXPECT_GE(WeaponWorld::Variable(gun, "over"), WeaponWorld::Variable(gun, "almost"));
    // Held at the end from then on.
    const double held = gun->animationTime;
    WeaponWorld::Tick(gun, 5);
    EXPECT_DOUBLE_EQ(gun->animationTime, held);

    // A step across both marks sends both on one tick; a length of 0 ticks
    // plays at the animation's own speed.
    ASSERT_TRUE(gun->SetAnimation("fire", 2, 0));
    EXPECT_EQ(EventTicks(10), std::pair(2, 2));
    ASSERT_TRUE(gun->SetAnimation("fire", 0, 0));
    EXPECT_FLOAT_EQ(gun->animationSpeed, 1.0f);
    // A looping animation sends nothing.
    ASSERT_TRUE(gun->SetAnimation("idle", -1, WEAPONANIM_FLAG_LOOP));
    EXPECT_EQ(EventTicks(120), std::pair(0, 0));
    EXPECT_EQ(gun->animationState, WEAPONANIM_LOOPING);
}

TEST_F(ViewModel, RequestsSetTheTracksAndRefuseUnknownAnimations)
{
    EXPECT_FALSE(gun->SetAnimation("dance", -1, 0));
    EXPECT_FALSE(gun->SetAnimation(nullptr, -1, 0));
    EXPECT_FALSE(gun->SetSecondaryAnimation("dance"));
    EXPECT_EQ(gun->animationState, WEAPONANIM_NONE);

    GfxAnimationController* controller = gun->animationController;
    ASSERT_TRUE(gun->SetAnimation("idle", -1, WEAPONANIM_FLAG_LOOP | WEAPONANIM_FLAG_HOLD));
    EXPECT_EQ(gun->currentTrack, 0u) << "nothing played before: no fade";
    EXPECT_EQ(gun->holdFlag, 1);
    WeaponWorld::Tick(gun, 6);
    // From a looping animation the new one fades in on the other track.
    ASSERT_TRUE(gun->SetAnimation("fire", -1, 0));
    EXPECT_EQ(gun->currentTrack, 1u);
    EXPECT_STREQ(gun->trackAnimation[1], "fire");
    EXPECT_EQ(gun->holdFlag, 0);
    WeaponWorld::Tick(gun, 3);
    GfxTrackDesc idle = {};
    controller->GetTrackDesc(0, &idle);
    EXPECT_TRUE(idle.enable);
    EXPECT_GT(idle.weight, 0.0f) << "still fading out";
    // Asked for again while it fades, "idle" goes on from where it is.
    ASSERT_TRUE(gun->SetAnimation("idle", -1, WEAPONANIM_FLAG_LOOP));
    EXPECT_EQ(gun->currentTrack, 0u);
    controller->GetTrackDesc(0, &idle);
    EXPECT_GT(idle.position, 0.1);
    // Without blending the request takes track 0 at once.
    ASSERT_TRUE(gun->SetAnimation("reload", -1, WEAPONANIM_FLAG_NOBLEND));
    EXPECT_EQ(gun->currentTrack, 0u);
    EXPECT_DOUBLE_EQ(gun->animationPeriod, 0.5);
    GfxTrackDesc other = {};
    controller->GetTrackDesc(1, &other);
    EXPECT_FALSE(other.enable);
    EXPECT_FLOAT_EQ(other.weight, 0.0f);

    ASSERT_TRUE(gun->SetSecondaryAnimation("idle"));
    EXPECT_STREQ(gun->secondaryAnimation, "idle");
    GfxTrackDesc second = {};
    controller->GetTrackDesc(2, &second);
    EXPECT_TRUE(second.enable);
}

TEST_F(ViewModel, TheFreezeCheatStopsScriptAndClockButNotTheView)
{
    ASSERT_TRUE(gun->SetAnimation("fire", -1, 0));
    WeaponWorld::Tick(gun, 3);
    const double time = gun->animationTime;
    const int32_t ticks = WeaponWorld::Variable(gun, "ticks");
    cht_freezeweapon.SetValue(true);
    hud_tweakweaponoffset.SetValue(true);
    hud_weaponoffsetx.SetValue(-7.0f);
    world.player->SetWeapon(nullptr);
    world.player->currentWeapon = gun; // held without its camera bone
    WeaponWorld::Tick(gun, 10);
    hud_tweakweaponoffset.SetValue(false);
    EXPECT_DOUBLE_EQ(gun->animationTime, time);
    EXPECT_EQ(WeaponWorld::Variable(gun, "ticks"), ticks);
    EXPECT_FLOAT_EQ(gun->worldMatrix.m[3][0], -7.0f) << "the view model still follows";
    EXPECT_FLOAT_EQ(Frame("Body")->combinedMatrix.m[3][0], -7.0f);
    cht_freezeweapon.SetValue(false);
    // The game script's freeze stops the clock, not the script.
    GAMESCRIPT_SetFreezeAction(4);
    WeaponWorld::Tick(gun, 2);
    EXPECT_DOUBLE_EQ(gun->animationTime, time);
    EXPECT_NE(WeaponWorld::Variable(gun, "ticks"), ticks);
}

TEST_F(ViewModel, OnlyTheWeaponInHandTicks)
{
    world.Give("Stick");
    ASSERT_TRUE(gun->SetAnimation("fire", -1, 0));
    const int32_t ticks = WeaponWorld::Variable(gun, "ticks");
    WeaponWorld::Tick(gun, 5);
    EXPECT_EQ(WeaponWorld::Variable(gun, "ticks"), ticks);
    EXPECT_DOUBLE_EQ(gun->animationTime, 0.0);
}

TEST_F(ViewModel, CallbacksFireOnceWhenTheClockPassesThem)
{
    ASSERT_TRUE(gun->SetAnimation("fire", -1, 0));
    // 0.5 s is passed by the step of tick 31 (0.5 to 0.5167).
    WeaponWorld::Tick(gun, 30);
    EXPECT_EQ(WeaponWorld::Variable(gun, "halfway"), -1);
    WeaponWorld::Tick(gun, 2);
    const int32_t halfway = WeaponWorld::Variable(gun, "halfway");
    EXPECT_GE(halfway, 0);
    WeaponWorld::Tick(gun, 40);
    EXPECT_EQ(WeaponWorld::Variable(gun, "halfway"), halfway);
}

TEST_F(ViewModel, SpunBonesTurnAboutTheirXAxisEveryTick)
{
    gun->SetBoneRotation("Barrel", 0x04000000u, false); // 5.625 degrees a tick
    gun->SetBoneRotation("Nowhere", 0x04000000u, false);
    ASSERT_EQ(gun->boneRotations.size(), 1u) << "a bone the mesh lacks spins nothing";
    gun->SetBoneRotation("Barrel", 0x08000000u, true);
    ASSERT_EQ(gun->boneRotations.size(), 1u) << "one record a bone";
    EXPECT_EQ(gun->boneRotations[0].rotationPerTick, 0x08000000);
    EXPECT_EQ(gun->boneRotations[0].scaleByFinisher, 1);
    WeaponWorld::Tick(gun, 2);
    // No finisher at level 0: the rotation is not scaled.
    EXPECT_EQ(gun->boneRotations[0].angle, 0x10000000u);
    // The barrel's y axis is turned 22.5 degrees about x from the body's.
    const GfxMatrix& barrel = Frame("Barrel")->combinedMatrix;
    const GfxMatrix& body = Frame("Body")->combinedMatrix;
    const float dot = barrel.m[1][0] * body.m[1][0] + barrel.m[1][1] * body.m[1][1] + barrel.m[1][2] * body.m[1][2];
    EXPECT_NEAR(dot, std::cos(3.14159265f / 8.0f), 1e-3);
    // Its place stays.
    EXPECT_NEAR(barrel.m[3][2], body.m[3][2] + 3 * body.m[2][2], 1e-3);
}

TEST_F(ViewModel, BonesInTheWorldFollowTheOwnersView)
{
    CPlayer* player = world.player;
    // The camera bone carries the view: the view model's own space is the
    // eye's, the muzzle 2 below and 10 ahead of it.
    ASSERT_NE(player->weaponBoneMatrix, nullptr);
    WeaponWorld::Tick(gun);
    player->SetPosition(16 << 16, 0, 32 << 16);
    player->viewHeight = 40 << 16;
    player->angles[0] = 0x40000000u; // looking along +x
    player->angles[1] = 0;
    GfxMatrix muzzle;
    ASSERT_TRUE(MESHWEAPON_GetBoneWorldMatrix(gun, "Muzzle", muzzle));
    EXPECT_NEAR(muzzle.m[3][0], 16.0f + 10.0f, 1e-3);
    EXPECT_NEAR(muzzle.m[3][1], 40.0f - 2.0f, 1e-3);
    EXPECT_NEAR(muzzle.m[3][2], 32.0f, 1e-3);
    // Looking up a quarter turn the muzzle is above the eye.
    player->angles[1] = 0x40000000u;
    ASSERT_TRUE(MESHWEAPON_GetBoneWorldMatrix(gun, "Muzzle", muzzle));
    EXPECT_NEAR(muzzle.m[3][1], 40.0f + 10.0f, 1e-3);
    EXPECT_FALSE(MESHWEAPON_GetBoneWorldMatrix(gun, "Nowhere", muzzle));
}

} // namespace
