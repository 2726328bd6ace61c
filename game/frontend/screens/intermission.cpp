// The intermission's state machine: the capture, the tally steps, the medal,
// the player's confirmation and the leaving steps with their records.
#include "core/file.h"
#include "core/game.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/frontend/board_name.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/screens/intermission_internal.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/steam/leaderboards.h"
#include "game/play/map_object.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"
#include "game/world/object.h"

#include <algorithm>
#include <cmath>

// The sequence's state, timer, tallies and medal, read by the drawing code.
IntermissionState intermission_state;
// The blurred frame captured on entry, drawn under the page.
TextureRecord intermission_background;

namespace {

// The two codes GAMEOVER_HandleInput's counterpart here accepts; every other key passes through.
constexpr uint32_t SPACE_KEY = 57;
constexpr uint16_t PAD_A = 276;

bool intermission_ReplayPlaying()
{
    // A non-zero playback state means a replay is playing. Results are then neither uploaded nor
    // recorded.
    return REPLAY_GetPlaybackState() != 0;
}

void intermission_Capture()
{
    intermission_background = RENDERER_RenderFrameToTexture("Blur_Horizontal", "Blur_Vertical");
}

void intermission_Give(int32_t points)
{
    // Points go both to the player and to the sequence's own total. The score row and the medal
    // read that total.
    PLAYER_AddPoints(points);
    intermission_state.points += points;
}

void intermission_KillsStep()
{
    const int32_t kills = INTERMISSION_GetKills();
    // Only kills not yet tallied pay, 50 each: from 0 tallied and 12 kills, 600 points. Killing
    // all the monsters adds 500, and that includes 0 kills of 0 monsters.
    intermission_Give((kills - intermission_state.killsTallied) * 50);
    if (kills == INTERMISSION_GetNumMonsters())
        intermission_Give(500);
    intermission_state.killsTallied = kills;
}

void intermission_TreasureStep()
{
    const int32_t found = INTERMISSION_GetTreasure();
    // Same rule as kills: 50 for each untallied treasure, plus 500 when all are found.
    intermission_Give((found - intermission_state.treasureTallied) * 50);
    if (found == INTERMISSION_GetTreasureTotal())
        intermission_Give(500);
    intermission_state.treasureTallied = found;
}

void intermission_SecretsStep()
{
    const int32_t found = INTERMISSION_GetSecrets();
    // Same rule again: 50 for each untallied secret, plus 500 when all are found.
    intermission_Give((found - intermission_state.secretsTallied) * 50);
    if (found == INTERMISSION_GetSecretTotal())
        intermission_Give(500);
    intermission_state.secretsTallied = found;
}

void intermission_TimeStep()
{
    IntermissionState& s = intermission_state;
    // A par of -1 means none and pays nothing. With a par of 120 s and a time of 100 s: 20*10 =
    // 200, plus 500. A time equal to par pays only the 500.
    if (s.parTime != -1) {
        if (s.time < s.parTime)
            intermission_Give((s.parTime - s.time) * 10);
        if (s.time <= s.parTime)
            intermission_Give(500);
    }
    // Set with or without a par, so the row always shows the time.
    s.timeTallied = s.time;
}

void intermission_ScoreStep()
{
    IntermissionState& s = intermission_state;
    // Taken before this step's bonus, so the row shows the score without the 500 earned for
    // reaching the par score.
    s.scoreShown = s.points;
    if (s.points >= s.parScore)
        intermission_Give(500);
}

void intermission_MedalStep()
{
    IntermissionState& s = intermission_state;
    // s.points now holds every bonus the earlier steps gave.
    const MedalInputs inputs{INTERMISSION_GetKills(),   INTERMISSION_GetNumMonsters(), INTERMISSION_GetTreasure(),
                             INTERMISSION_GetTreasureTotal(), INTERMISSION_GetSecrets(), INTERMISSION_GetSecretTotal(),
                             s.time, s.parTime, s.points, s.parScore};
    // The cap is a tier; the medal stays one whatever the cap holds.
    s.medal = std::clamp(std::min(INTERMISSION_ComputeMedal(inputs), int32_t(INTERMISSION_GetMedalCap())),
                         int32_t(MEDAL_BRONZE), int32_t(MEDAL_RUVOVAZI));
    // The medal bonus goes to the player but not to s.points. The draw code adds it to the shown
    // score from the waiting state on, and RecordResults adds it to the high score.
    PLAYER_AddPoints(INTERMISSION_GetMedalBonus(s.medal));
    // Stored after the medal bonus, so the bonus is part of the carried state.
    PLAYER_StoreCarriedState();
    if (intermission_ReplayPlaying())
        return;
    const uint32_t mode = GAME_GetGameMode();
    const CPlayer* player = PLAYER_GetPlayer();
    const uint32_t score = player ? player->score : 0;
    char board[BOARDNAME_SIZE];
    // Runs at state 19, before intermission_Leave records the new best. The comparisons here are
    // therefore against the old best, and an upload happens only when it is beaten and a board
    // name can be made. In mode 1 a lower map time beats it.
    if (mode == 2 && score > PROFILE_GetScoreAttackBest(uint32_t(s.mapIndex)) &&
        BOARDNAME_Make(MAP_GetMapName(), false, board))
        LEADERBOARDS_UploadScore(board, int32_t(score), 1);
    if (mode == 1 && MAP_GetMapTime() < PROFILE_GetTimeAttackBest(uint32_t(s.mapIndex)) &&
        BOARDNAME_Make(MAP_GetMapName(), true, board))
        LEADERBOARDS_UploadScore(board, int32_t(MAP_GetMapTime()), 1);
}

// The step run on entering each state up to the tally's end (null: none).
// The end runs nothing and waits for Space or pad A.
void (*const intermission_STEPS[INTERMISSION_WAITING + 1])() = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, intermission_KillsStep,
    nullptr, intermission_TreasureStep, nullptr, intermission_SecretsStep, nullptr, intermission_TimeStep,
    nullptr, intermission_ScoreStep, nullptr, intermission_MedalStep, nullptr};

