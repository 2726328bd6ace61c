// The achievements a player earns with the sample content, each earned as a
// player earns it and then read where the player reads it. From a fresh
// user folder the player does, one after another, what an achievement's
// name asks (enters the code at the title, views a picture of the gallery,
// finishes a time attack, ...) with the keys and the mouse, going back to
// the main menu each time; there the achievements page (the main menu's
// Achievements row) is read page by page. The badges it shows unlocked that
// it did not show before must be exactly those the player has just earned,
// by their names in the sample data's list of achievements, each with the
// day it was earned; and the stats file of the user folder must hold
// exactly the badges the page shows. On the way every number the player is
// shown is read: each tally of E1L1 against what he did there (the kills he
// made, the treasure he took, the secret room, the HUD's clock as he
// reached the exit), and each attack's leaderboard against his name and
// the result his tally showed. The pages are kept as
// build/tests/journeys/achievements-<run>-*.png.
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/game_steps.h"

#include "game/frontend/menus/menu_items.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/steam/leaderboards.h"
#include "game/play/map_object.h"
#include "game/play/spawner_object.h"
#include "game/play/weapon_object.h"
#include "game/world/object_type.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// An achievement of the sample data's list, as the page names it.
struct Listed {
    std::string apiName, name;
};

// The sample data's list of achievements, in its order (the page's).
std::vector<Listed> SampleAchievements()
{
    std::vector<Listed> listed;
    std::istringstream in(
        TEST_ReadFile(TEST_SourceFolder() / "data" / "scriptdefs" / "services" / "achievements.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        const size_t open = line.find('"'), close = line.find('"', open + 1);
        if (open == std::string::npos || close == std::string::npos)
            continue;
        listed.push_back({line.substr(0, line.find(' ')), line.substr(open + 1, close - open - 1)});
    }
    return listed;
}

using Names = std::set<std::string>;

// The day as the player's calendar gives it, "2026-12-16".
std::string Today()
{
    const time_t now = time(nullptr);
    tm local{};
    char day[16] = "";
    if (localtime_r(&now, &local))
        strftime(day, sizeof(day), "%Y-%m-%d", &local);
    return day;
}

std::string Quoted(const Names& names)
{
    std::string all;
    for (const std::string& name : names)
        all += (all.empty() ? "\"" : ", \"") + name + "\"";
    return all.empty() ? "none" : all;
}

// ESC until the main menu is on top.
void BackToMainMenu(CJourney& journey)
{
    journey.WaitUntil("ESC back to the main menu", [] {
        const CMenu* top = MENU_GetTopMenu();
        if (top && strcmp(top->GetName(), "Main menu") == 0)
            return true;
        if (top && top->GetState() == MENUSTATE_OPEN && MENU_GetPendingAction() == MENUACTION_NONE)
            GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE);
        return false;
    }, 600);
    WaitForMenu(journey, "Main menu");
}

