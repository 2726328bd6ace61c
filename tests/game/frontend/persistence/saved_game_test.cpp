// Saved games on a running map: the quicksave's bytes and its restore, the
// autosave rotation and checkpoint, the header queries, the mods check,
// damaged saves and failed writes.
#include "tests/game/frontend/persistence/play_world.h"

#include "core/byte_order.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/player_input.h"
#include "core/renderer.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/play/render_view.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/saved_game.h"
#include "services/remote_storage.h"
#include "game/world/map.h"

#include "tests/support/script_runtimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

class SavedGames : public testing::Test {
protected:
    void SetUp() override
    {
        save_autosavenum.SetValue(0);
        gm_skill.SetValue(1);
    }
    void TearDown() override
    {
        save_autosavenum.SetValue(0);
        gm_skill.SetValue(1);
        PLAYER_ClearCarriedState();
    }
    static void StartRoom()
    {
        ASSERT_TRUE(MAP_ChangeMap("room"));
        ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    }
    static std::string File(const char* name)
    {
        const int32_t size = REMOTESTORAGE_GetFileSize(name);
        std::string bytes(size_t(std::max(size, 0)), '\0');
        if (size > 0)
            REMOTESTORAGE_FileRead(name, bytes.data(), size);
        return bytes;
    }
    static void Store(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(REMOTESTORAGE_FileWrite(name, bytes.data(), int32_t(bytes.size())));
    }
    PlayWorld world{{{"room.map", PlayWorld::RoomMap()}}};
};

void PutString(std::string& bytes, const std::string& text)
{
    TEST_PutU32(bytes, int32_t(text.size()));
    bytes += text;
}

// A header of the kind, with the mods given.
std::string Header(const char* magic, const std::vector<std::string>& mods = {}, const std::string& map = "room.map",
                   int32_t skill = 1)
{
    std::string bytes(magic, 4);
    TEST_PutU32(bytes, 1);
    TEST_PutU32(bytes, int32_t(mods.size()));
    for (const std::string& mod : mods)
        PutString(bytes, mod);
    PutString(bytes, "Thu Jan  1 00:00:00 1970\n");
    PutString(bytes, map);
    TEST_PutU32(bytes, skill);
    return bytes;
}

// An autosave checkpoint: weapon, the seven values (score last), ten
// totals, the flag and the items.
std::string Checkpoint(const std::string& weapon, int32_t score, std::vector<std::pair<std::string, int32_t>> items)
{
    std::string bytes;
    PutString(bytes, weapon);
    for (int32_t value : {6, 3, 4, 7, 5, 1})
        TEST_PutU32(bytes, value);
    TEST_PutU32(bytes, score);
    for (int32_t total = 10; total < 20; ++total)
        TEST_PutU32(bytes, total);
    bytes += '\1';
    TEST_PutU32(bytes, int32_t(items.size()));
    for (const auto& [name, value] : items) {
        PutString(bytes, name);
        TEST_PutU32(bytes, value);
    }
    return bytes;
}

} // namespace

