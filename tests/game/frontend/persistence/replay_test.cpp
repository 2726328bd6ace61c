// Replays: the stream's growth, recording and playing back a map through
// the commands, replays that must not start or that end early, and a
// weapon script's random numbers played again tick by tick.
#include "tests/game/frontend/persistence/play_world.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "core/game.h"
#include "game/play/player.h"
#include "game/play/render_view.h"
#include "core/renderer.h"
#include "core/player_input.h"
#include "core/random.h"
#include "game/play/item_objects.h"
#include "game/play/weapon_object.h"
#include "game/script/script_value.h"
#include "game/play/map_object.h"
#include "game/world/object_type.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/persistence/replay.h"
#include "services/remote_storage.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A stream written by hand: the header, then the bytes given.
std::string Stream(const std::string& map, int32_t version = 1, uint8_t mode = 0, uint8_t skill = 1,
                   const std::string& body = "")
{
    std::string bytes;
    uint8_t word[4];
    BYTEORDER_WriteU32(word, uint32_t(version));
    bytes.append(reinterpret_cast<char*>(word), 4);
    bytes += char(map.size());
    bytes += map;
    BYTEORDER_WriteU32(word, 7);
    bytes.append(reinterpret_cast<char*>(word), 4);
    bytes += char(mode);
    bytes += char(skill);
    return bytes + body;
}

std::string InputRecord(uint32_t buttons, const std::string& text)
{
    std::string bytes(1, char(REPLAYOP_INPUT));
    for (uint32_t word : {buttons, 2u, 3u, 4u, 5u}) {
        uint8_t b[4];
        BYTEORDER_WriteU32(b, word);
        bytes.append(reinterpret_cast<char*>(b), 4);
    }
    bytes += char(text.size());
    return bytes + text;
}

// Starts the bytes as a replay from memory.
void Play(const std::string& bytes)
{
    ASSERT_TRUE(REPLAY_AllocateBuffer(uint32_t(bytes.size())));
    memcpy(REPLAY_GetBuffer(), bytes.data(), bytes.size());
    REPLAY_PlayReplayInMemory();
}

class Replays : public testing::Test {
protected:
    PlayWorld world{{{"room.map", PlayWorld::RoomMap()}}};
};

} // namespace

