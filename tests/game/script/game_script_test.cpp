// The game script runtime and its commands: the sample main.txt through a
// game's events, events sent while it waits, the freeze-action word with
// cutscenes, the quicksave block, restarting the map, and events arriving
// from two threads at once.
#include "core/byte_order.h"
#include "core/file.h"
#include "core/memory_file.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/story/cutscene.h"
#include "game/play/player_start.h"
#include "compiler/game_script_commands.h"
#include "compiler/script_sets.h"
#include "game/script/face_action_object.h"
#include "game/play/game_commands.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_dispatch.h"
#include "tests/game/play/map_fixture.h"
#include "game/play/player.h"
#include "tests/game/script/runtime_world.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace {

int32_t Variable(uint32_t index)
{
    return SCRIPTVALUE_GetWord(GAMESCRIPT_GetScriptState().variables[index]);
}

uint32_t StateIndex(const char* name)
{
    return uint32_t(SCRIPTSTATE_FindState(*GAMESCRIPT_GetCurrentScript(), name));
}

} // namespace

class SampleGameScript : public RuntimeWorld {
protected:
    void SetUp() override
    {
        RuntimeWorld::SetUp();
        BuildScriptSets();
    }
};

TEST_F(SampleGameScript, LeadsAGameThroughItsEvents)
{
    // Bound in "main" at start-up.
    const ScriptState& state = GAMESCRIPT_GetScriptState();
    EXPECT_EQ(state.currentState, StateIndex("main"));
    CPlayer* hero = PLAYER_Get(Spawn("Player"));
    hero->lives = 1;
    GAMESCRIPT_SetFreezeAction(5);

    // "new level" runs at once: everything runs, the new map's cutscene
    // starts, and main is entered again.
    CUTSCENE_SetNewMapCutscene("Scene");
    GAMESCRIPT_SendEvent("new level");
    EXPECT_EQ(CUTSCENE_GetState(), 1u);
    EXPECT_STREQ(CUTSCENE_GetNewMapCutscene(), "");
    RunCutscene(false);
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 0u);
    GAMESCRIPT_Tick();
    EXPECT_EQ(state.currentState, StateIndex("main"));

    // A death waits for the next tick and then for the player: only the
    // player's asking (the activate key) fades and revives. Killed while
    // everything stood still (the weapon's raise), the player runs again, or
    // could never ask.
    GAMESCRIPT_SetFreezeAction(63);
    GAMESCRIPT_SendEvent("player died");
    EXPECT_EQ(Variable(0), 0); // deaths
    GAMESCRIPT_Tick();
    EXPECT_EQ(Variable(0), 1);
    EXPECT_EQ(state.currentState, StateIndex("dying"));
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 0u);
    for (int tick = 0; tick < 600; ++tick)
        GAMESCRIPT_Tick();
    EXPECT_EQ(hero->lives, 1) << "revived without being asked";
    EXPECT_EQ(state.currentState, StateIndex("dying"));
    GAMESCRIPT_SendEvent("player wants revive");
    for (int tick = 0; tick < 200 && hero->lives == 1; ++tick)
        GAMESCRIPT_Tick();
    const std::vector<std::string> flashes = ScreenFlashes();
    EXPECT_NE(std::find(flashes.begin(), flashes.end(), "0 000000 30"), flashes.end());
    EXPECT_EQ(hero->lives, 0); // revived, for a life
    GAMESCRIPT_Tick();
    EXPECT_EQ(state.currentState, StateIndex("main"));

    // Without lives, asked all the same (a recorded run asks), the game is
    // over.
    hero->lives = 0;
    GAMESCRIPT_SendEvent("player died");
    GAMESCRIPT_Tick();
    GAMESCRIPT_SendEvent("player wants revive");
    for (int tick = 0; tick < 200 && GAMEOVER_GetState() == GAMEOVER_OFF; ++tick)
        GAMESCRIPT_Tick();
    EXPECT_NE(GAMEOVER_GetState(), 0u);

    // Out of lives the player's own key starts the game-over screen and the
    // script is not asked; the continue from it plays on.
    GAMEOVER_Stop();
    GAMESCRIPT_Tick();
    GAMESCRIPT_SendEvent("player died");
    GAMESCRIPT_Tick();
    EXPECT_EQ(state.currentState, StateIndex("dying"));
    GAMESCRIPT_SendEvent("player continued");
    GAMESCRIPT_Tick();
    EXPECT_EQ(state.currentState, StateIndex("main"));

    // "music finished" runs in the state it interrupts and returns to it.
    GAMESCRIPT_Tick();
    const uint32_t before = state.currentState;
    GAMESCRIPT_SendEvent("music finished");
    EXPECT_EQ(state.frames.size(), 1u);
    GAMESCRIPT_Tick();
    EXPECT_TRUE(state.frames.empty());
    EXPECT_EQ(state.currentState, before);
    EXPECT_TRUE(state.stack.Empty());
}