// From the title, Enter to the main menu.
void TitleToMainMenu(CJourney& journey)
{
    journey.WaitUntil("the title shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 3000);
    journey.Pump(10);
    journey.Step("press Enter at the title", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
}

// The achievements page read as the player reads it: the main menu's
// Achievements row, every page of it (Page Down), each achievement's row
// found by its name and read as "UNLOCKED <date>" or "LOCKED". The names it
// shows unlocked; what each row reads, by name, in read when asked.
Names ReadUnlocked(CJourney& journey, const std::vector<Listed>& listed, const std::string& moment,
                   std::map<std::string, std::string>* read = nullptr)
{
    Names unlocked;
    Choose(journey, "Main menu", "menuitem_achievements");
    journey.WaitUntil("the achievements page opens", ACHIEVEMENTS_IsPageOpen, 60);
    std::map<std::string, std::string> status;
    std::string heading;
    const int pages = (int(listed.size()) + 9) / 10;
    for (int page = 0; page < pages && !journey.Failed(); ++page) {
        const GamePictureTexts shown =
            GAMEPICTURE_Read(journey, (moment + " page " + std::to_string(page + 1)).c_str());
        // The count of unlocked achievements beside the page's title.
        for (const std::string& text : shown.texts)
            if (text.find(" OF ") != std::string::npos && text.find("UNLOCKED") != std::string::npos)
                heading = text;
        for (const Listed& row : listed)
            if (std::string read = shown.OnLineOf(row.name); !read.empty() && !status.count(row.name))
                status[row.name] = read;
        GAMEJOURNEY_PressKey(SDL_SCANCODE_PAGEDOWN);
        journey.Pump(2);
    }
    journey.Step("close the achievements page", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    WaitForMenu(journey, "Main menu");
    if (read)
        *read = status;
    if (journey.Failed())
        return unlocked;
    for (const Listed& row : listed) {
        const auto read = status.find(row.name);
        if (read == status.end()) {
            ADD_FAILURE() << moment << ": the achievements page shows no row \"" << row.name << "\"";
            continue;
        }
        if (read->second.rfind("UNLOCKED", 0) == 0)
            unlocked.insert(row.name);
        else
            EXPECT_EQ(read->second, "LOCKED") << moment << ": the row \"" << row.name << "\" reads neither";
    }
    EXPECT_EQ(heading, std::to_string(unlocked.size()) + " OF " + std::to_string(listed.size()) + " UNLOCKED")
        << moment << ": the page's heading against the rows it shows unlocked";
    return unlocked;
}

// The achievements the stats file in the user folder holds, by the names
// the page gives them.
Names Stored(const fs::path& home, const std::vector<Listed>& listed)
{
    Names names;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(home, error)) {
        if (!entry.is_regular_file() || entry.path().filename() != "stats.txt")
            continue;
        std::istringstream in(TEST_ReadFile(entry.path()));
        std::string apiName;
        int achieved = 0;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            if (!(fields >> apiName >> achieved) || achieved != 1)
                continue;
            const auto row = std::find_if(listed.begin(), listed.end(),
                                          [&](const Listed& l) { return l.apiName == apiName; });
            names.insert(row == listed.end() ? apiName : row->name);
        }
    }
    return names;
}

// ---------------------------------------------------------------- play

// What the player did in the map he plays, counted as he does it: the
// monsters he shot dead and the treasure he took.
struct Played {
    int kills = 0, treasure = 0;
};
Played achievements_played;

// The pick-ups a player knows for treasure.
const std::set<std::string> achievements_TREASURE = {"Coin", "Goblet"};

// Shoots dead the monster of that type nearest the player (but the one
// spared), with the pistol in hand.
void ShootTheNearest(CJourney& journey, const char* type = "MapObject", const CMapObject* spared = nullptr)
{
    const CMapObject* monster = NearestMonster(type, spared);
    const std::string step = std::string("shoot the nearest ") + (monster ? monster->type->name : type) + " dead";
    journey.Step((step + ": one stands in the map").c_str(), [&] { ASSERT_NE(monster, nullptr); });
    ShootDead(journey, step.c_str(), monster, 400);
    if (!journey.Failed())
        ++achievements_played.kills;
}

// E1L1 runs: forward to the pistol, which lies straight ahead of the start.
void TakeThePistol(CJourney& journey)
{
    WaitForPlay(journey, "E1L1");
    achievements_played = Played();
    GAMEJOURNEY_SetTicksPerPass(2);
    HoldKeyUntil(journey, "walk forward to the pistol", SDL_SCANCODE_W,
                 [] { return ObjectsOfType("PistolPickup").empty(); }, 400);
}

// The pistol, then that many of the hall's monsters shot dead one after
// another, each well within the kill chain's delay of the one before.
void ChainKills(CJourney& journey, int kills)
{
    TakeThePistol(journey);
    for (int i = 0; i < kills && !journey.Failed(); ++i)
        ShootTheNearest(journey);
}

// E1L1's corridor spawner has sent that many of its grunts into the map.
void WaitForTheSpawner(CJourney& journey, uint32_t grunts)
{
    journey.WaitUntil(("the corridor's spawner has sent " + std::to_string(grunts) + " grunts").c_str(), [grunts] {
        const std::vector<CObject*> spawners = ObjectsOfType("MonsterSpawner");
        return !spawners.empty() && SPAWNER_GetSpawnIndex(spawners[0]) >= grunts;
    }, 600);
}

// Walks into the pick-up of that type.
void TakeThePickup(CJourney& journey, const char* type)
{
    const std::vector<CObject*> pickups = ObjectsOfType(type);
    const CMapObject* pickup = pickups.empty() ? nullptr : MAPOBJECT_GetMapObject(pickups[0]);
    journey.Step((std::string("the ") + type + " lies in the map").c_str(), [&] { ASSERT_NE(pickup, nullptr); });
    if (!pickup)
        return;
    const CPlayer* player = PLAYER_GetPlayer();
    TurnToward(journey, (std::string("face the ") + type).c_str(), pickup->position.x / 65536.0,
               player ? (player->position.y + player->GetEyeHeight()) / 65536.0 : 0.0, pickup->position.z / 65536.0);
    HoldKeyUntil(journey, (std::string("walk into the ") + type).c_str(), SDL_SCANCODE_W,
                 [type] { return ObjectsOfType(type).empty(); }, 300);
    if (!journey.Failed() && achievements_TREASURE.count(type))
        ++achievements_played.treasure;
}

// The tally runs to its end; what it shows, then Space.
GamePictureTexts LeaveTheTally(CJourney& journey, const char* moment)
{
    GAMEJOURNEY_SetTicksPerPass(8);
    journey.WaitUntil((std::string("the tally runs to its end: ") + moment).c_str(),
                      [] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 3000);
    GAMEJOURNEY_SetTicksPerPass(4);
    const GamePictureTexts shown = GAMEPICTURE_Read(journey, moment);
    journey.Step("press Space after the tally", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE); });
    return shown;
}

