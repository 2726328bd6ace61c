// The whole game on the built sample data, headless, through its own main
// loop steps: "record E1L1" with a few hundred ticks of play, the recording
// saved as the end of the map saves it and played back with "replay" to the
// same map time; then a quicksave, play on, and "save_quickload" bringing
// the map's saved state back. The controls are pressed a tick at a time, and
// the recording is saved as leaving the intermission saves it. A quicksave of
// E1L2, whose lights are of every kind, loads back as well. A quickload puts
// the view back where the quicksave was made and map_reload at the start.
#include "tests/support/game_start.h"
#include "core/args.h"
#include "core/command.h"
#include "core/console.h"
#include "core/game.h"
#include "programs/quarn/main.h"
#include "core/controls.h"
#include "core/input.h"
#include "core/renderer.h"
#include "game/play/player.h"
#include "game/frontend/story/title.h"
#include "core/player_input.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/saved_game.h"
#include "platform/main_window.h"
#include "services/remote_storage.h"
#include "services/services.h"
#include "tests/support/test_support.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "game/world/object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One pass of the main loop; a frame is drawn only to end a map's loading
// screen (software GL is slow).
void LoopPass()
{
    MAIN_ProcessInput();
    MAIN_Tick();
    if (MAP_GetMapState() == MAPSTATE_LOADED)
        MAIN_Render();
}

bool PassUntil(uint32_t mapState)
{
    for (int i = 0; i < 20000 && MAP_GetMapState() != mapState; ++i)
        LoopPass();
    return MAP_GetMapState() == mapState;
}

// The game script holds the player while the map fades in; the input of
// those ticks is recorded, and emptied before the player moves.
bool PassWhileHeld()
{
    for (int i = 0; i < 2000 && GAMESCRIPT_GetFreezeAction() != 0; ++i)
        LoopPass();
    return GAMESCRIPT_GetFreezeAction() == 0;
}

void RunCommands(const char* commands)
{
    COMMAND_QueueCommands(commands);
    LoopPass();
}

// The game's start-up with its user folder in home, to the title.
void StartGame(const TempFolder& home)
{
    const GameStarted started = TEST_StartGame(home.Path());
    ASSERT_TRUE(started.windowClass);
    ASSERT_TRUE(started.services);
    ARGS_QueueCommands();
}

} // namespace

TEST(PersistenceRun, RecordReplayQuicksaveAndQuickloadOnE1L1)
{
    TempFolder home;
    ASSERT_NO_FATAL_FAILURE(StartGame(home));

    // Record a few hundred ticks of E1L1.
    RunCommands("record E1L1");
    ASSERT_EQ(REPLAY_GetRecordingState(), uint32_t(REPLAYRECORDING_RECORDING));
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    ASSERT_TRUE(PassWhileHeld());
    const uint32_t recordStart = MAP_GetMapTime();
    std::vector<uint32_t> buttons;
    // The player records its input record every tick: the controls pressed
    // for a tick each fill it.
    for (int tick = 0; tick < 300; ++tick) {
        CONTROLS_TriggerButton(tick % 3 ? "forward" : "left");
        buttons.push_back(tick % 3 ? uint32_t(PLAYERBUTTON_FORWARD) : uint32_t(PLAYERBUTTON_STRAFELEFT));
        LoopPass();
    }
    const uint32_t recordedTime = MAP_GetMapTime() - recordStart;
    REPLAY_StopRecording();
    ASSERT_TRUE(GAME_SaveReplay());
    EXPECT_TRUE(fs::exists(home.Path() / "Quarn/replays/replay0000.qrp"));

    RunCommands("replay replay0000");
    ASSERT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    ASSERT_TRUE(PassWhileHeld());
    const uint32_t playStart = MAP_GetMapTime();
    uint32_t playedTime = 0;
    std::vector<uint32_t> played;
    for (int tick = 0; tick < 400 && REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING; ++tick) {
        LoopPass();
        if (REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING) {
            played.push_back(PLAYER_GetInputRecord()->buttons);
            playedTime = MAP_GetMapTime() - playStart;
        }
    }
    EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_FINISHED));
    EXPECT_EQ(played, buttons);
    EXPECT_EQ(playedTime, recordedTime);
    EXPECT_EQ(GAME_GetSkill(), REPLAY_GetSkill()) << "a replay plays at its own skill";

    // Quicksave on a map started normally, play on, quickload.
    RunCommands("map E1L1");
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    EXPECT_EQ(REPLAY_GetPlaybackState(), 0u);
    MAP_GetZone(0)->found = 1;
    RunCommands("save_quicksave");
    ASSERT_TRUE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE));
    char mapName[259];
    ASSERT_TRUE(SAVEDGAME_GetMapName(-1, mapName, sizeof(mapName)));
    EXPECT_EQ(strcasecmp(mapName, "E1L1.map"), 0) << mapName;
    for (int tick = 0; tick < 60; ++tick)
        LoopPass();
    MAP_GetZone(0)->found = 0;
    RunCommands("save_quickload");
    EXPECT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_THREAD_RUNNING));
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    EXPECT_EQ(MAP_GetZone(0)->found, 1);

    // The profile is written at shutdown.
    MAIN_Destruct();
    EXPECT_EQ(fs::file_size(home.Path() / "Quarn/remote" / PROFILE_FILE_NAME), 605u);
}

