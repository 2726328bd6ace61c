// The sample episode played from a fresh user folder as a person plays it:
// the title, the menus, E1L1 with its loading screen and fade, the pistol,
// the grunt and the door, the map's end and its tally, E1L2's storyboard,
// E1L2 to its end, the end of the episode and back at the main menu; on the
// way a quicksave and a quickload, a death and a revive, and the pause
// menu. Keys and the mouse go in through the game's input layer; the
// console is used where a player would use it.
#include "tests/journeys/harness/game_steps.h"
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/saved_sections.h"

#include "core/command.h"
#include "core/file.h"
#include "core/sound.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/play/map_object.h"
#include "game/play/spawner_object.h"
#include "game/play/weapon_object.h"
#include "game/world/object_type.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// The first file of that name under the folder, or empty.
fs::path FindFile(const fs::path& folder, const char* name)
{
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().filename() == name)
            return entry.path();
    return {};
}

// A channel the sample game's scripts leave free.
constexpr uint32_t HUM_CHANNEL = 6;

// The map's statistics as the TAB menu and the tally read them.
struct MapStatistics {
    int32_t kills, monsters, treasure, treasureTotal, secrets, secretTotal;
    uint32_t medalCap;
    bool operator==(const MapStatistics&) const = default;
};

MapStatistics Statistics()
{
    return {INTERMISSION_GetKills(),         INTERMISSION_GetNumMonsters(), INTERMISSION_GetTreasure(),
            INTERMISSION_GetTreasureTotal(), INTERMISSION_GetSecrets(),     INTERMISSION_GetSecretTotal(),
            INTERMISSION_GetMedalCap()};
}

std::ostream& operator<<(std::ostream& out, const MapStatistics& s)
{
    return out << "kills " << s.kills << " / " << s.monsters << ", treasure " << s.treasure << " / "
               << s.treasureTotal << ", secrets " << s.secrets << " / " << s.secretTotal << ", medal cap "
               << s.medalCap;
}

} // namespace