bool intermission_MapHasNoFile()
{
    // No map info, or an empty file name, both count as no file.
    const MapListEntry* entry = MAP_GetMapInfo();
    return !entry || entry->fileName[0] == 0;
}

bool intermission_AllGibbed()
{
    // Walks every "MapObject" object and stops at the first monster not shown gibbed.
    CObjectIterator iterator("MapObject");
    for (CObject* object = iterator.Next(); object; object = iterator.Next()) {
        MapObjectVitals vitals{};
        if (!MAPOBJECT_GetVitals(object, vitals)) {
            // Without the object's vitals a monster cannot be shown gibbed.
            const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
            if (mapObject && (mapObject->GetFlags() & MAPOBJECT_MONSTER))
                return false;
            continue;
        }
        // Minibosses and bosses never block. A monster counts as gibbed when its health is at or
        // below its gib health.
        if (vitals.monster && !vitals.miniboss && !vitals.boss && vitals.health > vitals.gibHealth)
            return false;
    }
    return true;
}

void intermission_RecordResults()
{
    IntermissionState& s = intermission_state;
    // The special intermission scores nothing: its index and medal would
    // be those of an earlier map.
    if (intermission_ReplayPlaying() || s.special)
        return;
    // Index 30 records nothing but this one achievement, and only when the map has no file.
    if (s.mapIndex == 30) {
        if (intermission_MapHasNoFile())
            ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_EXPLORATION_WORKSHOPMAP);
        return;
    }
    const uint32_t map = uint32_t(s.mapIndex);
    const uint32_t mode = GAME_GetGameMode();
    const CPlayer* player = PLAYER_GetPlayer();
    if (mode == 2) {
        // The best is the player's score, compared as it is stored.
        const uint32_t score = player ? player->score : uint32_t(s.points);
        if (score > PROFILE_GetScoreAttackBest(map))
            PROFILE_SetScoreAttackBest(map, score);
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_EXPLORATION_SCOREATTACK);
        return;
    }
    if (mode == 1) {
        // A lower time is better. It is compared in map time units, not in the seconds held in
        // s.time.
        if (MAP_GetMapTime() < PROFILE_GetTimeAttackBest(map))
            PROFILE_SetTimeAttackBest(map, MAP_GetMapTime());
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_EXPLORATION_TIMEATTACK);
        return;
    }
    if (mode != 0 || FILE_ModsLoaded())
        return;
    // The high score includes the medal bonus: 12,000 points with gold (bonus 5,000) stores
    // 17,000.
    const int32_t highScore = INTERMISSION_GetMedalBonus(s.medal) + s.points;
    const int32_t oldHighScore = PROFILE_GetHighScore(map);
    if (highScore > oldHighScore) {
        // Only a score that beats an earlier non-zero one earns this, so a first clear never does.
        if (oldHighScore != 0)
            ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_GIMMICK_NEWHIGHSCORE);
        PROFILE_SetHighScore(map, highScore);
    }
    if (uint32_t(s.medal) > PROFILE_GetBestMedal(map))
        PROFILE_SetBestMedal(map, uint32_t(s.medal));
    if (s.medal >= MEDAL_GOLD)
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_MEDAL_GOLD);
    if (s.medal >= MEDAL_PLATINUM)
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_MEDAL_PLATINUM);
    if (s.medal == MEDAL_RUVOVAZI)
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_MEDAL_RUVOVAZI);
    // The lowest best medal over map indices 0 to 8. Any one of the nine below a tier holds back
    // that tier's episode achievement.
    uint32_t lowest = MEDAL_RUVOVAZI;
    for (uint32_t i = 0; i <= 8; i++)
        lowest = std::min(lowest, PROFILE_GetBestMedal(i));
    if (lowest >= MEDAL_GOLD)
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_MEDAL_GOLD_EPISODE1);
    if (lowest >= MEDAL_PLATINUM)
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_MEDAL_PLATINUM_EPISODE1);
    if (lowest == MEDAL_RUVOVAZI)
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_MEDAL_RUVOVAZI_EPISODE1);
    // The map name is compared without case, and it needs exactly 10 kills.
    if (TEXT_EqualNoCase(MAP_GetMapName(), "E1L1.map") && INTERMISSION_GetKills() == 10)
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_GIMMICK_PACIFIST);
    if (player && player->noShot)
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_GIMMICK_HYPERBLADEONLY);
    if (intermission_AllGibbed())
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_GIMMICK_GIBALLENEMIES);
}