// What a row of a screen reads right of its label: the value expected
// first, then at most the marker beside it.
void ExpectRow(const GamePictureTexts& shown, const std::string& moment, const std::string& label,
               const std::string& value)
{
    const std::string read = shown.OnLineOf(label);
    EXPECT_TRUE(read == value || read.rfind(value + " ", 0) == 0)
        << moment << ": the " << label << " row reads \"" << read << "\" where the player's play gives \"" << value
        << "...\" (texts shown: " << shown.All() << ")";
}

// A clock of the HUD, "00:11.68", among the texts; empty when none shows.
std::string ClockOf(const GamePictureTexts& shown)
{
    for (const std::string& text : shown.texts)
        if (text.size() == 8 && text[2] == ':' && text[5] == '.' &&
            std::all_of(text.begin(), text.end(), [](char c) { return isdigit(c) || c == ':' || c == '.'; }))
            return text;
    return "";
}

// What the tallies of the attacks showed as the run's result (YOUR TIME,
// YOUR SCORE), by the attack's menu, for their leaderboards.
std::map<std::string, std::string> achievements_tallyResults;

// The ways a map's end is reached in the sample's first map.
enum GobletChoice { LEAVE_THE_GOBLET, TAKE_THE_GOBLET };

// From the hall of E1L1, its pistol in hand: past the crate to the west
// of the fog box, the target on the east wall shot from there (it opens
// the corridor's door for three seconds), up the corridor and through the
// secret room (its goblet taken or not) into the exit panel; then the
// tally.
void ThroughTheSecretRoomToTheExit(CJourney& journey, GobletChoice goblet, const char* tally)
{
    GAMEJOURNEY_SetTicksPerPass(4);
    WalkTo(journey, "walk past the crate", 14, 40, 200);
    WalkTo(journey, "walk west of the fog box", -8, 70, 200);
    TurnToward(journey, "aim at the target on the east wall", 250, 84, -40);
    ShootUntil(journey, "shoot the target: the door opens", [] { return !ObjectsOfType("SampleDoor").empty(); }, 200);
    WalkTo(journey, "walk to the corridor", -8, 300, 200);
    if (goblet == TAKE_THE_GOBLET) {
        WalkTo(journey, "walk through the door into the secret room", -8, 700, 300);
        TakeThePickup(journey, "Goblet");
    }
    TurnToward(journey, "face the exit", 0, 40, 890);
    HoldKeyUntil(journey, "walk into the exit", SDL_SCANCODE_W,
                 [] { return INTERMISSION_GetState() != INTERMISSION_OFF; }, 600);
    // The exit is on the secret room's far wall: the player stands in it.
    const std::vector<SecretZone> secrets = SecretZonesOf("E1L1");
    const int secretsFound = int(std::count_if(secrets.begin(), secrets.end(), PlayerInside));
    // In a time attack the HUD's clock stops as the exit is reached; the
    // player reads it before the tally covers it.
    const bool timeAttack = GAME_GetGameMode() == GAMEMODE_TIMEATTACK;
    std::string clock;
    if (timeAttack) {
        clock = ClockOf(GAMEPICTURE_Read(journey, (std::string("the exit reached before ") + tally).c_str()));
        journey.Step("the HUD shows the time attack's clock", [&] { EXPECT_NE(clock, ""); });
    }
    const GamePictureTexts shown = LeaveTheTally(journey, tally);
    journey.Step("the tally reads what the player did in the map", [&] {
        ExpectRow(shown, tally, "KILLS", std::to_string(achievements_played.kills) + " /");
        ExpectRow(shown, tally, "TREASURE", std::to_string(achievements_played.treasure) + " /");
        ExpectRow(shown, tally, "SECRETS", std::to_string(secretsFound) + " / " + std::to_string(secrets.size()));
        if (clock.size() != 8)
            return;
        // The TIME row counts whole seconds: "0:11" of "00:11.68".
        ExpectRow(shown, tally, "TIME", std::to_string(std::stoi(clock.substr(0, 2))) + ":" + clock.substr(3, 2) +
                                            " /");
        ExpectRow(shown, tally, "YOUR TIME", clock);
    });
    // The result is one text; a record's marker may follow it.
    const auto result = [&](const char* label) {
        const std::string read = shown.OnLineOf(label);
        return read.substr(0, read.find(' '));
    };
    if (timeAttack)
        achievements_tallyResults["Time attack menu"] = result("YOUR TIME");
    else if (GAME_GetGameMode() == GAMEMODE_SCOREATTACK)
        achievements_tallyResults["Score attack menu"] = result("YOUR SCORE");
}