TEST_F(SavedGames, AQuicksaveHoldsItsHeaderAndRestoresTheMapsSections)
{
    StartRoom();
    // The skill is set only after the map runs, so the header's skill field, read back below as 2,
    // comes from gm_skill when the save is written.
    gm_skill.SetValue(2);
    // A found zone plus two sections with only the first completed is the map state the quicksave
    // must carry; it is cleared at 207–208 so the load has to bring it back.
    MAP_GetZone(1)->found = 1;
    MAP_SetNumSections(2);
    MAP_CompleteSection();
    ASSERT_TRUE(SAVEDGAME_Quicksave());
    const std::string bytes = File(SAVEDGAME_QUICKSAVE_FILE);
    ASSERT_GT(bytes.size(), 60u);
    EXPECT_EQ(bytes.substr(0, 4), "QQSV");
    EXPECT_EQ(BYTEORDER_ReadU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), 1u);
    EXPECT_EQ(BYTEORDER_ReadU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 8), 0u) << "no mods";
    // Magic, version and mod count take 4 bytes each, so the date's length prefix sits at offset
    // 12 and its 25 characters start at 16. The last one, at 16 + 24, is the newline.
    EXPECT_EQ(BYTEORDER_ReadU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 12), 25u) << "the asctime text";
    EXPECT_EQ(bytes[16 + 24], '\n');

    char text[259];
    ASSERT_TRUE(SAVEDGAME_GetMapName(-1, text, sizeof(text)));
    EXPECT_STREQ(text, "room.map");
    ASSERT_TRUE(SAVEDGAME_GetDateText(-1, text, sizeof(text)));
    EXPECT_EQ(strlen(text), 25u);
    int32_t skill = 0, score = -1;
    ASSERT_TRUE(SAVEDGAME_GetSkill(-1, &skill));
    EXPECT_EQ(skill, 2);
    ASSERT_TRUE(SAVEDGAME_GetScore(-1, &score));
    EXPECT_EQ(score, 0) << "no player yet";

    // Play on, then load: the saved sections come back.
    MAP_GetZone(1)->found = 0;
    MAP_ClearSections();
    GAME_SetGameMode(GAMEMODE_TIMEATTACK_COMMAND);
    // The counts are taken before the load; after it, newLevels must be unchanged and restores
    // must have gone from 0 to 1.
    const int32_t newLevels = TEST_GameScriptCount("newLevels");
    ASSERT_GE(newLevels, 1);
    ASSERT_EQ(TEST_GameScriptCount("restores"), 0);
    ASSERT_TRUE(SAVEDGAME_LoadQuicksave(false));
    EXPECT_EQ(GAME_GetGameMode(), uint32_t(GAMEMODE_NORMAL));
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    EXPECT_EQ(MAP_GetZone(1)->found, 1);
    EXPECT_TRUE(MAP_IsSectionComplete(0));
    EXPECT_FALSE(MAP_IsSectionComplete(1));
    // The game script, restored as saved, heard of the restore alone.
    EXPECT_EQ(TEST_GameScriptCount("newLevels"), newLevels);
    EXPECT_EQ(TEST_GameScriptCount("restores"), 1);
    EXPECT_TRUE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE)) << "kept at this skill";
}

// At skill 4 the console's save_quickload does nothing, and the map stays running. A direct
// SAVEDGAME_LoadQuicksave still loads, and once the map runs again the file is gone.
TEST_F(SavedGames, AtASkillThatErasesQuicksavesTheRestoredOneIsDeletedAndQuickloadRefusesIt)
{
    StartRoom();
    gm_skill.SetValue(4);
    ASSERT_TRUE(SAVEDGAME_Quicksave());
    PlayWorld::Run("save_quickload");
    EXPECT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_RUNNING)) << "refused";
    ASSERT_TRUE(SAVEDGAME_LoadQuicksave(false));
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    EXPECT_FALSE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE));
}

// save_autosavenum holds the slot the next autosave uses. Five saves write slots 0, 1, 2, 3 and
// then 0 again, leaving 1, so there are four slots. Each one carries the carried state set here.
TEST_F(SavedGames, AutosavesRotateAndCarryThePlayersCheckpoint)
{
    CarriedPlayerState carried{};
    carried.lives = 3;
    carried.score = 777;
    carried.health = 90;
    carried.armor = 20;
    carried.nextExtraLife = 75000;
    strcpy(carried.weaponName, "WeaponObject");
    carried.counters[6] = 12345;
    carried.episodeStarted = 1;
    carried.inventory = {{"WeaponObject", 1}, {"AmmoObject", 50}, {"ArtifactObject", 3}, {"MapObject", 9}};
    PLAYER_SetCarriedState(carried);
    std::vector<int32_t> slots;
    for (int i = 0; i < 5; ++i) {
        slots.push_back(save_autosavenum.GetValue());
        ASSERT_TRUE(SAVEDGAME_Autosave("room"));
    }
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(save_autosavenum.GetValue(), 1);
    for (int slot = 0; slot < 4; ++slot) {
        int32_t score = 0;
        ASSERT_TRUE(SAVEDGAME_GetScore(slot, &score)) << slot;
        EXPECT_EQ(score, 777) << slot;
    }
    // Autosaves start with the magic "QSVG", while quicksaves start with "QQSV".
    EXPECT_EQ(File("savedgames\\autosave02.qsg").substr(0, 4), "QSVG");

    // The carried state is cleared first, so every value checked below must come from the autosave
    // in slot 2.
    PLAYER_ClearCarriedState();
    ASSERT_TRUE(SAVEDGAME_LoadAutosave(2, false));
    const CarriedPlayerState& loaded = PLAYER_GetCarriedState();
    EXPECT_EQ(loaded.valid, 1);
    EXPECT_EQ(loaded.lives, 3);
    EXPECT_EQ(loaded.score, 777u);
    EXPECT_EQ(loaded.health, 90);
    EXPECT_EQ(loaded.armor, 20);
    EXPECT_EQ(loaded.nextExtraLife, 75000u);
    EXPECT_STREQ(loaded.weaponName, "WeaponObject");
    EXPECT_EQ(loaded.counters[6], 12345u);
    EXPECT_EQ(loaded.episodeStarted, 1);
    // Weapons and artifacts as 1, ammunition with its amount, nothing else.
    ASSERT_EQ(loaded.inventory.size(), 3u);
    EXPECT_STREQ(loaded.inventory[1].name, "AmmoObject");
    EXPECT_EQ(loaded.inventory[1].value, 50);
    // Four entries were saved and three come back. The third one, saved with 3, loads as 1, and
    // the one saved with 9 is dropped.
    EXPECT_EQ(loaded.inventory[2].value, 1);
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    EXPECT_STREQ(MAP_GetMapName(), "room.map");
}