void intermission_MainMenuSteps()
{
    MENU_ReturnToMainMenu();
    PLAYER_ClearCarriedState();
}

void intermission_Leave()
{
    // Results are recorded first on every way out, before any menu or map change.
    intermission_RecordResults();
    const uint32_t mode = GAME_GetGameMode();
    // Modes 1 and 2 go back to their own menus with the carried state cleared.
    if (mode == 1 || mode == 2) {
        if (mode == 1)
            MENU_OpenTimeAttackMenu();
        else
            MENU_OpenScoreAttackMenu();
        PLAYER_ClearCarriedState();
        return;
    }
    // A recording is saved, or else a playback is stopped; either way the game goes back to the
    // main menu.
    if (REPLAY_GetRecordingState() != 0 || intermission_ReplayPlaying()) {
        if (REPLAY_GetRecordingState() != 0)
            GAME_SaveReplay();
        else
            REPLAY_StopPlayback();
        intermission_MainMenuSteps();
        return;
    }
    // Modes 3 and 4, and maps without a file, go back to the main menu.
    if (mode == 3 || mode == 4 || intermission_MapHasNoFile()) {
        intermission_MainMenuSteps();
        return;
    }
    // The exit to episode 1's secret level, named with or without the
    // extension the map list gives its file.
    const char* next = intermission_state.nextMap;
    // Only the special intermission can unlock this. The next map's name is accepted with or
    // without ".map".
    if (intermission_state.state == INTERMISSION_SPECIAL && (TEXT_EqualNoCase(next, "E1L6'") || TEXT_EqualNoCase(next, "E1L6'.map")))
        ACHIEVEMENTS_UnlockAchievement(INTERMISSIONACH_SECRETLEVEL_EPISODE1);
    // The map change itself happens in INTERMISSION_Tick after this state's 30-tick wait.
    intermission_state.state = INTERMISSION_CHANGING_MAP;
    intermission_state.timer = 0;
    SOUND_StopMusic();
}

