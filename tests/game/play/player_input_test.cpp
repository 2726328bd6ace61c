// The player's input: the controls and the axes into the input record, the
// stick's rescale beyond its dead zone, the look step and its wrap, and
// what the tick makes of the record: walking, crouching, jumping, looking
// and the pending weapon.
#include "core/controls.h"
#include "core/cvars.h"
#include "core/input.h"
#include "game/play/player.h"
#include "tests/game/play/player_world.h"
#include "game/world/map.h"

#include <cmath>

namespace {

// A fixture with a loaded map whose player has settled; the controls are built before the load and
// torn down with the fixture.
class PlayerInputs : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        CONTROLS_Construct();
        Load();
        // Settled on the floor.
        Tick(30);
    }
    void TearDown() override
    {
        CONTROLS_Destruct();
        // The dead zones, sensitivities, stick swap and camera movement are cvars that outlive the
        // fixture, so they are put back to the values these tests assume.
        for (CFloatCVar* zone : {&con_leftdeadzone, &con_rightdeadzone})
            zone->SetValue(0.25f);
        con_mousesensitivity.SetValue(1.0f);
        con_sticksensitivity.SetValue(1.0f);
        con_swapstickfunctions.SetValue(false);
        pl_cameramovement.SetValue(0);
        PlayerWorld::TearDown();
    }
    static bool Axis(uint32_t kind, int32_t x, int32_t y)
    {
        // Returns true when the player accepted the axis event; the second field is left at 0.
        return PLAYER_HandleAxisInput(InputEvent{kind, 0, x, y});
    }
    // One input step and one tick, with the controls given held.
    static void Step(std::initializer_list<const char*> held = {})
    {
        // The record is cleared so that each tick sees only the controls triggered here;
        // CONTROLS_Tick runs after the player's tick.
        PLAYER_ClearInput();
        for (const char* control : held)
            CONTROLS_TriggerButton(control);
        PLAYER_ReadInput();
        Tick(1);
        CONTROLS_Tick();
    }
};

} // namespace

TEST_F(PlayerInputs, TheLeftStickRescalesBeyondItsDeadZone)
{
    // Each row sets the left dead zone and the deflection, and gives strafe and forward as a share
    // of HERO_SPEED; the stick's y keeps its sign, so -32768 is full backward.
    const struct {
        float zone;
        int32_t x, y;
        double strafe, forward; // as a share of the speed
    } cases[] = {
        {0.25f, 32767, 0, 1.0, 0.0},       // full deflection: capped at the speed
        {0.25f, 8191 + 8192, 0, 0.5, 0.0}, // a third of the way out beyond the zone: half the speed
        {0.25f, 0, -32768, 0.0, -1.0},
        {0.0f, 10922, 0, 0.5, 0.0},
        {1.0f, 32767, -32768, 1.0, -1.0},  // a dead zone of 1 is held below it: no division by nothing
    };
    for (const auto& c : cases) {
        con_leftdeadzone.SetValue(c.zone);
        PLAYER_ClearInput();
        ASSERT_TRUE(Axis(INPUTEVENT_LEFTSTICK, c.x, c.y));
        const PlayerInput& in = Player().input;
        EXPECT_NEAR(double(in.strafe) / HERO_SPEED, c.strafe, 0.002) << c.zone << " " << c.x;
        EXPECT_NEAR(double(in.forward) / HERO_SPEED, c.forward, 0.002) << c.zone << " " << c.y;
    }
}

TEST_F(PlayerInputs, LookStepsFitThirtyTwoBitsAndWrapAsAngles)
{
    con_mousesensitivity.SetValue(1.0f);
    PLAYER_ClearInput();
    ASSERT_TRUE(Axis(INPUTEVENT_MOUSEMOVED, 3, 2));
    // One mouse unit at sensitivity 1 turns by 1 << 22, so x 3 gives 3 << 22 and y 2 gives -(2 <<
    // 22).
    EXPECT_EQ(Player().input.yawDelta, 3 << 22);
    EXPECT_EQ(Player().input.pitchDelta, -(2 << 22)) << "the mouse's y runs down";
    // A sensitivity whose step would not fit 32 bits is held where it does.
    con_mousesensitivity.SetValue(1.0e9f);
    PLAYER_ClearInput();
    ASSERT_TRUE(Axis(INPUTEVENT_MOUSEMOVED, 1, 0));
    EXPECT_EQ(Player().input.yawDelta, INT32_MAX);
    // With no clear in between, the second event adds to yawDelta: 2 × INT32_MAX wraps to
    // 0xFFFFFFFE, which as int32_t is -2.
    ASSERT_TRUE(Axis(INPUTEVENT_MOUSEMOVED, 1, 0));
    EXPECT_EQ(Player().input.yawDelta, int32_t(uint32_t(INT32_MAX) * 2u)) << "wrapped as a binary angle";
    // The right stick looks, the left one too once they are swapped.
    con_sticksensitivity.SetValue(2.0f);
    PLAYER_ClearInput();
    ASSERT_TRUE(Axis(INPUTEVENT_RIGHTSTICK, 100, 50));
    // At stick sensitivity 2 each stick unit is 2048, and unlike the mouse the stick's y is not
    // negated.
    EXPECT_EQ(Player().input.yawDelta, 100 * 2048);
    EXPECT_EQ(Player().input.pitchDelta, 50 * 2048);
    con_swapstickfunctions.SetValue(true);
    PLAYER_ClearInput();
    // With the sticks swapped, the left stick turns the view and sets no strafe.
    ASSERT_TRUE(Axis(INPUTEVENT_LEFTSTICK, 100, 0));
    EXPECT_EQ(Player().input.yawDelta, 100 * 2048);
    EXPECT_EQ(Player().input.strafe, 0);
}