TEST(PersistenceRun, QuicksaveAndQuickloadOfE1L2WithEveryKindOfLight)
{
    TempFolder home;
    ASSERT_NO_FATAL_FAILURE(StartGame(home));
    // The map's storyboard is passed by.
    ASSERT_TRUE(MAP_ChangeMap("E1L2"));
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    const int32_t objects = OBJECT_GetNumObjects();
    RunCommands("save_quicksave");
    ASSERT_TRUE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE));
    for (int tick = 0; tick < 30; ++tick)
        LoopPass();
    RunCommands("save_quickload");
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
    for (int tick = 0; tick < 30; ++tick)
        LoopPass();
    EXPECT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_RUNNING));
    MAIN_Destruct();
}

namespace {

// What the 3D frame is given of the view: where the camera stands and
// which way it looks.
struct SeenView {
    int32_t position[3];
    uint32_t yaw, pitch;
};

SeenView ViewNow()
{
    RenderView view;
    const RendererHooks& hooks = RENDERER_GetHooks();
    EXPECT_NE(hooks.getView, nullptr);
    if (hooks.getView)
        hooks.getView(view);
    EXPECT_TRUE(view.hasCamera) << "the frame is given no camera";
    return {{view.cameraPosition[0], view.cameraPosition[1], view.cameraPosition[2]},
            view.cameraAngles[0],
            view.cameraAngles[1]};
}

// The player walks forward and looks about with the mouse for some ticks.
void WalkAndLook(int ticks, int32_t dx, int32_t dy)
{
    for (int tick = 0; tick < ticks; ++tick) {
        CONTROLS_TriggerButton("forward");
        MAIN_ProcessInput();
        // The mouse's motion of this tick, as the input step hands it on.
        InputEvent look{};
        look.type = 4;
        look.value1 = dx;
        look.value2 = dy;
        PLAYER_HandleAxisInput(look);
        MAIN_Tick();
    }
    CONTROLS_ReleaseAll();
}

void ExpectSameView(const SeenView& now, const SeenView& expected, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(double(now.position[axis]) / 65536.0, double(expected.position[axis]) / 65536.0, 1.0)
            << what << ": the view stands elsewhere on axis " << axis;
    EXPECT_EQ(now.yaw, expected.yaw) << what << ": the view faces another way";
    EXPECT_EQ(now.pitch, expected.pitch) << what << ": the view looks up or down another way";
}

} // namespace

// A quickload puts the view back where it was when the quicksave was made,
// looking the same way; map_reload puts it back at the map's start.
TEST(PersistenceRun, QuickloadAndMapReloadPutTheViewBack)
{
    TempFolder home;
    ASSERT_NO_FATAL_FAILURE(StartGame(home));
    RunCommands("map E1L1");
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    ASSERT_TRUE(PassWhileHeld());
    LoopPass();
    const SeenView atStart = ViewNow();

    WalkAndLook(40, 12, -3);
    for (int tick = 0; tick < 100; ++tick)
        LoopPass(); // standing still until the view's bob has died down
    RunCommands("save_quicksave");
    ASSERT_TRUE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE));
    const SeenView saved = ViewNow();
    ASSERT_NE(saved.yaw, atStart.yaw) << "the player did not turn";

    WalkAndLook(60, -20, 5);
    ASSERT_NE(ViewNow().yaw, saved.yaw);
    RunCommands("save_quickload");
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    LoopPass();
    ExpectSameView(ViewNow(), saved, "after the quickload");

    // The view goes on following the player.
    WalkAndLook(30, 15, 0);
    RenderView view;
    RENDERER_GetHooks().getView(view);
    for (int axis : {0, 2})
        EXPECT_LE(std::abs(int64_t(view.cameraPosition[axis]) - view.playerPosition[axis]), int64_t(view.playerRadius))
            << "after the quickload the view stays behind as the player walks (axis " << axis << ")";
    RunCommands("map_reload");
    ASSERT_TRUE(PassUntil(MAPSTATE_RUNNING));
    ASSERT_TRUE(PassWhileHeld());
    LoopPass();
    ExpectSameView(ViewNow(), atStart, "after map_reload");
    MAIN_Destruct();
}
