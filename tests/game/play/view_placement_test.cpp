// Where the map's commands and the player's own life put the view: what the
// frame is handed as its camera (the renderer's view hook), after a map
// script's switchcamera, revertcamera, movething and setplayerviewtarget,
// crouching and standing, a death by kill_self, a revive, a checkpoint, a
// map restarted in place, and the walk's bob by the Camera Movement setting.
// Every expected place is read off the room: where its things stand, which
// way they face, and how high the hero's eyes are.
#include "core/command.h"
#include "core/renderer.h"
#include "core/cvars.h"
#include "game/play/face_action_commands.h"
#include "game/play/game_commands.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/play/render_view.h"
#include "game/play/script_commands.h"
#include "game/script/map_script.h"
#include "tests/game/play/player_world.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Binary angles of a turn.
constexpr uint32_t QUARTER = 0x40000000u;
constexpr uint32_t EIGHTH = 0x20000000u;

// The things of the room: a camera spot on the floor looking down into
// it, a second spot across the room, and a hovering grunt to look at.
constexpr int32_t SPOT_TAG = 5, OTHER_SPOT_TAG = 6, GRUNT_TAG = 7;
constexpr double SPOT[3] = {100, 0, -80};
constexpr uint32_t SPOT_YAW = EIGHTH, SPOT_PITCH = 0xF0000000u; // looking down 22.5 degrees
constexpr double OTHER_SPOT[3] = {-120, 0, 150};
constexpr uint32_t OTHER_SPOT_YAW = 3 * EIGHTH, OTHER_SPOT_PITCH = 0x08000000u;
constexpr double GRUNT[3] = {150, 176, -150}; // its middle 24 units higher
constexpr double GRUNT_HALF_HEIGHT = 24;
// The hero's eyes above its feet, and its start: the room's middle, facing
// +x.
constexpr double EYE = 40, DEAD_EYE = 8, CROUCH_DEPTH = 24;
constexpr uint32_t START_YAW = QUARTER;

const char* const SCRIPT = R"(
void tospot(void) { switchcamera(5); }
void tonothing(void) { switchcamera(99); }
void andback(void) { switchcamera(5); revertcamera(); }
void spotmoves(void) { switchcamera(5); movething(5, 6); }
void lookatgrunt(void) { setplayerviewtarget(7, 10, 600); }
)";

// A binary angle in degrees, -180 to 180.
double Degrees(uint32_t angle)
{
    return double(int32_t(angle)) * 360.0 / 4294967296.0;
}

// What the frame is given as its camera: the place in map units and the
// yaw and pitch in degrees.
struct SeenView {
    double at[3];
    double yaw, pitch;
    bool onPlayer;
};

SeenView ViewNow()
{
    RenderView view;
    RENDERVIEW_Fill(view);
    EXPECT_TRUE(view.hasCamera) << "the frame is given no camera";
    return {{view.cameraPosition[0] / 65536.0, view.cameraPosition[1] / 65536.0, view.cameraPosition[2] / 65536.0},
            Degrees(view.cameraAngles[0]),
            Degrees(view.cameraAngles[1]),
            view.cameraOnPlayer};
}

void RunMapFunction(const char* name)
{
    MAPSCRIPT_ExecuteFunction(name, "", "", "", "", nullptr);
}

void RunConsoleCommand(const char* name)
{
    CommandArgs args{const_cast<char*>(name)};
    ConsoleCommand* command = COMMAND_FindCommand(name);
    ASSERT_NE(command, nullptr) << name;
    command->GetHandler()(args);
}