TEST_F(PlayerInputs, AxesAreRefusedWithoutARunningMapAndToTheDead)
{
    // A wheel event is refused even with the map running; mouse moves are then refused while the
    // map is only loaded and while the player's health is 0.
    EXPECT_FALSE(Axis(INPUTEVENT_WHEEL, 1, 0));
    MAP_SetMapState(MAPSTATE_LOADED);
    EXPECT_FALSE(Axis(INPUTEVENT_MOUSEMOVED, 1, 0));
    MAP_SetMapState(MAPSTATE_RUNNING);
    Player().health = 0;
    EXPECT_FALSE(Axis(INPUTEVENT_MOUSEMOVED, 1, 0));
}

TEST_F(PlayerInputs, ForwardWalksAlongTheViewAndStrafesAcrossIt)
{
    CPlayer& player = Player();
    // A standingFace of -1 would mean the player is not on a floor, and this walk needs one.
    ASSERT_NE(player.standingFace, -1);
    const FixedVector start = player.position;
    for (int i = 0; i < 60; ++i)
        Step({"+forward"});
    // Facing +x (a quarter turn).
    EXPECT_GT(player.position.x - start.x, 100 << 16) << "about a speed of 8 a tick";
    // Walking along +x leaves z within one unit of the start.
    EXPECT_NEAR(double(player.position.z - start.z) / 65536.0, 0.0, 1.0);
    EXPECT_EQ(player.input.buttons & PLAYERBUTTON_FORWARD, PLAYERBUTTON_FORWARD);
    EXPECT_GT(player.bobAmplitude, 0) << "walking bobs the view";
    // Releases forward so that the strafe steps move only sideways.
    CONTROLS_TriggerButton("-forward");
    for (int i = 0; i < 60; ++i)
        Step({"+right"});
    EXPECT_LT(player.position.z - start.z, -(100 << 16)) << "right of +x is -z";
}

TEST_F(PlayerInputs, HeldJumpJumpsOnceAndCrouchingRisesAStepATick)
{
    CPlayer& player = Player();
    // One step with jump triggered gives an upward velocity; 120 plain steps then bring the player
    // back down.
    Step({"+jump"});
    EXPECT_GT(player.velocity.y, 0);
    EXPECT_EQ(CONTROLS_FindControl("jump")->down, 0) << "the control is let go";
    for (int i = 0; i < 120; ++i)
        Step();
    EXPECT_NE(player.standingFace, -1) << "back on the floor";

    // Ten crouching steps reach PLAYER_CROUCH_FLOOR; the mass doubles to 4.0 and the height
    // becomes 56 units plus that offset.
    for (int i = 0; i < 10; ++i)
        Step({"+crouch"});
    EXPECT_EQ(player.crouchOffset, PLAYER_CROUCH_FLOOR);
    EXPECT_FLOAT_EQ(player.GetMass(), 4.0f) << "twice as heavy fully crouched";
    EXPECT_EQ(player.GetHeight(), (56 << 16) + PLAYER_CROUCH_FLOOR);
    CONTROLS_TriggerButton("-crouch");
    // One step with crouch released rises by exactly PLAYER_CROUCH_STEP from the floor.
    Step();
    EXPECT_EQ(player.crouchOffset, PLAYER_CROUCH_FLOOR + PLAYER_CROUCH_STEP) << "rises a step a tick";
}

TEST_F(PlayerInputs, ThePitchStopsStraightUpAndTheBobFollowsTheSetting)
{
    CPlayer& player = Player();
    // Three pitch steps of 0x30000000 would pass 0x40000000, straight up, on the second; the pitch
    // stops there.
    for (int i = 0; i < 3; ++i) {
        PLAYER_ClearInput();
        player.input.pitchDelta = 0x30000000;
        Tick(1);
    }
    EXPECT_EQ(player.angles[1], 0x40000000u);
    // The pitch is reset to level before the walk.
    player.angles[1] = 0;

    // Camera movement 1 turns bobbing off; 2 bobs to 16384, half of the full amount.
    pl_cameramovement.SetValue(1);
    for (int i = 0; i < 30; ++i)
        Step({"+forward"});
    EXPECT_EQ(player.bobAmplitude, 0) << "no bob at all";
    pl_cameramovement.SetValue(2);
    for (int i = 0; i < 60; ++i)
        Step({"+forward"});
    EXPECT_EQ(player.bobAmplitude, 16384) << "half the target";
}

TEST_F(PlayerInputs, AQueuedWeaponWaitsUntilWeaponChangesAreAllowed)
{
    CPlayer& player = Player();
    // While changes are disabled, the queued name stays pending across a tick; once they are
    // enabled, the next tick applies it and empties it.
    player.weaponChangeEnabled = 0;
    PLAYER_QueueWeaponChange("Pistol");
    Step();
    EXPECT_STREQ(player.pendingWeapon, "Pistol");
    player.weaponChangeEnabled = 1;
    Step();
    EXPECT_STREQ(player.pendingWeapon, "") << "applied, then emptied";
}

TEST_F(PlayerInputs, TheIdleAndMovingQueriesReadTheRecord)
{
    CPlayer& player = Player();
    // A zeroed record is idle; any forward input counts as moving, unless the player is crouched.
    player.input = {};
    EXPECT_TRUE(player.IsIdle());
    EXPECT_FALSE(player.IsMoving());
    player.input.forward = 10;
    EXPECT_FALSE(player.IsIdle());
    EXPECT_TRUE(player.IsMoving());
    player.crouchOffset = -0x30000;
    EXPECT_FALSE(player.IsMoving()) << "crouching is not moving";
}