// The save names a mod in its header. Loading it refuses and lists the mods on the console, but
// the header queries still read the save.
TEST_F(SavedGames, ASaveMadeWithOtherModsNamesThemAndDoesNotLoad)
{
    Store("savedgames\\autosave01.qsg", Header("QSVG", {"Mod.qpk"}) + Checkpoint("", 1, {}));
    EXPECT_FALSE(SAVEDGAME_LoadAutosave(1, true));
    EXPECT_EQ(TEST_ConsoleLine(1), "This saved game must be loaded with the following mods:");
    EXPECT_EQ(TEST_ConsoleLine(), "Mod.qpk");
    int32_t score = 0;
    EXPECT_TRUE(SAVEDGAME_GetScore(1, &score)) << "the menu still shows it";
    EXPECT_EQ(score, 1);
}

// Each case is written to slot 3 and loaded. A load must fail, leave the map state at NONE, and
// print the damaged line only when the case's flag asks for it. A wrong magic or version, or a
// file too short for a version, fails with no line at all.
TEST_F(SavedGames, DamagedSavesAreRefusedWithALineAndQueriesStaySilent)
{
    std::string longMod;
    TEST_PutU32(longMod, 1);
    std::string bigCount;
    TEST_PutU32(bigCount, 1 << 30);
    const std::string header = Header("QSVG");
    // For the item-count case, the checkpoint with an empty weapon is cut after 4 + 68 + 1 bytes.
    // That is the weapon's length prefix, seven plus ten 4-byte values and the flag byte. A 1 <<
    // 30 count then replaces the real item count.
    struct Case {
        const char* what;
        std::string bytes;
        bool line; // said on the console
    } cases[] = {
        {"a mod name of 260", std::string("QSVG\1\0\0\0\1\0\0\0", 12) + std::string("\4\1\0\0", 4) + std::string(260, 'm'), true},
        {"a mod count past the data", std::string("QSVG\1\0\0\0", 8) + bigCount, true},
        {"a negative map length", std::string("QSVG\1\0\0\0\0\0\0\0\0\0\0\0", 16) + std::string("\xff\xff\xff\xff", 4), true},
        {"a map name of 259", Header("QSVG", {}, std::string(259, 'm')) + Checkpoint("", 1, {}), true},
        {"a skill past the table", Header("QSVG", {}, "room.map", 5) + Checkpoint("", 1, {}), true},
        {"a weapon name of 32", header + Checkpoint(std::string(32, 'w'), 1, {}), true},
        {"an item count past the data", header + Checkpoint("", 1, {}).substr(0, 4 + 68 + 1) + bigCount, true},
        {"an item name of 32", header + Checkpoint("", 1, {{std::string(32, 'i'), 1}}), true},
        {"cut in the checkpoint", header + Checkpoint("", 1, {}).substr(0, 40), true},
        {"another magic", Header("QQSV") + Checkpoint("", 1, {}), false},
        {"another version", std::string("QSVG\2\0\0\0", 8) + Header("QSVG").substr(8), false},
        {"too short for a version", "QSVG", false},
    };
    for (const Case& c : cases) {
        Store("savedgames\\autosave03.qsg", c.bytes);
        // The console is cleared before each load, so an empty TEST_ConsoleLine means that load
        // printed nothing.
        CONSOLE_Clear();
        EXPECT_FALSE(SAVEDGAME_LoadAutosave(3, false)) << c.what;
        EXPECT_EQ(TEST_ConsoleLine(), c.line ? "SAVEDGAME_LoadAutosave: Saved game \"savedgames\\autosave03.qsg\" is damaged!"
                                             : "")
            << c.what;
        EXPECT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_NONE)) << c.what;
    }
    // The queries answer nothing and leave their outputs.
    Store("savedgames\\autosave03.qsg", std::string("QSVG\1\0\0\0", 8) + bigCount);
    CONSOLE_Clear();
    char text[259] = "kept";
    int32_t value = 42;
    EXPECT_FALSE(SAVEDGAME_GetMapName(3, text, sizeof(text)));
    EXPECT_FALSE(SAVEDGAME_GetDateText(3, text, sizeof(text)));
    EXPECT_FALSE(SAVEDGAME_GetSkill(3, &value));
    EXPECT_FALSE(SAVEDGAME_GetScore(3, &value));
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(value, 42);
    EXPECT_EQ(TEST_ConsoleLine(), "");
    // A quicksave query checks the magic too.
    Store(SAVEDGAME_QUICKSAVE_FILE, Header("QSVG") + std::string(4, '\0'));
    EXPECT_FALSE(SAVEDGAME_GetMapName(-1, text, sizeof(text)));
    EXPECT_FALSE(SAVEDGAME_LoadQuicksave(true));
}