class ViewPlacement : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        Load(ViewRoom());
        Tick(30); // settled on the floor
    }
    static FixtureMap ViewRoom()
    {
        FixtureMap map = Room();
        map.things.push_back({"MapObject", FIXTURE_ThingRecord(float(SPOT[0]), float(SPOT[1]), float(SPOT[2]),
                                                               SPOT_YAW, SPOT_PITCH, 0, SPOT_TAG)});
        map.things.push_back({"MapObject", FIXTURE_ThingRecord(float(OTHER_SPOT[0]), float(OTHER_SPOT[1]),
                                                               float(OTHER_SPOT[2]), OTHER_SPOT_YAW,
                                                               OTHER_SPOT_PITCH, 0, OTHER_SPOT_TAG)});
        map.things.push_back({"Grunt", FIXTURE_ThingRecord(float(GRUNT[0]), float(GRUNT[1]), float(GRUNT[2]), 0, 0,
                                                           0, GRUNT_TAG)});
        map.script = SCRIPT;
        return map;
    }
    // The player's buttons, held for the ticks (the input step's part).
    static void Hold(uint32_t buttons, int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick) {
            Player().input.buttons = buttons;
            Tick(1);
        }
        Player().input.buttons = 0;
    }
};

} // namespace

// Each case does what a map script or the player does, then lets the game
// run, and says where the frame's camera must stand and look.
TEST_F(ViewPlacement, EachCommandPutsTheViewWhereThePlayerExpects)
{
    const double gruntMiddleRise = GRUNT[1] + GRUNT_HALF_HEIGHT - EYE;
    const double gruntAway = std::hypot(GRUNT[0], GRUNT[2]);
    struct Case {
        const char* what;
        std::function<void()> act;
        double at[3];
        double yaw, pitch; // degrees
        bool onPlayer;
    } cases[] = {
        {"switchcamera: the view stands on the spot and looks its way",
         [] {
             RunMapFunction("tospot");
             Tick(3);
         },
         {SPOT[0], SPOT[1], SPOT[2]},
         Degrees(SPOT_YAW),
         Degrees(SPOT_PITCH),
         false},
        {"switchcamera, then the player walks: the view stays on the spot",
         [] {
             RunMapFunction("tospot");
             Hold(PLAYERBUTTON_FORWARD, 20);
         },
         {SPOT[0], SPOT[1], SPOT[2]},
         Degrees(SPOT_YAW),
         Degrees(SPOT_PITCH),
         false},
        {"switchcamera to a tag nothing has: the view stays in the player's eyes",
         [] {
             RunMapFunction("tonothing");
             Tick(3);
         },
         {0, EYE, 0},
         Degrees(START_YAW),
         0,
         true},
        {"revertcamera: the view is back in the player's eyes",
         [] {
             RunMapFunction("andback");
             Tick(3);
         },
         {0, EYE, 0},
         Degrees(START_YAW),
         0,
         true},
        {"movething of the spot the view stands on: the view goes along to the new spot",
         [] {
             RunMapFunction("spotmoves");
             Tick(3);
         },
         {OTHER_SPOT[0], OTHER_SPOT[1], OTHER_SPOT[2]},
         Degrees(OTHER_SPOT_YAW),
         Degrees(OTHER_SPOT_PITCH),
         false},
        {"setplayerviewtarget: the player's view turns to the grunt's middle",
         [] {
             RunMapFunction("lookatgrunt");
             Tick(15);
         },
         {0, EYE, 0},
         std::atan2(GRUNT[0], GRUNT[2]) * 180.0 / M_PI,
         std::atan2(gruntMiddleRise, gruntAway) * 180.0 / M_PI,
         true},
        {"crouching: the eyes go down by the crouch's depth",
         [] { Hold(PLAYERBUTTON_CROUCH, 12); },
         {0, EYE - CROUCH_DEPTH, 0},
         Degrees(START_YAW),
         0,
         true},
        {"crouching, then standing: the eyes are back at their height",
         [] {
             Hold(PLAYERBUTTON_CROUCH, 12);
             Tick(12);
         },
         {0, EYE, 0},
         Degrees(START_YAW),
         0,
         true},
        {"kill_self while looking down: the view sinks near the floor and levels, still facing the same way",
         [] {
             PLAYER_GetPlayer()->angles[1] = 0xF0000000u;
             Tick(1);
             RunConsoleCommand("kill_self");
             Tick(60);
         },
         {0, DEAD_EYE, 0},
         Degrees(START_YAW),
         0,
         true},
        {"kill_self, then a revive: the view is at the start's eye height looking the start's way",
         [] {
             PLAYER_GetPlayer()->angles[0] = 0;
             RunConsoleCommand("kill_self");
             Tick(60);
             PLAYER_RevivePlayer();
             Tick(2);
         },
         {0, EYE, 0},
         Degrees(START_YAW),
         0,
         true},
        {"a checkpoint at the other spot, a death and a revive: the view stands there and looks its way",
         [] {
             FACEACTIONCOMMAND_ActivateCheckpoint(OTHER_SPOT_TAG);
             RunConsoleCommand("kill_self");
             Tick(60);
             PLAYER_RevivePlayer();
             Tick(2);
         },
         {OTHER_SPOT[0], OTHER_SPOT[1] + EYE, OTHER_SPOT[2]},
         Degrees(OTHER_SPOT_YAW),
         Degrees(OTHER_SPOT_PITCH),
         true},
        {"a continue's restart of the map after the view was switched and the player walked: the view is at "
         "the start, in the player's eyes",
         [] {
             RunMapFunction("tospot");
             Hold(PLAYERBUTTON_FORWARD, 20);
             PLAYER_ContinuePlayer();
             GAMECOMMAND_RestartMap();
             Tick(2);
         },
         {0, EYE, 0},
         Degrees(START_YAW),
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.reset();
        Load(ViewRoom());
        Tick(30);
        const SeenView before = ViewNow();
        ASSERT_NEAR(before.at[1], EYE, 0.01) << "the view starts in the player's eyes";
        c.act();
        const SeenView seen = ViewNow();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(seen.at[axis], c.at[axis], 0.01) << "the view stands elsewhere on axis " << axis;
        EXPECT_NEAR(seen.yaw, c.yaw, 0.5) << "the view faces another way";
        EXPECT_NEAR(seen.pitch, c.pitch, 0.5) << "the view looks up or down another way";
        EXPECT_EQ(seen.onPlayer, c.onPlayer) << "the frame is told the wrong one of player and spot";
    }
}

// Walking bobs the view up and down and from side to side about the eyes;
// "Camera Movement" at "Reduced" makes the bob half as large, at "No" the
// view stays still in the eyes.
TEST_F(ViewPlacement, TheWalksBobFollowsTheCameraMovementSetting)
{
    struct Bob {
        double up, side; // the largest offsets seen, in units
    };
    auto walk = [this](int32_t setting) {
        pl_cameramovement.SetValue(setting);
        world.reset();
        Load(ViewRoom());
        Tick(30);
        Bob bob{0, 0};
        for (int tick = 0; tick < 90; ++tick) {
            Hold(PLAYERBUTTON_FORWARD, 1);
            RenderView view;
            RENDERVIEW_Fill(view);
            const double up = (view.cameraPosition[1] - view.playerPosition[1]) / 65536.0 - EYE;
            const double side = std::hypot(view.cameraPosition[0] - view.playerPosition[0],
                                           view.cameraPosition[2] - view.playerPosition[2]) /
                                65536.0;
            bob.up = std::max(bob.up, std::abs(up));
            bob.side = std::max(bob.side, side);
        }
        pl_cameramovement.SetValue(0);
        return bob;
    };
    const Bob full = walk(0), reduced = walk(2), none = walk(1);
    EXPECT_GT(full.up, 2.0) << "\"Yes\": the view bobs up and down";
    EXPECT_GT(full.side, 0.5) << "\"Yes\": the view sways from side to side";
    EXPECT_NEAR(reduced.up / full.up, 0.5, 0.1) << "\"Reduced\": half the bob";
    EXPECT_NEAR(reduced.side / full.side, 0.5, 0.1) << "\"Reduced\": half the sway";
    EXPECT_EQ(none.up, 0.0) << "\"No\": the view stays at the eyes' height";
    EXPECT_EQ(none.side, 0.0) << "\"No\": the view stays above the feet";
}

// A hard landing dips the view and it comes back up to the eyes; stepping
// off a low ledge does not dip it. The room is 256 high.
TEST_F(ViewPlacement, AHardLandingDipsTheViewAndItComesBackToTheEyes)
{
    const struct {
        const char* what;
        double drop; // units above the floor
        bool dips;
    } cases[] = {{"a step down of 2 units", 2, false}, {"a fall of 180 units", 180, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.reset();
        Load(ViewRoom());
        Tick(30);
        CPlayer& player = Player();
        player.SetPosition(player.position.x, int32_t(c.drop * 65536), player.position.z);
        player.ClearStandingFace();
        double lowest = 1e9, last = 0;
        for (int tick = 0; tick < 240; ++tick) {
            Tick(1);
            RenderView view;
            RENDERVIEW_Fill(view);
            if (view.playerPosition[1] != 0)
                continue; // still falling
            last = (view.cameraPosition[1] - view.playerPosition[1]) / 65536.0;
            lowest = std::min(lowest, last);
        }
        ASSERT_LT(lowest, 1e9) << "never landed";
        if (c.dips)
            EXPECT_LT(lowest, EYE - 2.0) << "the view does not dip";
        else
            EXPECT_NEAR(lowest, EYE, 0.01) << "the view dips";
        EXPECT_NEAR(last, EYE, 0.01) << "the view does not come back to the eyes";
    }
}

// A screen shake (of a weapon, a face action or a monster) moves the view
// about the eyes while it runs and leaves it at the eyes when it is over:
// a bounce up and down that dies away, a random shake across the floor for
// its ticks, and a random shake in every direction that fades over its
// ticks. 4 units of amplitude: at most 2 each way for the random kinds.
TEST_F(ViewPlacement, AShakeMovesTheViewAboutTheEyesAndEnds)
{
    const struct {
        const char* what;
        int32_t kind;
        bool across, upDown; // which ways the view moves
        int ticks;           // how long it runs at least
    } cases[] = {{"a bounce", 1, false, true, 4},
                 {"a random shake for 20 ticks", 2, true, false, 19},
                 {"a random shake fading over 20 ticks", 3, true, true, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.reset();
        Load(ViewRoom());
        Tick(30);
        SCRIPTCOMMAND_ShakeCameras(c.kind, 4 * 65536, 0, 20, false);
        double across = 0, upDown = 0;
        int shaken = 0;
        for (int tick = 0; tick < 300; ++tick) {
            Tick(1);
            const SeenView seen = ViewNow();
            const double x = std::abs(seen.at[0]), y = std::abs(seen.at[1] - EYE), z = std::abs(seen.at[2]);
            across = std::max({across, x, z});
            upDown = std::max(upDown, y);
            if (x > 0.001 || y > 0.001 || z > 0.001)
                shaken = tick + 1;
        }
        EXPECT_GE(shaken, c.ticks) << "the shake ends too soon";
        EXPECT_LT(shaken, 200) << "the view never settles at the eyes";
        const SeenView still = ViewNow();
        EXPECT_NEAR(still.at[0], 0, 0.001) << "the view is left off the eyes";
        EXPECT_NEAR(still.at[1], EYE, 0.001) << "the view is left off the eyes";
        EXPECT_NEAR(still.at[2], 0, 0.001) << "the view is left off the eyes";
        if (c.across) {
            EXPECT_GT(across, 0.2) << "the view does not move across";
            EXPECT_LE(across, 2.0 + 0.01) << "the view moves too far across";
        } else {
            EXPECT_EQ(across, 0.0) << "the view moves across";
        }
        if (c.upDown) {
            EXPECT_GT(upDown, 0.2) << "the view does not move up and down";
            EXPECT_LE(upDown, (c.kind == 1 ? 4.0 : 2.0) + 0.01) << "the view moves too far up or down";
        } else {
            EXPECT_EQ(upDown, 0.0) << "the view moves up and down";
        }
    }
}