TEST_F(Replays, TheBufferDoublesBeforeARecordWouldFillItAndStaysZeroAfterTheEnd)
{
    const std::string name(255, 'm');
    ASSERT_TRUE(REPLAY_StartRecording(name.c_str()));
    EXPECT_EQ(REPLAY_GetBuffer()[4], 255) << "the length byte";
    EXPECT_EQ(REPLAY_GetRecordedSize(), 4u + 1 + 255 + 4 + 1 + 1);
    PlayerInput input{};
    uint32_t capacity = REPLAY_GetBufferSize();
    EXPECT_EQ(capacity, 512u);
    std::vector<uint32_t> capacities{capacity};
    for (int tick = 0; tick < 200; ++tick) {
        REPLAY_RecordInput(input);
        REPLAY_RecordEndOfTick();
        if (REPLAY_GetBufferSize() != capacity)
            capacities.push_back(capacity = REPLAY_GetBufferSize());
        ASSERT_LT(REPLAY_GetRecordedSize(), capacity) << "a byte is always left";
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{512, 1024, 2048, 4096, 8192}));
    EXPECT_EQ(REPLAY_GetRecordedSize(), 266u + 23 * 200) << "23 bytes a tick without a weapon name";
    REPLAY_StopRecording();
    EXPECT_EQ(REPLAY_GetRecordingState(), uint32_t(REPLAYRECORDING_STOPPED));
    const uint8_t* bytes = REPLAY_GetBuffer();
    EXPECT_EQ(bytes[REPLAY_GetRecordedSize() - 1], REPLAYOP_END);
    for (uint32_t i = REPLAY_GetRecordedSize(); i < REPLAY_GetBufferSize(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    REPLAY_DiscardRecording();

    // One more character does not fit the length byte.
    const std::string longer(256, 'm');
    EXPECT_FALSE(REPLAY_StartRecording(longer.c_str()));
    EXPECT_EQ(REPLAY_GetRecordingState(), 0u);
    EXPECT_EQ(TEST_ConsoleLine().rfind("REPLAY_StartRecording: The map name \"mmm", 0), 0u) << TEST_ConsoleLine();
}

TEST_F(Replays, ARecordingWrittenToItsFilePlaysTheSameTicksBack)
{
    // "record" plays in normal mode and writes that mode into the header.
    GAME_SetGameMode(GAMEMODE_TIMEATTACK_COMMAND);
    PlayWorld::Run("record room");
    ASSERT_EQ(REPLAY_GetRecordingState(), uint32_t(REPLAYRECORDING_RECORDING));
    EXPECT_EQ(GAME_GetGameMode(), uint32_t(GAMEMODE_NORMAL));
    EXPECT_EQ(REPLAY_GetBuffer()[4 + 1 + 4 + 4], GAMEMODE_NORMAL);
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    const uint32_t recordStart = MAP_GetMapTime();
    // The random draws of play follow the seed.
    const int32_t draw = RANDOM_Rand();

    // The player's update records each tick's input; the test gives it the
    // input of the tick.
    std::vector<PlayerInput> recorded;
    for (int tick = 0; tick < 300; ++tick) {
        PlayerInput input{};
        input.buttons = uint32_t(tick % 7 == 0 ? PLAYERBUTTON_FIRE : PLAYERBUTTON_FORWARD);
        input.yawDelta = tick * 1000;
        input.forward = 65536 - tick;
        if (tick == 100)
            strcpy(input.weaponName, "pistol");
        *PLAYER_GetInputRecord() = input;
        if (tick == 150)
            REPLAY_RecordReload();
        recorded.push_back(input);
        PlayWorld::Step();
    }
    const uint32_t mapTime = MAP_GetMapTime() - recordStart;
    // What leaving the intermission does in normal play.
    REPLAY_StopRecording();
    GameHooks hooks;
    hooks.writeReplay = REPLAY_WriteRecordingToFile;
    GAME_SetHooks(hooks);
    ASSERT_TRUE(GAME_SaveReplay());
    GAME_SetHooks(GameHooks{});
    EXPECT_EQ(TEST_ConsoleLine(), "Replay replay0000.qrp saved.");
    EXPECT_TRUE(fs::exists(world.UserFolder() / "replays/replay0000.qrp"));
    EXPECT_EQ(REPLAY_GetRecordingState(), 0u);

    PlayWorld::Run("replay replay0000");
    ASSERT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));
    EXPECT_EQ(RANDOM_Rand(), draw);
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    std::vector<PlayerInput> played;
    const uint32_t start = MAP_GetMapTime();
    uint32_t playedTime = 0;
    for (int tick = 0; tick < 400 && REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING; ++tick) {
        PlayWorld::Step();
        if (REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING) {
            played.push_back(*PLAYER_GetInputRecord());
            playedTime = MAP_GetMapTime() - start;
        }
    }
    EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_FINISHED));
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(memcmp(&played[i], &recorded[i], sizeof(PlayerInput)), 0) << "tick " << i;
    EXPECT_EQ(playedTime, mapTime);
    EXPECT_EQ(REPLAY_GetSkill(), 1);
    REPLAY_StopPlayback();
    EXPECT_EQ(REPLAY_GetSkill(), -1);
    EXPECT_EQ(REPLAY_GetBuffer(), nullptr);
}

TEST_F(Replays, ReplaysThatMustNotStartLeaveNoBuffer)
{
    struct Case {
        std::string bytes;
        std::string line;
    } cases[] = {
        {Stream("room", 2), "REPLAY_PlayReplayInMemory: Replay file is out-of-date!"},
        {"\1\0", "REPLAY_PlayReplayInMemory: Replay file is out-of-date!"},
        {Stream("room").substr(0, 12), "REPLAY_PlayReplayInMemory: Replay file is damaged!"},
        {Stream("room", 1, 5), "REPLAY_PlayReplayInMemory: Replay file has an unknown game mode, 5!"},
        {Stream("room", 1, 0, 5), "REPLAY_PlayReplayInMemory: Replay file has an unknown skill, 5!"},
        {Stream("nowhere"), "Couldn't find map: \"nowhere\"!\n"},
    };
    for (const Case& c : cases) {
        Play(c.bytes);
        EXPECT_EQ(TEST_ConsoleLine(), c.line) << TEST_Quoted(c.bytes);
        EXPECT_EQ(REPLAY_GetPlaybackState(), 0u) << TEST_Quoted(c.bytes);
        EXPECT_EQ(REPLAY_GetBuffer(), nullptr) << TEST_Quoted(c.bytes);
        EXPECT_EQ(REPLAY_GetSkill(), -1) << TEST_Quoted(c.bytes);
    }
}