TEST_F(SavedGames, AFailedWriteIsSaidAndTheSlotStays)
{
    StartRoom();
    // Directories stand where the two save files would go, so both writes fail.
    fs::create_directories(world.UserFolder() / "remote/savedgames/autosave00.qsg/inside");
    fs::create_directories(world.UserFolder() / "remote/savedgames/quicksave.qqs/inside");
    EXPECT_FALSE(SAVEDGAME_Autosave("room"));
    EXPECT_EQ(TEST_ConsoleLine(), "SAVEDGAME_Autosave: Couldn't write savedgames\\autosave00.qsg!");
    // The failed autosave leaves the slot counter at 0, so the next autosave tries the same slot.
    EXPECT_EQ(save_autosavenum.GetValue(), 0);
    EXPECT_FALSE(SAVEDGAME_Quicksave());
    EXPECT_EQ(TEST_ConsoleLine(), "SAVEDGAME_Quicksave: Couldn't write savedgames\\quicksave.qqs!");
}

// save_quicksave writes nothing with no map running and nothing in time attack mode; it writes
// only in normal mode on a running map.
TEST_F(SavedGames, TheCommandsActOnlyWhereTheyMay)
{
    // Nothing runs: no quicksave.
    PlayWorld::Run("save_quicksave");
    EXPECT_FALSE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE));
    StartRoom();
    GAME_SetGameMode(GAMEMODE_TIMEATTACK);
    PlayWorld::Run("save_quicksave");
    EXPECT_FALSE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE)) << "not in a time attack";
    GAME_SetGameMode(GAMEMODE_NORMAL);
    PlayWorld::Run("save_quicksave");
    EXPECT_TRUE(REMOTESTORAGE_FileExists(SAVEDGAME_QUICKSAVE_FILE));

    // "loadgame" needs its slot: a wrong one is said and loads nothing.
    Store("savedgames\\autosave00.qsg", Header("QSVG") + Checkpoint("", 1, {}));
    Store("savedgames\\autosave01.qsg", Header("QQSV") + std::string(4, '\0'));
    // A missing argument, an out-of-range slot, text, or a number with trailing characters such as
    // "0x" are each refused with a line. So are an empty slot and a file with the quicksave magic.
    // After each, the map keeps running.
    const struct {
        const char* line;
        const char* said;
    } wrong[] = {
        {"loadgame", "Usage: loadgame <slot>"},
        {"loadgame 9", "Invalid autosave slot, \"9\"! The slots are 0 to 3."},
        {"loadgame -1", "Invalid autosave slot, \"-1\"! The slots are 0 to 3."},
        {"loadgame first", "Invalid autosave slot, \"first\"! The slots are 0 to 3."},
        {"loadgame 0x", "Invalid autosave slot, \"0x\"! The slots are 0 to 3."},
        {"loadgame 2", "No autosave in slot 2!"},
        {"loadgame 1", "Saved game \"savedgames\\autosave01.qsg\" is not an autosave of this version!"},
    };
    for (const auto& c : wrong) {
        PlayWorld::Run(c.line);
        EXPECT_EQ(TEST_ConsoleLine(), c.said) << c.line;
        EXPECT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_RUNNING)) << c.line;
    }
    PlayWorld::Run("loadgame 0");
    // A valid loadgame moves the map into MAPSTATE_THREAD_RUNNING. The save_quickload given during
    // that state must not stop the map from reaching MAPSTATE_RUNNING.
    EXPECT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_THREAD_RUNNING));
    // Nothing while a map loads.
    PlayWorld::Run("save_quickload");
    EXPECT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
}