TEST_F(SampleGameScript, TheWordReportsTheCutsceneAndTheCommandsComplementTheirArgument)
{
    GAMESCRIPT_SetFreezeAction(16);
    RunCutscene(true);
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 31u);
    RunCutscene(false);
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 16u);

    ScriptState state;
    SCRIPTSTATE_Reset(state);
    const int32_t freeze = GAMESCRIPTCOMMAND_GetCommandIndex("freezeaction");
    const struct {
        int32_t argument;
        uint32_t word;
    } cases[] = {{0, 63}, {63, 0}, {64, 63}, {0x21, 0x1E}};
    for (const auto& c : cases) {
        state.stack.PushInt(c.argument);
        GAMESCRIPTCOMMAND_RunCommand(freeze, *GAMESCRIPT_GetCurrentScript(), state);
        EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), c.word) << c.argument;
    }
    state.stack.PushInt(63);
    GAMESCRIPTCOMMAND_RunCommand(freeze, *GAMESCRIPT_GetCurrentScript(), state);
    RunCutscene(true);
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 15u);
}

TEST_F(SampleGameScript, PlayerFlagsOutsideTheTableChangeNothing)
{
    CMapObject* hero = Spawn("Player");
    ScriptState state;
    SCRIPTSTATE_Reset(state);
    const int32_t add = GAMESCRIPTCOMMAND_GetCommandIndex("addplayerflag");
    const struct {
        int32_t number;
        uint32_t flags, flags2;
    } cases[] = {{12, 0x2000, 0}, {7, 0, 1}, {13, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        hero->mapFlags = hero->flags2 = 0;
        state.stack.PushInt(c.number);
        GAMESCRIPTCOMMAND_RunCommand(add, *GAMESCRIPT_GetCurrentScript(), state);
        EXPECT_EQ(hero->mapFlags, c.flags) << c.number;
        EXPECT_EQ(hero->flags2, c.flags2) << c.number;
    }
    // Without a weapon no start animation plays.
    state.stack.Clear();
    GAMESCRIPTCOMMAND_RunCommand(GAMESCRIPTCOMMAND_GetCommandIndex("playweaponstartanimation"),
                                 *GAMESCRIPT_GetCurrentScript(), state);
    ASSERT_EQ(state.stack.Size(), 1u);
    EXPECT_EQ(state.stack[0].type, SCRIPT_TYPE_BOOL);
    EXPECT_EQ(SCRIPTVALUE_GetWord(state.stack[0]), 0);
}

// The game's player start class, so that the reloaded map's start places
// the player.
class SampleGameScriptRestart : public SampleGameScript {
protected:
    void SetUp() override
    {
        PLAYERSTART_LendClass();
        SampleGameScript::SetUp();
    }
    void TearDown() override
    {
        SampleGameScript::TearDown();
        OBJECTTYPE_SetBuiltinClass("PlayerStart", nullptr);
    }
};

TEST_F(SampleGameScriptRestart, RestartingTheMapGoesThroughItsStepsInOrder)
{
    // The map file the things are placed from again: a map without faces,
    // as the test has loaded none, with a player start.
    FixtureMap map;
    map.things = {{"PlayerStart", FIXTURE_ThingRecord(0, 0, 0)}};
    std::ofstream(std::string(FILE_GetUserDirectory()) + "featured map.map", std::ios::binary) << FIXTURE_Encode(map);
    CFaceActionObject* action = FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("FaceActionObject")));
    ASSERT_NE(action, nullptr);
    OBJECT_CreateObject(OBJECTTYPE_FindType("Scorch"));
    HUD_ShowMessage("shown", nullptr, 2, 0);
    INTERMISSION_AddKill();
    INTERMISSION_AddTreasure();
    CUTSCENE_SetNewMapCutscene("Scene");
    GAMECOMMAND_RestartMap();
    // Every object went with the reload (what is left is the map's start,
    // the player placed at it and the camera that follows the player); the HUD and the tallies are reset, and the
    // game script starts the new map's cutscene.
    EXPECT_EQ(CObjectIterator("FaceActionObject").Next(), nullptr);
    EXPECT_EQ(CObjectIterator("Scorch").Next(), nullptr);
    EXPECT_NE(CObjectIterator("PlayerStart").Next(), nullptr);
    EXPECT_NE(CObjectIterator("Player").Next(), nullptr);
    EXPECT_NE(CObjectIterator("Camera").Next(), nullptr);
    EXPECT_EQ(OBJECT_GetNumObjects(), 3);
    EXPECT_EQ(HudText(2), "");
    EXPECT_EQ(INTERMISSION_GetKills(), 0);
    EXPECT_EQ(INTERMISSION_GetTreasure(), 0);
    EXPECT_EQ(CUTSCENE_GetState(), 1u);
}