TEST_F(Replays, TicksReadTheirRecordsAndStopAtTheEndOfTheData)
{
    // A text of 255 bytes keeps 31 of them; an input record without its
    // end of tick is the last thing in the data.
    const std::string text = std::string(31, 'w') + std::string(224, 'x');
    Play(Stream("room", 1, 2, 3,
                InputRecord(9, text) + char(REPLAYOP_ENDOFTICK) + char(REPLAYOP_RELOAD) + char(REPLAYOP_ENDOFTICK) +
                    InputRecord(1, "")));
    ASSERT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));
    EXPECT_EQ(GAME_GetGameMode(), 2u);
    EXPECT_EQ(REPLAY_GetSkill(), 3);
    REPLAY_Tick();
    const PlayerInput* input = PLAYER_GetInputRecord();
    EXPECT_EQ(input->buttons, 9u);
    EXPECT_EQ(input->forward, 5);
    EXPECT_EQ(std::string(input->weaponName), std::string(31, 'w'));
    REPLAY_Tick();
    EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));
    REPLAY_Tick();
    EXPECT_EQ(input->buttons, 1u);
    EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_FINISHED));
    REPLAY_Tick();
    EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_FINISHED));

    // A record cut in its words ends it as well.
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    Play(Stream("room", 1, 0, 1, InputRecord(4, "").substr(0, 7)));
    REPLAY_Tick();
    EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_FINISHED));
}

// The quit question asked while a replay plays says the first farewell,
// and draws no random number that the replay's game would miss; once the
// replay is over, the line is chosen again.
TEST_F(Replays, TheQuitQuestionSaysTheFirstFarewellWhileAReplayPlays)
{
    const std::string first = "Come back soon and go for that next tyderium medal.";
    const auto farewell = [] {
        CQuitMenu question;
        question.Open();
        char left[128] = "", right[128] = "", centre[128] = "";
        float half = 0;
        question.GetInfoText(left, right, centre, sizeof(centre), &half);
        return std::string(centre);
    };
    std::string ticks;
    for (int tick = 0; tick < 100; ++tick)
        ticks += InputRecord(0, "") + char(REPLAYOP_ENDOFTICK);
    Play(Stream("room", 1, 0, 1, ticks));
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    ASSERT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        RANDOM_Seed(seed);
        const int32_t next = RANDOM_Rand();
        RANDOM_Seed(seed);
        EXPECT_EQ(farewell(), first) << "seed " << seed;
        EXPECT_EQ(RANDOM_Rand(), next) << "seed " << seed << ": a number was drawn";
    }
    REPLAY_StopPlayback();
    std::set<std::string> after;
    for (int ask = 0; ask < 40; ++ask)
        after.insert(farewell());
    EXPECT_GT(after.size(), 4u) << "the line is chosen again once the replay is over";
}

TEST_F(Replays, AnUnknownRecordEndsTheReplayWithARecoverableError)
{
    Play(Stream("room", 1, 0, 1, std::string(1, char(REPLAYOP_ENDOFTICK)) + char(9)));
    REPLAY_Tick();
    try {
        REPLAY_Tick();
        ADD_FAILURE() << "no error";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "REPLAY_Tick: Replay parsing error: 9!");
    }
    EXPECT_EQ(REPLAY_GetPlaybackState(), 0u);
    EXPECT_EQ(REPLAY_GetBuffer(), nullptr);
}

TEST_F(Replays, TheReplayCommandLooksInTheUserFolderAndSaysWhatItTried)
{
    PlayWorld::Run("replay");
    EXPECT_EQ(TEST_ConsoleLine(), "Usage: replay <replay file name>");
    PlayWorld::Run("replay missing");
    EXPECT_EQ(TEST_ConsoleLine(),
              "Couldn't open replay \"" + (world.UserFolder() / "replays/missing.qrp").string() + "\"!");
    world.Root().Write("appdata/Quarn/replays/mine.qrp", Stream("room"));
    // From another working folder: the user folder's path is whole.
    const fs::path working = fs::current_path();
    fs::current_path(world.Root().Path());
    PlayWorld::Run("replay mine");
    fs::current_path(working);
    EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));
}