void intermission_StopSoundGroups()
{
    // Stops sound groups 0 to 7.
    for (uint32_t group = 0; group < 8; group++)
        SOUND_StopSounds(nullptr, true, group);
}

void intermission_CopyNextMap(const char* nextMap)
{
    // A null next map is stored as an empty string.
    TEXT_Copy(intermission_state.nextMap, nextMap ? nextMap : "");
}

} // namespace

int32_t intermission_Threshold(int32_t count, float factor)
{
    // Truncates toward zero: 17 monsters at 0.9 give 15.3, which becomes 15.
    return int32_t(std::trunc(double(count) * double(factor)));
}

int32_t INTERMISSION_GetMedalBonus(int32_t medal)
{
    // Medals 1 to 4 give 2,500 to 25,000. Bronze, and any value outside 1 to 4, gives 1,000.
    switch (medal) {
    case 1: return 2500;
    case 2: return 5000;
    case 3: return 10000;
    case 4: return 25000;
    default: return 1000;
    }
}

int32_t INTERMISSION_ComputeMedal(const MedalInputs& in)
{
    // Below the lowest threshold the term is a share of it, never less than
    // a quarter; a share of nothing is a quarter too. The counts come from
    // saved games and map files: the margins below them are taken in 64
    // bits, so that no count overflows.
    auto share = [](int64_t value, int64_t of) {
        // For example, 6 kills against a threshold of 8 give 0.75, and 1 of 8 is raised to 0.25.
        return of > 0 ? std::max(float(value) / float(of), 0.25f) : 0.25f;
    };
    float sum = 0.0f;
    const int32_t k9 = intermission_Threshold(in.monsters, 0.9f), k8 = intermission_Threshold(in.monsters, 0.8f);
    // The kills term is 1 for all kills, 0.75 from 90% of the monsters, 0.5 from 80%, and below
    // that a share of the 80% threshold.
    sum += in.kills == in.monsters ? 1.0f : in.kills >= k9 ? 0.75f : in.kills >= k8 ? 0.5f : share(in.kills, k8);
    const int64_t t = in.treasure, n = in.treasureTotal;
    // The treasure margins are fixed counts, not shares. With 10 in total, 8 found give 0.75, 6
    // give 0.5, and 5 give 5/6, about 0.83.
    sum += t == n ? 1.0f : t >= n - 2 ? 0.75f : t >= n - 4 ? 0.5f : share(t, n - 4);
    const int64_t sec = in.secrets, z = in.secretTotal;
    // Secrets may miss one for 0.75 or two for 0.5.
    sum += sec == z ? 1.0f : sec >= z - 1 ? 0.75f : sec >= z - 2 ? 0.5f : share(sec, z - 2);
    if (in.parTime == -1) {
        // Without a par the time term is a flat 0.25.
        sum += 0.25f;
    } else {
        const int64_t p = in.parTime, p1 = int64_t(std::trunc(1.0625 * double(p))),
                      p2 = int64_t(std::trunc(1.125 * double(p)));
        // With a par of 160 s the limits are 170 and 180 s. A slower run gets 180 divided by its
        // time: 360 s gives 0.5.
        sum += in.time <= p ? 1.0f : in.time <= p1 ? 0.75f : in.time <= p2 ? 0.5f : share(p2, in.time);
    }
    const int32_t q9 = intermission_Threshold(in.parScore, 0.9f), q8 = intermission_Threshold(in.parScore, 0.8f);
    sum += in.points >= in.parScore ? 1.0f : in.points >= q9 ? 0.75f : in.points >= q8 ? 0.5f : share(in.points, q8);
    // The five terms are added up: five 1s give 5, which is RUVOVAZI; 1+1+0.75+0.75+0.5 = 4 is
    // PLATINUM.
    if (sum >= 5.0f)
        return MEDAL_RUVOVAZI;
    if (sum >= 4.0f)
        return MEDAL_PLATINUM;
    if (sum >= 3.0f)
        return MEDAL_GOLD;
    if (sum >= 2.0f)
        return MEDAL_SILVER;
    return MEDAL_BRONZE;
}