// E1L1 from its start to its exit as a player plays it: the pistol, the
// grunt ahead shot dead, then through the secret room to the exit.
void PlayE1L1ToItsEnd(CJourney& journey, GobletChoice goblet, const char* tally)
{
    TakeThePistol(journey);
    ShootTheNearest(journey, "Grunt");
    ThroughTheSecretRoomToTheExit(journey, goblet, tally);
}

// E1L2 from its start to its exit without a shot (the hyperblade in hand
// all the way, and no monster in the map to fight), its tally, the
// credits, ESC to the run's summary, ESC to the title, Enter to the main
// menu.
void ToTheEpisodesEnd(CJourney& journey, const char* skill)
{
    OnToE1L2(journey);
    GAMEJOURNEY_SetTicksPerPass(4);
    TurnToward(journey, "face E1L2's exit", 0, 60, -1788);
    HoldKeyUntil(journey, "walk to E1L2's exit", SDL_SCANCODE_W,
                 [] { return INTERMISSION_GetState() != INTERMISSION_OFF; }, 2000);
    LeaveTheTally(journey, (std::string("E1L2's tally on ") + skill).c_str());
    journey.WaitUntil("the credits roll", [] { return CREDITS_IsActive(); }, 1200);
    journey.Pump(30);
    journey.Step("press Escape at the credits", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    journey.WaitUntil("the run's summary shows", [] {
        return CREDITS_IsActive() && CREDITS_GetPageIndex() == CREDITS_SUMMARY_PAGE && CREDITS_GetFadeTimer() == 0;
    }, 200);
    GAMEPICTURE_Look(journey, (std::string("the run's summary on ") + skill).c_str());
    journey.Step("press Escape at the summary", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    TitleToMainMenu(journey);
}

// In play: ESC, Quit to Title and Yes, then Enter at the title.
void QuitToTheMainMenu(CJourney& journey)
{
    journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    Choose(journey, "Pause menu", "Quit to Title");
    Choose(journey, "End game menu", "Yes");
    TitleToMainMenu(journey);
}

// A new game of the sample episode at the skill of that row.
void NewGame(CJourney& journey, const char* skill)
{
    Choose(journey, "Main menu", "menuitem_newgame");
    Choose(journey, "Episode menu", "menuitem_maincampaign");
    Choose(journey, "Skill menu", skill);
}

// A time or score attack's menus from the main menu's row, to the Entrance
// Hall's own menu.
struct Attack {
    const char* mainMenuRow;
    const char* menu;
    const char* mapMenu;
    const char* board;
    const char* tally;
    // The label of the player's best beside the attack's list of maps.
    const char* best;
};
const Attack achievements_TIME_ATTACK = {"menuitem_timeattack",          "Time attack menu",
                                         "start time attack map menu",   "Time attack leaderboard menu",
                                         "a time attack's tally",        "BEST TIME:"};
const Attack achievements_SCORE_ATTACK = {"menuitem_scoreattack",         "Score attack menu",
                                          "start score attack map menu",  "Score attack leaderboard menu",
                                          "a score attack's tally",       "HIGH SCORE:"};

void ToTheEntranceHallsAttackMenu(CJourney& journey, const Attack& attack)
{
    Choose(journey, "Main menu", attack.mainMenuRow);
    WaitForMenu(journey, attack.menu);
    journey.Step("press Enter on the Entrance Hall", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, attack.mapMenu);
}

// ---------------------------------------------------------------- what earns

// At the title, the twelve keys of the thirty-lives code, then Enter.
void EnterTheLivesCode(CJourney& journey)
{
    journey.Step("press Escape on the main menu", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    Choose(journey, "Return to title menu", "Yes");
    journey.WaitUntil("the title shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 3000);
    journey.Pump(10);
    journey.Step("type the thirty-lives code", [&] {
        for (const int key : {SDL_SCANCODE_R, SDL_SCANCODE_R, SDL_SCANCODE_S, SDL_SCANCODE_S, SDL_SCANCODE_W,
                              SDL_SCANCODE_F, SDL_SCANCODE_W, SDL_SCANCODE_F, SDL_SCANCODE_C, SDL_SCANCODE_Z,
                              SDL_SCANCODE_C, SDL_SCANCODE_Z}) {
            GAMEJOURNEY_PressKey(key);
            journey.Pump(2);
        }
    });
    journey.Step("press Enter at the title", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
}

void ViewAGalleryPicture(CJourney& journey)
{
    Choose(journey, "Main menu", "menuitem_viewgallery");
    WaitForMenu(journey, "View gallery menu");
    journey.Step("press Enter on the first picture", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    journey.WaitUntil("the picture shows", [] { return MENU_GetGalleryPicture() != nullptr; }, 120);
    GAMEPICTURE_Look(journey, "a gallery picture");
    journey.Step("press Escape at the picture", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    BackToMainMenu(journey);
}

// The player's name as the system knows him: his login name.
std::string LoginName()
{
    char login[260] = "";
    if (getlogin_r(login, sizeof(login)) == 0 && login[0])
        return login;
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : "";
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(toupper(static_cast<unsigned char>(c)));
    return text;
}

// From the map's menu, View Leaderboard, until it lists the run.
void OpenTheLeaderboard(CJourney& journey, const Attack& attack)
{
    Choose(journey, attack.mapMenu, "View Leaderboard");
    WaitForMenu(journey, attack.board);
    journey.WaitUntil("the leaderboard lists the player's run", [] {
        const CMenu* top = MENU_GetTopMenu();
        return !LEADERBOARDS_IsBusy() && top && top->GetItemCount() > 0;
    }, 600);
}

// The attack's leaderboard, from the map's menu, once it lists the run,
// read as the player reads it: the heading names the map he played, and
// the only row is his, first, with the result his tally showed (the time
// as a time, the score as a score). Back on the map's menu.
void ReadTheLeaderboard(CJourney& journey, const Attack& attack)
{
    OpenTheLeaderboard(journey, attack);
    const std::string moment = std::string("the ") + attack.board;
    const GamePictureTexts shown = GAMEPICTURE_Read(journey, moment.c_str());
    const std::string result = achievements_tallyResults[attack.menu];
    journey.Step("the leaderboard shows the player's run as the tally did", [&] {
        EXPECT_TRUE(shown.Shows("(E1L1) - GLOBAL SCORES")) << moment << ": texts shown: " << shown.All();
        EXPECT_NE(result, "") << "the tally showed no result to hold the leaderboard against";
        EXPECT_EQ(Upper(shown.OnLineOf("1.")), Upper(LoginName() + " " + result))
            << moment << ": the first row against the player's name and what his tally showed (texts shown: "
            << shown.All() << ")";
        EXPECT_EQ(shown.OnLineOf("2."), "") << moment << ": a second row, where the player ran once";
    });
    journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    WaitForMenu(journey, attack.mapMenu);
}

void FinishAnAttack(CJourney& journey, const Attack& attack)
{
    ToTheEntranceHallsAttackMenu(journey, attack);
    Choose(journey, attack.mapMenu, "Start Map");
    PlayE1L1ToItsEnd(journey, LEAVE_THE_GOBLET, attack.tally);
    WaitForMenu(journey, attack.mapMenu);
    ReadTheLeaderboard(journey, attack);
    // The list of the attack's maps, the Entrance Hall selected: the run is
    // the player's best there.
    journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    WaitForMenu(journey, attack.menu);
    const std::string moment = std::string("the ") + attack.menu;
    const GamePictureTexts list = GAMEPICTURE_Read(journey, moment.c_str());
    journey.Step("the list shows the run as the player's best", [&] {
        EXPECT_EQ(list.OnLineOf(attack.best), achievements_tallyResults[attack.menu])
            << moment << ": beside " << attack.best << ", against what the tally showed (texts shown: " << list.All()
            << ")";
    });
    BackToMainMenu(journey);
}

void FinishATimeAttack(CJourney& journey)
{
    FinishAnAttack(journey, achievements_TIME_ATTACK);
}

void FinishAScoreAttack(CJourney& journey)
{
    FinishAnAttack(journey, achievements_SCORE_ATTACK);
}

void WatchALeaderboardReplay(CJourney& journey)
{
    ToTheEntranceHallsAttackMenu(journey, achievements_TIME_ATTACK);
    OpenTheLeaderboard(journey, achievements_TIME_ATTACK);
    GAMEPICTURE_Look(journey, "the time attack's leaderboard");
    journey.Step("press Enter on the run", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    journey.WaitUntil("the replay plays", [] { return REPLAY_GetPlaybackState() != 0; }, 1200);
    LeaveTheTally(journey, "the replay's tally");
    BackToMainMenu(journey);
}

void FinishE1L1ForGold(CJourney& journey)
{
    NewGame(journey, "menuitem_casual");
    PlayE1L1ToItsEnd(journey, LEAVE_THE_GOBLET, "E1L1's tally on Casual");
    OnToE1L2(journey);
    QuitToTheMainMenu(journey);
}

void BeatE1L1sHighScore(CJourney& journey)
{
    NewGame(journey, "menuitem_casual");
    PlayE1L1ToItsEnd(journey, TAKE_THE_GOBLET, "E1L1's tally with the goblet");
    OnToE1L2(journey);
    QuitToTheMainMenu(journey);
}

void ChainFourKills(CJourney& journey)
{
    NewGame(journey, "menuitem_casual");
    ChainKills(journey, 4);
    journey.WaitUntil("the chain runs out", [] { return PLAYER_GetPlayer() && PLAYER_GetPlayer()->killChain == 0; },
                      200);
    // The HUD shows the chain's result and pays it.
    journey.Pump(60);
    GAMEPICTURE_Look(journey, "a chain of four paid");
    QuitToTheMainMenu(journey);
}

// The hyperblade in hand, the right button (the chain finisher) held
// until the blade has been raised and swings it (the blade takes no order
// while it is raised), or until the chain has run out; with the spared
// monster, only once it has come within the blade's reach, turning to face
// it.
void SwingTheFinisher(CJourney& journey, const CMapObject* at = nullptr)
{
    journey.Step("press 1 for the hyperblade", [&] { HoldKeyForATurn(journey, SDL_SCANCODE_1); });
    CPlayer* player = PLAYER_GetPlayer();
    journey.WaitUntil("hold the right button: the blade ends the chain", [&] {
        if (!player || player->killChain == 0)
            return true;
        double distance = 0;
        if (at) {
            MoveMouseToward(at->position.x / 65536.0, (player->position.y + player->GetEyeHeight()) / 65536.0,
                            at->position.z / 65536.0);
            const double dx = (at->position.x - player->position.x) / 65536.0;
            const double dz = (at->position.z - player->position.z) / 65536.0;
            distance = std::sqrt(dx * dx + dz * dz);
        }
        GAMEJOURNEY_MouseButton(SDL_BUTTON_RIGHT, distance < 110.0);
        return false;
    }, 300);
    GAMEJOURNEY_MouseButton(SDL_BUTTON_RIGHT, false);
    journey.Pump(30);
}

void FinishAChainWithTheBlade(CJourney& journey)
{
    NewGame(journey, "menuitem_casual");
    ChainKills(journey, 3);
    SwingTheFinisher(journey);
    GAMEPICTURE_Look(journey, "the chain finished with the blade");
    QuitToTheMainMenu(journey);
}

// A grunt the spawner has just sent up the corridor has not seen the
// player: three of the hall's monsters shot dead one after another (two
// grunts and the sentry), then, west of the fog box, the blade's finisher
// swung at the grunt as it comes within reach.
void CutDownAnUnawareGrunt(CJourney& journey)
{
    NewGame(journey, "menuitem_casual");
    TakeThePistol(journey);
    WaitForTheSpawner(journey, 1);
    // The newcomer is the grunt in the corridor, north of the hall.
    const CMapObject* unaware = nullptr;
    for (CObject* object : ObjectsOfType("Grunt"))
        if (const CMapObject* grunt = MAPOBJECT_GetMapObject(object); grunt && grunt->position.z > (256 << 16))
            unaware = grunt;
    journey.Step("a grunt comes down the corridor", [&] { ASSERT_NE(unaware, nullptr); });
    if (!unaware)
        return;
    for (const char* type : {"Grunt", "Grunt", "Sentry"})
        ShootTheNearest(journey, type, unaware);
    WalkTo(journey, "walk west of the fog box", -24, 60, 200);
    SwingTheFinisher(journey, unaware);
    journey.Step("the grunt is down", [&] { EXPECT_LE(unaware->health, 0); });
    GAMEPICTURE_Look(journey, "an unaware grunt cut down");
    QuitToTheMainMenu(journey);
}

void FinishTheEpisodeOnMedium(CJourney& journey)
{
    NewGame(journey, "menuitem_medium");
    PlayE1L1ToItsEnd(journey, LEAVE_THE_GOBLET, "E1L1's tally on Medium");
    ToTheEpisodesEnd(journey, "Medium");
}

// E1L1 on Hardcore cleared as fast as the player can: the pistol, every
// monster shot dead (the hall's, then the spawner's two), the coin taken,
// then through the secret room, its goblet taken, to the exit; then E1L2
// and the episode's end, after which the main menu says the bonus skill
// is there.
void ClearTheEpisodeOnHardcore(CJourney& journey)
{
    NewGame(journey, "menuitem_hardcore");
    ChainKills(journey, 3);
    WaitForTheSpawner(journey, 2);
    ShootTheNearest(journey);
    ShootTheNearest(journey);
    journey.Step("no monster is left standing", [] { EXPECT_EQ(NearestMonster(), nullptr); });
    TakeThePickup(journey, "Coin");
    ThroughTheSecretRoomToTheExit(journey, TAKE_THE_GOBLET, "E1L1's tally on Hardcore");
    ToTheEpisodesEnd(journey, "Hardcore");
    WaitForMenu(journey, "Skill unlocked menu");
    GAMEPICTURE_Look(journey, "a new skill unlocked");
    journey.Step("press Enter for OK", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
}

// The skill that the episode's end on Hardcore unlocked.
void FinishTheEpisodeOnInsane(CJourney& journey)
{
    NewGame(journey, "menuitem_bullshit");
    PlayE1L1ToItsEnd(journey, LEAVE_THE_GOBLET, "E1L1's tally on Insane");
    ToTheEpisodesEnd(journey, "Insane");
}

// What the player does, and the achievements that earns by their names in
// the sample data's list.
struct Earning {
    const char* does;
    void (*play)(CJourney& journey);
    Names badges;
};

// The earnings in three runs, each from a fresh user folder, that need
// nothing of one another, so that they play side by side. Within a run the
// order matters: the replay watched is the time attack's, the high score
// beaten is the gold medal's, and the bonus skill is the one the episode's
// end on Hardcore unlocks.
struct Run {
    const char* name;
    std::vector<Earning> earnings;
};

const Run achievements_RUNS[] = {
    {"TheTitleTheGalleryAndTheAttacksOnTheirLeaderboards",
     {
         {"enter the thirty-lives code at the title", EnterTheLivesCode, {"Old Habits"}},
         {"view a picture of the gallery", ViewAGalleryPicture, {"Art Lover"}},
         {"finish E1L1 in a time attack", FinishATimeAttack, {"Against the Clock"}},
         {"watch the time attack's replay from its leaderboard", WatchALeaderboardReplay, {"Student"}},
         {"finish E1L1 in a score attack", FinishAScoreAttack, {"For the Points"}},
     }},
    {"E1L1OnCasual",
     {
         // Casual allows gold at best; every term but the kills' is met.
         {"finish E1L1 of a new game on Casual with a gold medal", FinishE1L1ForGold, {"Golden"}},
         {"finish E1L1 again, the goblet taken too: a higher score", BeatE1L1sHighScore, {"Personal Best"}},
         {"shoot four monsters dead one after another and let the chain run out", ChainFourKills, {"Chain of Four"}},
         {"shoot three monsters dead one after another and end the chain with the hyperblade's finisher",
          FinishAChainWithTheBlade,
          {"Finisher"}},
         {"cut down with the hyperblade a grunt that has not seen the player", CutDownAnUnawareGrunt, {"Patience"}},
     }},
    {"TheEpisodeOnEachSkill",
     {
         // Medium allows platinum, which is gold or better; E1L2 holds no
         // monster to shoot or to leave whole, and the run found E1L1's
         // secret, took less than an hour and needed no continue.
         {"finish the episode on Medium, E1L2 without a shot",
          FinishTheEpisodeOnMedium,
          {"Golden", "Platinum", "Only the Blade", "Nothing Whole", "Every Corner", "In a Hurry", "No Second Chances",
           "Seasoned"}},
         // Hardcore allows the highest medal: every kill, treasure and
         // secret of E1L1 within its par minute and over its par score; the
         // run holds every kill and treasure of the episode, and finishing
         // it unlocks the bonus skill. Its score beats the Medium run's.
         {"clear E1L1 on Hardcore within its par time, then finish the episode",
          ClearTheEpisodeOnHardcore,
          {"Beyond Platinum", "Nobody Left", "Every Coin", "Hardened", "Personal Best"}},
         {"finish the episode on the bonus skill", FinishTheEpisodeOnInsane, {"Unreasonable"}},
     }},
};

class AchievementsJourney : public testing::TestWithParam<Run>
{
};

void PrintTo(const Run& run, std::ostream* out)
{
    *out << run.name;
}

} // namespace

TEST_P(AchievementsJourney, EachAchievementThePlayerEarnsShowsUnlockedOnThePage)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path());
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey(("achievements-" + std::string(GetParam().name)).c_str(), game);
    const std::vector<Listed> listed = SampleAchievements();
    ASSERT_EQ(listed.size(), size_t(ACHIEVEMENTS_COUNT)) << "the sample data's list of achievements";

    GAMEJOURNEY_SetTicksPerPass(4);
    TitleToMainMenu(journey);
    Names before = ReadUnlocked(journey, listed, "at start-up");
    EXPECT_EQ(before, Names()) << "a fresh user folder's achievements page shows " << Quoted(before) << " unlocked";
    for (const Earning& earning : GetParam().earnings) {
        const std::string dayBefore = Today();
        earning.play(journey);
        if (journey.Failed())
            break;
        const std::string dayAfter = Today();
        std::map<std::string, std::string> rows;
        const Names after = ReadUnlocked(journey, listed, std::string("after ") + earning.does, &rows);
        Names earned;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::inserter(earned, earned.end()));
        EXPECT_EQ(earned, earning.badges) << "after the player did \"" << earning.does
                                          << "\" the achievements page shows newly unlocked " << Quoted(earned)
                                          << " where the player earned " << Quoted(earning.badges);
        // Each badge earned says the day the player earned it.
        for (const std::string& name : earned)
            EXPECT_TRUE(rows[name] == "UNLOCKED " + dayBefore || rows[name] == "UNLOCKED " + dayAfter)
                << "after the player did \"" << earning.does << "\" the row \"" << name << "\" reads \"" << rows[name]
                << "\" where he earned it on " << dayAfter;
        // The stats file, written by the services layer's worker, holds
        // what the page shows.
        for (int turn = 0; turn < 600 && Stored(home.Path(), listed) != after; ++turn)
            journey.Pump();
        EXPECT_EQ(Stored(home.Path(), listed), after)
            << "after the player did \"" << earning.does << "\" the stats file holds "
            << Quoted(Stored(home.Path(), listed)) << " where the page shows " << Quoted(after) << " unlocked";
        before = after;
    }
    GAMEJOURNEY_Stop();
}

INSTANTIATE_TEST_SUITE_P(ThreeRuns, AchievementsJourney, testing::ValuesIn(achievements_RUNS),
                         [](const testing::TestParamInfo<Run>& run) { return std::string(run.param.name); });