TEST_F(Replays, LeaderboardReplaysComeFromRemoteStorageUnlessTooLarge)
{
    EXPECT_FALSE(REPLAY_LeaderboardReplayExists("room.map", 1));
    const std::string bytes = Stream("room");
    ASSERT_TRUE(REMOTESTORAGE_FileWrite("timeattack\\room.qrp", bytes.data(), int32_t(bytes.size())));
    EXPECT_TRUE(REPLAY_LeaderboardReplayExists("room.map", 1));
    EXPECT_TRUE(REPLAY_LeaderboardReplayExists("room.map", 3)) << "any mode but 2 is the time attack";
    EXPECT_FALSE(REPLAY_LeaderboardReplayExists("room.map", 2));
    REPLAY_PlayLeaderboardReplay("room.map", 1);
    EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));
    // The replay's map loads on the loading thread, whose progress lines
    // would otherwise come between the console lines read below.
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    REPLAY_StopPlayback();

    ASSERT_TRUE(REMOTESTORAGE_FileWrite("scoreattack\\room.qrp", "", 0));
    fs::resize_file(world.UserFolder() / "remote/scoreattack/room.qrp", uintmax_t(REPLAY_MAX_SIZE) + 1);
    REPLAY_PlayLeaderboardReplay("room.map", 2);
    EXPECT_EQ(TEST_ConsoleLine(), "REPLAY_PlayLeaderboardReplay: Replay \"scoreattack\\room.qrp\" is too large!");
    EXPECT_EQ(REPLAY_GetBuffer(), nullptr);
    EXPECT_FALSE(REPLAY_AllocateBuffer(REPLAY_MAX_SIZE + 1));
}

TEST_F(Replays, AFailedReplayWriteIsSaidAndNotCalledSaved)
{
    ASSERT_TRUE(REPLAY_StartRecording("room"));
    REPLAY_StopRecording();
    fs::create_directories(world.UserFolder() / "replays/replay0000.qrp/inside");
    // Taken: the next free number is used; now make that one a folder too.
    GameHooks hooks;
    hooks.writeReplay = [](const char* path) {
        fs::create_directories(path);
        return REPLAY_WriteRecordingToFile(path);
    };
    GAME_SetHooks(hooks);
    EXPECT_FALSE(GAME_SaveReplay());
    GAME_SetHooks(GameHooks{});
    EXPECT_EQ(TEST_ConsoleLine().rfind("REPLAY_WriteRecordingToFile: Couldn't write replay file \"", 0), 0u)
        << TEST_ConsoleLine();
}

namespace {

// A player who starts with the sprayer, a weapon whose script waits a
// random number of ticks between its shots ("rand"), and bolts that fly
// from where the player looked when each left.
const char kSprayerTypes[] = R"(
Rounds : AmmoObject { maxamount = 500 + noclip }
Bolt : MapObject { radius = 2 height = 4 speed = { 3, 3, 3 } + ismissile + nogravity }
Sprayer : WeaponObject { script = "sprayer.txt" ammouse = Rounds }
Hero : Player replaces Player
{
    health = 100
    radius = 16
    height = 56
    viewheight = 40
    giveitem = Sprayer, 1
    giveitem = Rounds, 500
}
)";

const char kSprayerScript[] = R"(
int shots;
int waited;

state start
{
    mainloop
    {
        if (isplayerfiring() && checkammo(1) == 0)
        {
            depleteammo(1);
            shots += 1;
            setspawnposition(0, false, "Bolt");
            projectileattack("Bolt", 0, 0, 0);
            waited = rand(1, 12);
            delay(waited);
        }
        else
        {
            delay(1);
        }
    }
}
)";

// What one tick left of the play: the player, the weapon in hand with its
// script's place, wait and variables, the ammunition, and every bolt.
std::string TickState()
{
    std::ostringstream out;
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return "no player";
    out << "player " << player->position.x << ',' << player->position.y << ',' << player->position.z << " yaw "
        << player->angles[0];
    if (const CWeaponObject* weapon = WEAPONOBJECT_Get(player->currentWeapon)) {
        out << " weapon " << weapon->type->name << " state " << weapon->scriptState.currentState << " pc "
            << weapon->scriptState.programCounter << " delay " << weapon->scriptState.delay << " variables";
        for (uint32_t i = 0; i < weapon->scriptState.variables.Size(); ++i)
            out << ' ' << SCRIPTVALUE_GetWord(weapon->scriptState.variables[i]);
    }
    for (const CObject* item : player->inventory)
        if (const CAmmoObject* ammo = dynamic_cast<const CAmmoObject*>(item))
            out << " ammo " << ammo->amount;
    CObjectIterator bolts("Bolt");
    while (const CMapObject* bolt = MAPOBJECT_GetMapObject(bolts.Next()))
        out << " bolt " << bolt->position.x << ',' << bolt->position.y << ',' << bolt->position.z;
    return out.str();
}

} // namespace