// A recorded run without lives, revived on the player's asking: the run
// and its map end, and the main menu takes their place.
TEST_F(SampleGameScript, ARecordedRunOutOfLivesEndsWithItsMap)
{
    CPlayer* hero = PLAYER_Get(Spawn("Player"));
    ASSERT_NE(hero, nullptr);
    hero->lives = 0;
    ASSERT_TRUE(REPLAY_StartRecording("E1L1"));
    MAP_SetMapState(MAPSTATE_RUNNING);
    GAMESCRIPT_SendEvent("player died");
    GAMESCRIPT_Tick();
    GAMESCRIPT_SendEvent("player wants revive");
    for (int tick = 0; tick < 200 && MAP_GetMapState() != MAPSTATE_NONE; ++tick)
        GAMESCRIPT_Tick();
    EXPECT_EQ(GAMEOVER_GetState(), 0u);
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    EXPECT_EQ(OBJECT_GetNumObjects(), 0) << "the run's objects were left behind the menu";
    EXPECT_EQ(REPLAY_GetRecordingState(), 0u) << "the recording went on";
    if (REPLAY_GetRecordingState() != 0)
        REPLAY_DiscardRecording();
}

class GameScriptEvents : public RuntimeWorld {
protected:
    std::vector<DefFile> ExtraScripts() override
    {
        return {{"gamescripts/main.txt",
                 "int count;\nint waited;\n"
                 "event(\"bump\") { count += 1; }\n"
                 "event_instant(\"now\") { count += 100; }\n"
                 "state main { mainloop { delay(10); waited += 1; } }\n"}};
    }
    void SetUp() override
    {
        RuntimeWorld::SetUp();
        BuildScriptSets();
    }
};

TEST_F(GameScriptEvents, AQueuedEventSentTwiceRunsTwiceAndTheWaitGoesOn)
{
    // Variables start at -1.
    GAMESCRIPT_Tick(); // into the wait of 10 ticks
    GAMESCRIPT_SendEvent("bump");
    GAMESCRIPT_SendEvent("bump");
    EXPECT_EQ(Variable(0), -1);
    GAMESCRIPT_Tick();
    EXPECT_EQ(Variable(0), 1);
    // An instant event runs at once and leaves the wait as it was: the
    // tenth tick after the wait began goes on.
    GAMESCRIPT_SendEvent("now");
    EXPECT_EQ(Variable(0), 101);
    for (int tick = 0; tick < 8; ++tick)
        GAMESCRIPT_Tick();
    EXPECT_EQ(Variable(1), -1);
    GAMESCRIPT_Tick();
    EXPECT_EQ(Variable(1), 0);
    GAMESCRIPT_SendEvent("unheard of"); // ignored
    EXPECT_TRUE(GAMESCRIPT_GetScriptState().frames.empty());
}

TEST_F(GameScriptEvents, TheQuicksaveBlockIsTheWordThenTheState)
{
    GAMESCRIPT_SetFreezeAction(0x12);
    GAMESCRIPT_Tick();
    CMemoryFile saved;
    GAMESCRIPT_SaveState(saved);
    CMemoryFile state;
    SCRIPTSTATE_Save(GAMESCRIPT_GetScriptState(), state);
    ASSERT_EQ(saved.GetSize(), 4 + state.GetSize());
    EXPECT_EQ(BYTEORDER_ReadU32(saved.GetData()), 0x12u);
    EXPECT_EQ(memcmp(saved.GetData() + 4, state.GetData(), size_t(state.GetSize())), 0);
    state.Close();

    // The map load clears the word; the restore brings back the saved one.
    GAMESCRIPT_SetFreezeAction(0);
    GAMESCRIPT_SendEvent("bump");
    saved.Seek(0, 0);
    GAMESCRIPT_LoadState(saved);
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 0x12u);
    EXPECT_TRUE(GAMESCRIPT_GetScriptState().frames.empty());

    // A damaged block changes nothing.
    std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + saved.GetSize());
    saved.Close();
    bytes.resize(bytes.size() - 3);
    BYTEORDER_WriteU32(bytes.data(), 0x3F);
    CMemoryFile broken;
    broken.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(Error([&] { GAMESCRIPT_LoadState(broken); }), "GAMESCRIPT_LoadState: Corrupt script state!");
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 0x12u);
}

TEST_F(GameScriptEvents, AValueLeftOnTheStackEndsTheProgram)
{
    GAMESCRIPT_GetScriptState().stack.PushInt(1);
    EXPECT_EQ(Fatal([] { GAMESCRIPT_Tick(); }), "GAMESCRIPT_Tick: Stack not properly freed!");
    GAMESCRIPT_GetScriptState().stack.Clear();
}

// The map loading thread sends its events while the main thread delivers
// others: the game script is run by one thread at a time.
TEST_F(GameScriptEvents, ConcurrentEventsFromTheLoadingThreadAndTheMainThread)
{
    std::atomic<bool> go{false};
    auto sender = [&](const char* event) {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 500; ++i) {
            GAMESCRIPT_SendEvent(event);
            if (i % 50 == 0)
                GAMESCRIPT_Tick();
        }
    };
    std::thread loading(sender, "now");
    std::thread main(sender, "bump");
    go = true;
    loading.join();
    main.join();
    while (!GAMESCRIPT_GetScriptState().frames.empty())
        GAMESCRIPT_Tick();
    EXPECT_EQ(Variable(0), -1 + 500 * 100 + 500);
}