namespace {

// What the frame is handed as its camera.
struct SeenView {
    // Position in map units, divided down from the view's 16.16 fixed-point values.
    double at[3];
    double yaw, pitch; // degrees
    bool onPlayer;
};

SeenView ViewNow()
{
    RenderView view;
    RENDERVIEW_Fill(view);
    EXPECT_TRUE(view.hasCamera);
    // A full turn is 2^32 units, read as signed so angles fall in -180..180. For example,
    // 0x40000000 gives 2^30 × 360 / 2^32 = 90 degrees.
    auto degrees = [](uint32_t angle) { return double(int32_t(angle)) * 360.0 / 4294967296.0; };
    return {{view.cameraPosition[0] / 65536.0, view.cameraPosition[1] / 65536.0, view.cameraPosition[2] / 65536.0},
            degrees(view.cameraAngles[0]),
            degrees(view.cameraAngles[1]),
            view.cameraOnPlayer};
}

// The player's input of one step.
void StepWith(uint32_t buttons, int32_t yaw, int32_t pitch)
{
    PlayerInput input{};
    input.buttons = buttons;
    input.yawDelta = yaw;
    input.pitchDelta = pitch;
    *PLAYER_GetInputRecord() = input;
    PlayWorld::Step();
}

} // namespace

// Loading an autosave starts its map again: the view stands at the map's
// player start (10, 0, -100 in the room, facing +x) at the eyes' height
// (40), looking level, whether the player had walked and turned away, was
// crouching, or lay dead with the view sunk to the floor.
TEST(AutosaveView, LoadingAnAutosavePutsTheViewAtTheStartInThePlayersEyes)
{
    PlayWorld world({{"room.map", PlayWorld::RoomMap()}}, {{"objectdef/walker.txt", PlayWorld::WALKER_TYPES}});
    save_autosavenum.SetValue(0);
    ASSERT_TRUE(MAP_ChangeMap("room"));
    ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
    // One step past MAPSTATE_RUNNING so the filled view shows the running map.
    PlayWorld::Step();
    const SeenView start = ViewNow();
    EXPECT_NEAR(start.at[0], 10, 0.01);
    EXPECT_NEAR(start.at[1], 40, 0.01);
    EXPECT_NEAR(start.at[2], -100, 0.01);
    EXPECT_NEAR(start.yaw, 90, 0.01);
    // The autosave is written at the start; every case below loads this one save.
    ASSERT_TRUE(SAVEDGAME_Autosave("room"));

    // The cases run one after another on the same world. Each starts from the state the previous
    // case's load left.
    struct Case {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"walked and turned, looking down",
         [] {
             for (int step = 0; step < 40; ++step)
                 StepWith(PLAYERBUTTON_FORWARD, 9000000, -4000000);
         }},
        {"crouching",
         [] {
             for (int step = 0; step < 20; ++step)
                 StepWith(PLAYERBUTTON_CROUCH | PLAYERBUTTON_STRAFELEFT, 0, 0);
         }},
        {"dead",
         [] {
             StepWith(0, 0, -8000000);
             CPlayer* player = PLAYER_GetPlayer();
             player->type->Damage(player, nullptr, -1, 2);
             for (int step = 0; step < 60; ++step)
                 StepWith(0, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const SeenView away = ViewNow();
        // The test fails only if x, height, yaw and pitch all still match the start. This makes
        // sure each case really moved the view before the load puts it back.
        ASSERT_FALSE(std::abs(away.at[0] - 10) < 0.01 && std::abs(away.at[1] - 40) < 0.01 &&
                     std::abs(away.yaw - 90) < 0.01 && std::abs(away.pitch) < 0.01)
            << "the view never left the start";
        // The load goes through the console command, and one more step follows MAPSTATE_RUNNING
        // before the view is read, as at 444.
        PlayWorld::Run("loadgame 0");
        ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
        PlayWorld::Step();
        const SeenView seen = ViewNow();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(seen.at[axis], start.at[axis], 0.01) << "the view stands elsewhere on axis " << axis;
        EXPECT_NEAR(seen.yaw, 90, 0.01) << "the view faces another way than the start";
        EXPECT_NEAR(seen.pitch, 0, 0.01) << "the view looks up or down";
        EXPECT_TRUE(seen.onPlayer) << "the view is not the player's";
    }
    // A plain TEST has no fixture TearDown, so the slot counter and carried state are reset here.
    save_autosavenum.SetValue(0);
    PLAYER_ClearCarriedState();
}