// Ends the recording, writes it as the game saves a replay, and plays it:
// each tick of the playback must show what the recording's tick showed.
static void ReplayShowsEachTick(const std::vector<std::string>& recorded, std::string (*shown)())
{
    REPLAY_StopRecording();
    GameHooks hooks;
    hooks.writeReplay = REPLAY_WriteRecordingToFile;
    GAME_SetHooks(hooks);
    ASSERT_TRUE(GAME_SaveReplay());
    GAME_SetHooks(GameHooks{});

    // Whatever drew random numbers meanwhile, the replay draws the same.
    for (int i = 0; i < 17; ++i)
        RANDOM_Rand();
    PlayWorld::Run("replay replay0000");
    ASSERT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_PLAYING));
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    for (size_t tick = 0; tick < recorded.size(); ++tick) {
        PlayWorld::Step();
        ASSERT_EQ(shown(), recorded[tick]) << "tick " << tick;
    }
    REPLAY_StopPlayback();
}

TEST(ReplayedWeapons, AWeaponScriptsRandomNumbersPlayTheSameInItsReplay)
{
    PlayWorld world({{"room.map", PlayWorld::RoomMap()}},
                    {{"objectdef/sprayer.txt", kSprayerTypes}, {"weaponscripts/sprayer.txt", kSprayerScript}});
    PlayWorld::Run("record room");
    ASSERT_EQ(REPLAY_GetRecordingState(), uint32_t(REPLAYRECORDING_RECORDING));
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    // The player holds fire and turns a little each tick: each bolt flies
    // the way the player looked on the tick the script's wait let it go.
    std::vector<std::string> recorded;
    std::set<int32_t> waits;
    for (int tick = 0; tick < 240; ++tick) {
        PlayerInput input{};
        input.buttons = uint32_t(PLAYERBUTTON_FIRE);
        input.yawDelta = 3000000;
        *PLAYER_GetInputRecord() = input;
        PlayWorld::Step();
        recorded.push_back(TickState());
        const CWeaponObject* weapon = WEAPONOBJECT_Get(PLAYER_GetPlayer()->currentWeapon);
        ASSERT_NE(weapon, nullptr) << "the sprayer is in hand";
        waits.insert(SCRIPTVALUE_GetWord(weapon->scriptState.variables[1]));
    }
    // The recording fired, waited by its random numbers, and its bolts flew.
    EXPECT_GE(waits.size(), 6u) << "the script's waits vary";
    EXPECT_NE(recorded.back().find(" bolt "), std::string::npos) << recorded.back();
    ReplayShowsEachTick(recorded, TickState);
}

namespace {

// What the frame is handed as its camera: where it stands and which way it
// looks.
std::string ViewSeen()
{
    RenderView view;
    RENDERVIEW_Fill(view);
    if (!view.hasCamera)
        return "no camera";
    std::ostringstream out;
    out << "at " << view.cameraPosition[0] << ',' << view.cameraPosition[1] << ',' << view.cameraPosition[2]
        << " looking " << view.cameraAngles[0] << ',' << view.cameraAngles[1] << ',' << view.cameraAngles[2];
    return out.str();
}

} // namespace

// A replay (a title demo is one) shows what the recorded player saw: the
// player walks, turns, looks up and down, crouches and stands, and each
// tick of the replay hands the frame the camera that tick had.
TEST(ReplayedView, AReplayShowsTheViewTheRecordedPlayerSaw)
{
    PlayWorld world({{"room.map", PlayWorld::RoomMap()}}, {{"objectdef/walker.txt", PlayWorld::WALKER_TYPES}});
    PlayWorld::Run("record room");
    ASSERT_EQ(REPLAY_GetRecordingState(), uint32_t(REPLAYRECORDING_RECORDING));
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    std::vector<std::string> seen;
    for (int tick = 0; tick < 180; ++tick) {
        PlayerInput input{};
        input.buttons = uint32_t(PLAYERBUTTON_FORWARD);
        if (tick >= 60 && tick < 90)
            input.buttons |= uint32_t(PLAYERBUTTON_CROUCH);
        input.yawDelta = tick < 120 ? 2000000 : -3000000;
        input.pitchDelta = tick < 50 ? 1500000 : -1000000;
        *PLAYER_GetInputRecord() = input;
        PlayWorld::Step();
        seen.push_back(ViewSeen());
    }
    std::set<std::string> views(seen.begin(), seen.end());
    ASSERT_GT(views.size(), 150u) << "the view hardly changed while recording";
    ReplayShowsEachTick(seen, ViewSeen);
}