void INTERMISSION_Start(const char* nextMap)
{
    IntermissionState& s = intermission_state;
    // Starts only from OFF while the map runs, so repeated calls are ignored.
    if (s.state != INTERMISSION_OFF || MAP_GetMapState() != MAPSTATE_RUNNING)
        return;
    intermission_CopyNextMap(nextMap);
    s.mapIndex = int32_t(PROFILE_GetMapIndex(MAP_GetMapName()));
    s.state = INTERMISSION_CAPTURE;
    s.special = false;
    const MapListEntry* entry = MAP_GetMapInfo();
    const int32_t parTime = entry ? int32_t(entry->info.parTime) : 0;
    // A par below 1 is stored as -1, meaning none.
    s.parTime = parTime < 1 ? -1 : parTime;
    // The map time divided by 60 and truncated gives the seconds the tally uses.
    s.time = int32_t(MAP_GetMapTime() / 60);
    // The par score is clamped to INT32_MAX before the cast, so a large stored value cannot turn
    // negative.
    s.parScore = entry ? int32_t(std::min<uint32_t>(entry->info.parScore, INT32_MAX)) : 0;
    CPlayer* player = PLAYER_GetPlayer();
    // The tally starts from the player's total; each step adds to it.
    s.points = player ? int32_t(player->pointsTotal) : 0;
    intermission_StopSoundGroups();
    SOUND_StopAllSounds();
    if (REPLAY_GetRecordingState() != 0)
        REPLAY_StopRecording();
    if (player) {
        const int32_t add[7] = {INTERMISSION_GetKills(),         INTERMISSION_GetTreasure(),
                                INTERMISSION_GetSecrets(),       INTERMISSION_GetNumMonsters(),
                                INTERMISSION_GetTreasureTotal(), INTERMISSION_GetSecretTotal(),
                                int32_t(MAP_GetMapTime())};
        // This map's counts are added to the run counters 0 to 6 in this order: kills, treasure,
        // secrets, monsters, treasure total, secret total, map time.
        for (int i = 0; i < 7; i++)
            player->runCounters[i] += uint32_t(add[i]);
    }
    GAMESCRIPT_SendEvent("start intermission");
}

void INTERMISSION_StartSpecial(const char* nextMap)
{
    IntermissionState& s = intermission_state;
    if (s.state != INTERMISSION_OFF)
        return;
    intermission_CopyNextMap(nextMap);
    // The special intermission skips the capture and the tally. INTERMISSION_Tick waits its 30
    // ticks, then stores the carried state and leaves.
    s.state = INTERMISSION_SPECIAL;
    s.timer = 0;
    s.special = true;
    intermission_StopSoundGroups();
    SOUND_StartFade(0, 1, 0, 30);
    if (REPLAY_GetRecordingState() != 0)
        REPLAY_StopRecording();
    // Only kills, treasure, secrets and time are added here; the three totals are not.
    if (CPlayer* player = PLAYER_GetPlayer()) {
        player->runCounters[0] += uint32_t(INTERMISSION_GetKills());
        player->runCounters[2] += uint32_t(INTERMISSION_GetSecrets());
        player->runCounters[6] += MAP_GetMapTime();
        player->runCounters[1] += uint32_t(INTERMISSION_GetTreasure());
    }
    GAMESCRIPT_SendEvent("start special intermission");
}

void INTERMISSION_ClearTallies()
{
    IntermissionState& s = intermission_state;
    // parTime becomes 0 here, not the -1 that means no par.
    s.parTime = s.time = s.parScore = s.points = 0;
    s.killsTallied = s.treasureTallied = s.secretsTallied = s.timeTallied = s.scoreShown = 0;
    intermission_ResetCounters();
}