TEST(GameJourney, TheSampleEpisodeFromAFreshUserFolder)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path());
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("episode", game);

    // The title and the menus.
    journey.WaitUntil("the title screen shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 3000);
    GAMEJOURNEY_SetTicksPerPass(4);
    journey.Pump(10);
    GAMEPICTURE_Look(journey, "title");
    journey.Step("press Enter at the title", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
    // The main menu at start-up, to hold the one after the episode against.
    uint32_t phase = GAMEPICTURE_ANY_PHASE;
    const JourneyImage startUp = GAMEPICTURE_SettledMainMenu(journey, "at start-up", phase);
    journey.Step("choose New Game", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Episode menu");
    journey.Step("choose the main campaign", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Skill menu");
    journey.Step("choose the skill offered", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });

    // E1L1: its loading screen, then the map fades in.
    journey.WaitUntil("E1L1 loads", [] { return MAP_GetMapState() != MAPSTATE_NONE; }, 600);
    journey.Pump();
    GAMEPICTURE_Look(journey, "E1L1 loading", GAMEPICTURE_AS_IT_STANDS);
    WaitForPlay(journey, "E1L1");
    GAMEPICTURE_Look(journey, "E1L1 in play",
                     GAMEPICTURE_SCENE | GAMEPICTURE_MAP_TEXTURES | GAMEPICTURE_WEAPON | GAMEPICTURE_HUD);

    // Forward to the pistol: the pick-up is gone and the pistol in hand.
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    HoldKeyUntil(journey, "walk forward to the pistol", SDL_SCANCODE_W,
                 [] { return ObjectsOfType("PistolPickup").empty(); }, 400);
    journey.Step("the pistol is in hand", [&] {
        ASSERT_NE(player->currentWeapon, nullptr);
        EXPECT_STREQ(player->currentWeapon->type->name, "Pistol");
    });

    // The grunt that comes at the player: fire until it is dead.
    CMapObject* grunt = nullptr;
    int64_t nearest = INT64_MAX;
    for (CObject* object : ObjectsOfType("Grunt")) {
        CMapObject* candidate = MAPOBJECT_GetMapObject(object);
        if (!candidate || candidate->health <= 0)
            continue;
        const int64_t dx = (candidate->position.x - player->position.x) >> 16;
        const int64_t dz = (candidate->position.z - player->position.z) >> 16;
        if (dx * dx + dz * dz < nearest) {
            nearest = dx * dx + dz * dz;
            grunt = candidate;
        }
    }
    journey.Step("the grunt stands ahead", [&] { ASSERT_NE(grunt, nullptr); });
    const int32_t kills = INTERMISSION_GetKills();
    if (grunt) {
        TurnToward(journey, "aim at the grunt", grunt->position.x / 65536.0,
                   (grunt->position.y + grunt->GetHeight() / 2.0) / 65536.0, grunt->position.z / 65536.0);
        ShootUntil(journey, "shoot the grunt dead", [&] { return grunt->health <= 0; }, 600);
    }
    journey.Step("the kill is counted", [&] { EXPECT_EQ(INTERMISSION_GetKills(), kills + 1); });

    // ESC: the pause menu, and ESC again back to the game.
    journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    WaitForMenu(journey, "Pause menu");
    journey.Step("the game is paused", [] { EXPECT_TRUE(GAME_IsPaused()); });
    GAMEPICTURE_Look(journey, "pause menu", GAMEPICTURE_SCENE);
    journey.Step("press Escape again", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    journey.WaitUntil("the game runs again", [] { return !GAME_IsPaused() && !MENU_IsMenuOpen(true); }, 400);

    // A quicksave, a walk away and a quickload: saved again at once, the
    // state loaded saves to the same bytes. The player has come to rest
    // first, so that where he stands after the save is where he was saved.
    journey.WaitUntil("the player stands still", [&] {
        return player->velocity.x == 0 && player->velocity.z == 0;
    }, 400);
    fs::path quicksave;
    std::string saved;
    // The corridor's spawner has sent both its grunts: nothing comes into
    // the map on its own after the quicksave.
    journey.WaitUntil("the corridor's spawner has sent its grunts", [] {
        const std::vector<CObject*> spawners = ObjectsOfType("MonsterSpawner");
        return !spawners.empty() &&
               SPAWNER_GetSpawnIndex(spawners[0]) == uint32_t(SPAWNER_GetNumSpawnTypes(spawners[0]));
    }, 600);
    const MapStatistics statistics = Statistics();
    // A shot just before the save, and the lamp's hum looping on a channel
    // of its own: the shot's fifth of a second may be over by the save on a
    // slow machine (the sound device keeps real time), the hum never is, so
    // the sound section always holds a sound to compare.
    journey.Step("fire the pistol", [&] {
        GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, true);
        journey.Pump();
        GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, false);
        SOUND_PlaySoundEffect("ambient_hum.wav", nullptr, 0.5f, SOUNDFLAG_LOOP, HUM_CHANNEL, 0, 0);
    });
    journey.Step("press F5 to quicksave", [&] {
        GAMEJOURNEY_PressKey(SDL_SCANCODE_F5);
        journey.Pump();
        quicksave = FindFile(home.Path(), "quicksave.qqs");
        ASSERT_FALSE(quicksave.empty());
        saved = JOURNEY_ReadFile(quicksave);
        EXPECT_FALSE(saved.empty());
    });
    const int32_t savedX = player->position.x, savedZ = player->position.z;
    HoldKeyUntil(journey, "walk back a little", SDL_SCANCODE_S,
                 [&] { return std::abs(player->position.z - savedZ) > (32 << 16); }, 200);
    journey.Step("press F9 to quickload", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_F9); });
    // The state is compared as the load ends, before the map's first tick.
    GAMEJOURNEY_SetTicksPerPass(1);
    journey.WaitUntil("the quicksave loads", [] { return MAP_GetMapState() == MAPSTATE_LOADED; }, 2000);
    journey.Step("the loaded state saves to the same sections", [&] {
        player = PLAYER_GetPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->position.x, savedX);
        EXPECT_EQ(player->position.z, savedZ);
        // Saved again, section by section; each one the same as in the
        // quicksave (saved_sections.h says what is left out and why).
        std::string why;
        const std::vector<SavedSection> sections = SAVEDSECTIONS_OfGame(why);
        ASSERT_FALSE(sections.empty()) << why;
        EXPECT_EQ(SAVEDSECTIONS_Compare(saved, sections), "");
        // Sounds were playing as the game was saved: the sound section is
        // compared on something.
        EXPECT_GT(SAVEDSECTIONS_CountSounds(sections), 0);
        SOUND_StopSounds(nullptr, true, HUM_CHANNEL);
    });
    GAMEJOURNEY_SetTicksPerPass(4);
    WaitForPlay(journey, "E1L1");
    // The map plays on from the quicksave with its statistics as they were
    // saved: nothing counts itself in or out again once the load is done.
    journey.Pump(60);
    journey.Step("the statistics are those of the quicksave", [&] {
        EXPECT_EQ(Statistics(), statistics);
    });

    // A death and a revive (a life spent; the continue is the game-over
    // journey's).
    journey.Step("kill the player from the console", [] { COMMAND_QueueCommands("kill_self"); });
    journey.WaitUntil("the player is dead", [] { return !PlayerAlive(); }, 60);
    // The dead player waits for the activate key, as the hint says.
    journey.Pump(60);
    journey.Step("the dead player is not revived unasked", [] { EXPECT_FALSE(PlayerAlive()); });
    GAMEPICTURE_Look(journey, "dead", GAMEPICTURE_SCENE | GAMEPICTURE_HUD);
    journey.Step("press the activate key to revive", [&] { HoldKeyForATurn(journey, SDL_SCANCODE_F); });
    journey.WaitUntil("the player lives again", [] { return PlayerAlive() && GAMESCRIPT_GetFreezeAction() == 0; }, 1200);

    // A shot at the target on the east wall opens the corridor's door; the
    // exit lies beyond it in the secret room.
    TurnToward(journey, "aim at the target on the east wall", 250, 84, -40);
    ShootUntil(journey, "shoot the target: the door opens", [] { return !ObjectsOfType("SampleDoor").empty(); }, 200);
    // Right of the crate, left of the fog box, up the corridor.
    WalkTo(journey, "walk past the crate", 14, 40, 200);
    WalkTo(journey, "walk past the fog box", -8, 100, 200);
    WalkTo(journey, "walk to the corridor", -8, 300, 200);
    TurnToward(journey, "turn to the secret room", 0, 40, 890);
    // The secret room is the map's one secret zone: walked into, the secret
    // is found, and the game says so where the player looks: the message
    // on entering, the statistics page (Tab) and the tally's SECRETS row.
    const std::vector<SecretZone> secretZones = SecretZonesOf("E1L1");
    journey.Step("E1L1's source places one secret zone", [&] { EXPECT_EQ(secretZones.size(), 1u); });
    std::vector<bool> walkedInto(secretZones.size(), false);
    const auto walkedIntoAny = [&] {
        for (size_t i = 0; i < secretZones.size(); ++i)
            walkedInto[i] = walkedInto[i] || PlayerInside(secretZones[i]);
        return std::find(walkedInto.begin(), walkedInto.end(), true) != walkedInto.end();
    };
    HoldKeyUntil(journey, "walk through the door into the secret room", SDL_SCANCODE_W, walkedIntoAny, 600);
    const int32_t placed = int32_t(secretZones.size());
    const size_t entered = size_t(std::find(walkedInto.begin(), walkedInto.end(), true) - walkedInto.begin());
    const int32_t found = int32_t(std::count(walkedInto.begin(), walkedInto.end(), true));
    const std::string secretMessage =
        "SECRET #" + std::to_string(entered + 1) + " OUT OF " + std::to_string(placed);
    const std::string secretsRow = std::to_string(found) + " / " + std::to_string(placed);
    journey.Pump(10);
    const GamePictureTexts onEntering = GAMEPICTURE_Read(journey, "in the secret room");
    // The three places are each looked at, whichever fails: the journey
    // plays on to the tally.
    if (!journey.Failed()) {
        EXPECT_TRUE(onEntering.Shows(secretMessage))
            << "walking into the secret room shows no \"" << secretMessage << "\" (texts shown: " << onEntering.All()
            << ")";
    }
    journey.Step("press Tab for the statistics", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_TAB); });
    WaitForMenu(journey, "Statistics menu");
    const GamePictureTexts statisticsPage = GAMEPICTURE_Read(journey, "statistics in the secret room");
    if (!journey.Failed()) {
        EXPECT_EQ(statisticsPage.OnLineOf("Secrets"), secretsRow)
            << "the statistics page's Secrets row, after the player walked into " << found << " of the " << placed
            << " secret zones";
    }
    journey.Step("press Tab to play on", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_TAB); });
    journey.WaitUntil("the game runs again", [] { return !GAME_IsPaused() && !MENU_IsMenuOpen(true); }, 400);
    HoldKeyUntil(journey, "walk on to the exit", SDL_SCANCODE_W,
                 [] { return INTERMISSION_GetState() != INTERMISSION_OFF; }, 600);
    GAMEJOURNEY_SetTicksPerPass(8);
    journey.WaitUntil("the tally runs to its end without a key", [] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 3000);
    journey.Pump(30);
    // The medals the tallies award, which the profile keeps as the maps' best.
    int32_t medals[2] = {-1, -1};
    medals[0] = INTERMISSION_GetSequence().medal;
    GAMEPICTURE_Look(journey, "E1L1 tally", GAMEPICTURE_TALLY, {found, placed});
    journey.Step("press Space after the tally", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE); });

    // E1L2's storyboard: Space through it.
    journey.WaitUntil("E1L2's storyboard shows", [] { return STORYBOARD_GetPlayback().state != 0; }, 1200);
    journey.WaitUntil("the storyboard's first words are typed", [] { return STORYBOARD_GetPlayback().charactersShown > 20; },
                      600);
    GAMEPICTURE_Look(journey, "E1L2 storyboard");
    journey.WaitUntil("Space through the storyboard", [] {
        if (STORYBOARD_GetPlayback().state == 0)
            return true;
        GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE);
        return false;
    }, 600);
    WaitForPlay(journey, "E1L2");
    GAMEJOURNEY_SetTicksPerPass(4);
    GAMEPICTURE_Look(journey, "E1L2 in play",
                     GAMEPICTURE_SCENE | GAMEPICTURE_MAP_TEXTURES | GAMEPICTURE_WEAPON | GAMEPICTURE_HUD);
    TurnToward(journey, "face the exit", 0, 60, -1788);
    HoldKeyUntil(journey, "walk to E1L2's exit", SDL_SCANCODE_W, [] { return INTERMISSION_GetState() != INTERMISSION_OFF; }, 2000);
    GAMEJOURNEY_SetTicksPerPass(8);
    journey.WaitUntil("E1L2's tally runs to its end", [] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 3000);
    medals[1] = INTERMISSION_GetSequence().medal;
    // E1L2 holds no secret zone: none to find.
    GAMEPICTURE_Look(journey, "E1L2 tally", GAMEPICTURE_TALLY, {0, int32_t(SecretZonesOf("E1L2").size())});
    journey.Step("press Space after E1L2's tally", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE); });

    // The end of the episode: the credits, Escape to the run's summary,
    // Escape to the title, Enter to the main menu.
    journey.WaitUntil("the credits roll", [] { return CREDITS_IsActive(); }, 1200);
    journey.Pump(60);
    GAMEPICTURE_Look(journey, "credits");
    journey.Step("press Escape at the credits", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    journey.WaitUntil("the run's summary shows", [] {
        return CREDITS_IsActive() && CREDITS_GetPageIndex() == CREDITS_SUMMARY_PAGE && CREDITS_GetFadeTimer() == 0;
    }, 200);
    journey.Pump(30);
    GAMEPICTURE_Look(journey, "summary");
    journey.Step("press Escape at the summary", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    journey.WaitUntil("the title shows again", [] { return !CREDITS_IsActive() && TITLE_GetState() == TITLESTATE_TITLE; },
                      600);
    journey.Step("press Enter at the title again", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
    const JourneyImage after = GAMEPICTURE_SettledMainMenu(journey, "after the episode", phase);
    journey.Step("the main menu looks as at start-up after the episode",
                 [&] { GAMEPICTURE_ExpectSameMenu(journey, startUp, after, "after the episode"); });

    // The files the game leaves as it ends: the profile holds both maps'
    // best scores and the medals their tallies gave (E1L1's, all its secrets
    // found and its par beaten, gold), the statistics the kills.
    const uint32_t maps[2] = {PROFILE_GetMapIndex("E1L1.map"), PROFILE_GetMapIndex("E1L2.map")};
    GAMEJOURNEY_Stop();
    journey.Step("the profile and the statistics are read back", [&] {
        const fs::path profile = FindFile(home.Path(), PROFILE_FILE_NAME);
        const fs::path stats = FindFile(home.Path(), "stats.txt");
        std::string files;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(home.Path(), error))
            files += entry.path().string() + " ";
        ASSERT_FALSE(profile.empty()) << files;
        ASSERT_FALSE(stats.empty()) << files;
        const std::string bytes = JOURNEY_ReadFile(profile);
        ASSERT_GE(bytes.size(), size_t(4 + 20 * PROFILE_NUM_MAPS));
        for (const uint32_t map : maps) {
            ASSERT_LT(map, PROFILE_NUM_MAPS);
            int32_t score = 0;
            memcpy(&score, bytes.data() + 4 + 20 * map, 4);
            EXPECT_GT(score, 0) << "map " << map;
        }
        for (int i = 0; i < 2; ++i) {
            int32_t medal = -1;
            memcpy(&medal, bytes.data() + 8 + 20 * maps[i], 4);
            EXPECT_EQ(medal, medals[i]) << "E1L" << i + 1 << ": the profile's best medal is not the one its tally gave";
        }
        EXPECT_EQ(medals[0], int32_t(MEDAL_GOLD)) << "E1L1's tally";
        // The episode's run, played without a continue, is in the
        // statistics, and so is the medal of a map.
        const std::string statistics = JOURNEY_ReadFile(stats);
        EXPECT_NE(statistics.find("ACHIEVEMENT_RUN_EPISODE1_NOCONTINUES 1"), std::string::npos) << statistics;
        EXPECT_NE(statistics.find("ACHIEVEMENT_MEDAL_"), std::string::npos) << statistics;
    });
}