void INTERMISSION_Reset()
{
    intermission_state.state = INTERMISSION_OFF;
    intermission_state.timer = 0;
    INTERMISSION_ClearTallies();
}

void INTERMISSION_Tick()
{
    IntermissionState& s = intermission_state;
    // A pause holds every state, the waits included.
    if (s.state == INTERMISSION_OFF || GAME_IsPaused())
        return;
    if (s.state == INTERMISSION_CAPTURE) {
        // The capture is taken on the first tick after the start.
        intermission_Capture();
        s.state = INTERMISSION_FIRST_STEP;
        s.timer = 0;
        return;
    }
    if (s.state >= INTERMISSION_FIRST_STEP && s.state <= INTERMISSION_LAST_STEP) {
        // Each step state lasts 21 ticks (timer 0 to 20), so the 18 step states take 378 ticks
        // before the wait begins.
        if (s.timer < 20) {
            s.timer++;
            return;
        }
        // Entering the new state runs its step. Going from 19 to 20 reaches the wait, whose entry
        // runs nothing.
        s.state++;
        s.timer = 0;
        if (intermission_STEPS[s.state])
            intermission_STEPS[s.state]();
        return;
    }
    // The wait ends only through INTERMISSION_HandleInput.
    if (s.state == INTERMISSION_WAITING)
        return;
    // Leaving, changing map and special each wait 31 ticks before they act.
    if (s.timer < 30) {
        s.timer++;
        return;
    }
    if (s.state == INTERMISSION_LEAVING) {
        intermission_Leave();
    } else if (s.state == INTERMISSION_CHANGING_MAP) {
        char next[128];
        // Autosaves to the next map unless it is "!credits", then changes map.
        TEXT_Copy(next, s.nextMap);
        if (!TEXT_EqualNoCase(next, "!credits"))
            SAVEDGAME_Autosave(next);
        MAP_ChangeMapOrCredits(next);
        // The sequence turns off and its tallies are cleared only after the change is asked for.
        s.state = INTERMISSION_OFF;
        INTERMISSION_ClearTallies();
    } else if (s.state == INTERMISSION_SPECIAL) {
        // The special path stores the carried state here; the normal path stores it in the medal
        // step.
        PLAYER_StoreCarriedState();
        intermission_Leave();
    }
}

bool INTERMISSION_HandleInput(const InputEvent& event)
{
    IntermissionState& s = intermission_state;
    // Input is taken only from the first step through the wait. Unlike the game-over screen, other
    // states and other keys return false.
    if (s.state < INTERMISSION_FIRST_STEP || s.state > INTERMISSION_WAITING)
        return false;
    if (event.type != INPUTEVENT_PRESSED || (event.code != SPACE_KEY && event.code != PAD_A))
        return false;
    if (s.state == INTERMISSION_WAITING) {
        // A key during the wait starts the 30-tick leave, and the draw code fades to black over
        // it.
        s.state = INTERMISSION_LEAVING;
        s.timer = 0;
        SOUND_StartFade(0, 1, 0, 30);
        return true;
    }
    // Every step whose state has not been entered yet runs once, in order.
    for (int32_t state = s.state + 1; state <= INTERMISSION_LAST_STEP; state++) {
        if (intermission_STEPS[state])
            intermission_STEPS[state]();
    }
    s.state = INTERMISSION_WAITING;
    s.timer = 0;
    SOUND_StopSounds(nullptr, true, 3);
    SOUND_StopSounds(nullptr, false, 3);
    return true;
}

uint32_t INTERMISSION_GetState()
{
    return uint32_t(intermission_state.state);
}

void INTERMISSION_SetState(uint32_t state)
{
    // Only the state changes; the timer keeps counting from where it was.
    intermission_state.state = int32_t(state);
}

void INTERMISSION_OnDeviceReset()
{
    // Retakes the blurred capture whenever the sequence is on.
    if (intermission_state.state != INTERMISSION_OFF)
        intermission_Capture();
}

const IntermissionState& INTERMISSION_GetSequence()
{
    return intermission_state;
}
