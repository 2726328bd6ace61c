// A saved game gives back every number the player saw. E1L1 is played until
// each number the HUD and the statistics page (Tab) show differs from what
// a new game starts with: health and armour (the vest, a rocket's blast),
// lives (the one-up), the score, each weapon's ammunition in the clip and
// out of it (the pistol loaded, fired and reloaded; the shotgun, the pulsar
// and the bazooka, which E1L1 does not hold, summoned at the console and
// fired), the weapon in hand, a power-up (the overdrive, whose red glow is
// what the player sees of it), the map's time, a kill, the coin and the
// secret room. All of it is read off the screen, then F5; then the player
// fires, is hurt, changes weapons, takes the secret room's goblet, kills
// the rest, dies and is revived, so that the numbers read otherwise; then
// F9, and every number read off the screen again reads as at the save; and
// once more after the quicksave is loaded from the main menu's Load Game.
// Then on through the exit: each weapon arrives in E1L2 with the rounds it
// had in reserve (those in its clip stay behind with the map), and E1L2's
// autosave, loaded from Load Game, gives back every number read on arrival.
// Each Load Game row chosen names the map of its save, the score the HUD
// showed at the save and the time the player made it. The sample data holds no keys: there is no key to carry.
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/game_steps.h"

#include "core/angle.h"
#include "core/console.h"
#include "game/play/map_object.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>

namespace {

// What the player read: each number by where it is shown.
using Reading = std::map<std::string, std::string>;

// The rows of the statistics page.
const char* const STATISTICS_ROWS[] = {"Kills", "Treasure", "Secrets", "Time", "Score", "Map Score", "Longest Chain"};

// The weapons with ammunition, by the keys that draw them (the default
// bindings; 1, the hyperblade, uses none).
struct WeaponKey {
    const char* name;
    int scancode;
};
const WeaponKey PISTOL = {"pistol", SDL_SCANCODE_2}, SHOTGUN = {"shotgun", SDL_SCANCODE_3},
                PULSAR = {"pulsar", SDL_SCANCODE_4}, BAZOOKA = {"bazooka", SDL_SCANCODE_5};
const WeaponKey WEAPONS[] = {PISTOL, SHOTGUN, PULSAR, BAZOOKA};

// The row of pick-ups lies along z -110 across the hall; the player walks
// along a line this far south of it and steps up to each.
constexpr double WALK_Z = -220.0;

// The line up the corridor and through its door (x -48 to 48) that the
// player (16 units from his middle to his side) walks, clear of the grunts
// that walk the corridor's middle.
constexpr double CORRIDOR_X = -27.0;

// The overdrive turns the map red: red against the mean of green and blue
// over the 3D scene's pixels. Plain, E1L1 reads about 1; in the overdrive's
// glow about 5.
double Redness(const JourneyImage& image)
{
    double red = 0, rest = 0;
    for (const uint32_t p : image.pixels) {
        red += (p >> 16) & 0xFF;
        rest += (((p >> 8) & 0xFF) + (p & 0xFF)) / 2.0;
    }
    return rest > 0 ? red / rest : 0;
}
constexpr double GLOW = 2.0;

// The backquote, the line and Enter, the backquote.
void TypeAtConsole(CJourney& journey, const std::string& line)
{
    journey.Step(("open the console for \"" + line + "\"").c_str(), [] { GAMEJOURNEY_TypeText("`"); });
    journey.WaitUntil("the console is open", [] { return CONSOLE_GetState() == CONSOLESTATE_OPEN; }, 60);
    journey.Step(("type \"" + line + "\", Enter and close the console").c_str(), [&] {
        GAMEJOURNEY_TypeText(line.c_str());
        GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN);
        journey.Pump(2);
        GAMEJOURNEY_TypeText("`");
    });
    journey.WaitUntil("the console is closed", [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);
}

// Turns toward the spot on the floor, then walks there.
void GoTo(CJourney& journey, const std::string& where, double x, double z)
{
    if (const CPlayer* player = PLAYER_GetPlayer())
        TurnToward(journey, ("turn " + where).c_str(), x, (player->position.y + player->GetEyeHeight()) / 65536.0, z);
    WalkTo(journey, ("walk " + where).c_str(), x, z, 300);
}

// Walks into the first pick-up of that type, steering on the way, until it
// is taken; one taken on the way to another is left at that.
void Take(CJourney& journey, const char* type)
{
    const std::vector<CObject*> found = ObjectsOfType(type);
    const CMapObject* pickup = found.empty() ? nullptr : MAPOBJECT_GetMapObject(found[0]);
    const CPlayer* player = PLAYER_GetPlayer();
    if (!pickup || !player)
        return;
    const double x = pickup->position.x / 65536.0, z = pickup->position.z / 65536.0;
    HoldKeyUntil(journey, (std::string("walk into the ") + type).c_str(), SDL_SCANCODE_W, [&] {
        if (ObjectsOfType(type).empty())
            return true;
        MoveMouseToward(x, (player->position.y + player->GetEyeHeight()) / 65536.0, z);
        return false;
    }, 300);
}

// A pick-up of the row, stepped up to from the line south of it.
void TakeFromTheRow(CJourney& journey, const char* type)
{
    const std::vector<CObject*> found = ObjectsOfType(type);
    const CMapObject* pickup = found.empty() ? nullptr : MAPOBJECT_GetMapObject(found[0]);
    if (!pickup)
        return;
    const double x = pickup->position.x / 65536.0;
    GoTo(journey, std::string("south of the ") + type, x, WALK_Z);
    Take(journey, type);
    GoTo(journey, std::string("back from the ") + type, x, WALK_Z);
}

// Clicks the fire button that many times, a shot's time apart.
void Fire(CJourney& journey, const char* what, int shots)
{
    journey.Step((std::string("fire ") + what).c_str(), [&] {
        for (int shot = 0; shot < shots; ++shot) {
            GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, true);
            journey.Pump(1);
            GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, false);
            journey.Pump(8);
        }
    });
}

void Draw(CJourney& journey, const WeaponKey& weapon)
{
    journey.Step((std::string("press ") + SDL_GetScancodeName(SDL_Scancode(weapon.scancode)) + " for the " +
                  weapon.name).c_str(),
                 [&] { GAMEJOURNEY_PressKey(weapon.scancode); });
    // The weapon in hand lowered, this one raised.
    journey.Pump(20);
}

// The bazooka drawn and a rocket fired at the floor a step ahead: its
// blast hurts the player and throws him back.
void RocketAtHisFeet(CJourney& journey, const char* what)
{
    Draw(journey, BAZOOKA);
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    const uint32_t yaw = uint32_t(player->angles[0]);
    TurnToward(journey, (std::string("look at the floor ahead for ") + what).c_str(),
               player->position.x / 65536.0 + 40 * ANGLE_Sin(yaw), 0,
               player->position.z / 65536.0 + 40 * ANGLE_Cos(yaw));
    Fire(journey, what, 1);
    journey.Pump(10);
}

// Each weapon drawn in turn and its ammunition read off the HUD.
void ReadWeapons(CJourney& journey, const std::string& moment, Reading& read)
{
    for (const WeaponKey& weapon : WEAPONS) {
        Draw(journey, weapon);
        const GamePictureTexts shown = GAMEPICTURE_Read(journey, (moment + " " + weapon.name).c_str());
        const auto ammo = shown.readouts.find("ammo");
        read[std::string(weapon.name) + "'s ammunition"] = ammo == shown.readouts.end() ? "" : ammo->second;
    }
}

// The statistics page, the HUD (the ammunition it shows is the weapon in
// hand's) and whether the map glows red, as they show now; the texts of the
// HUD's picture.
GamePictureTexts ReadScreen(CJourney& journey, const std::string& moment, Reading& read)
{
    journey.Step("press Tab for the statistics", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_TAB); });
    WaitForMenu(journey, "Statistics menu");
    const GamePictureTexts page = GAMEPICTURE_Read(journey, (moment + " statistics").c_str());
    for (const char* row : STATISTICS_ROWS)
        read[std::string("statistics page's ") + row] = page.OnLineOf(row);
    journey.Step("press Tab to play on", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_TAB); });
    journey.WaitUntil("the game runs again", [] { return !GAME_IsPaused() && !MENU_IsMenuOpen(true); }, 400);
    const GamePictureTexts hud = GAMEPICTURE_Read(journey, (moment + " HUD").c_str());
    for (const char* readout : {"health", "armor", "lives", "score", "ammo"})
        read[std::string("HUD's ") + readout] = hud.readouts.count(readout) ? hud.readouts.at(readout) : "";
    JourneyImage scene;
    journey.Step((moment + ": the scene without the HUD").c_str(),
                 [&] { ASSERT_TRUE(GAMEJOURNEY_DrawFrame(scene, true, false)); });
    read["map's glow"] = Redness(scene) > GLOW ? "red" : "none";
    return hud;
}

// Read as soon as the map runs (at a tick a turn, while the map's clock
// still shows the second it started or was saved at): the screen, then
// each weapon's ammunition.
Reading ReadAll(CJourney& journey, const std::string& moment)
{
    Reading read;
    ReadScreen(journey, moment, read);
    GAMEJOURNEY_SetTicksPerPass(4);
    ReadWeapons(journey, moment, read);
    return read;
}

std::string Describe(const Reading& read)
{
    std::string text;
    for (const auto& [where, value] : read)
        text += "  " + where + ": \"" + value + "\"\n";
    return text;
}

// Every value read now as it was read then.
void ExpectAsRead(CJourney& journey, const Reading& then, const Reading& now, const std::string& how)
{
    printf("Journey: %s\n%s", how.c_str(), Describe(now).c_str());
    journey.Step((how + " every number reads as it did").c_str(), [&] {
        for (const auto& [where, value] : then) {
            const auto found = now.find(where);
            EXPECT_EQ(found == now.end() ? "(not read)" : found->second, value) << how << ", the " << where;
        }
    });
}

// The local time of a second as the player's clock reads it, in capitals
// ("WED DEC 16 01:26:33 2026").
std::string ClockTime(time_t second)
{
    tm local{};
    char text[64] = "";
    if (localtime_r(&second, &local))
        strftime(text, sizeof(text), "%a %b %e %H:%M:%S %Y", &local);
    std::string upper = text;
    for (char& c : upper)
        c = char(toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A save as the player made it: the map he was in, the score the HUD
// showed, and the seconds of his clock between the key that saved and the
// game running on.
struct MadeSave {
    std::string map, score;
    time_t from = 0, to = 0;
};

// Back to the title through the pause menu, then the main menu's Load Game
// and the row: it names the map of the save the player made, its score
// and the time he made it; then Enter, and the map it loads runs.
void LoadGame(CJourney& journey, const char* row, const MadeSave& made)
{
    journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    Choose(journey, "Pause menu", "Quit to Title");
    Choose(journey, "End game menu", "Yes");
    journey.WaitUntil("the title shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 2000);
    journey.Step("press Enter at the title", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    // The main menu's rows are pictures, named after their captions.
    Choose(journey, "Main menu", "menuitem_loadgame");
    WaitForMenu(journey, "Load game menu");
    journey.WaitUntil((std::string("go down to ") + row).c_str(), [&] {
        if (SelectedLabel() == row)
            return true;
        GAMEJOURNEY_PressKey(SDL_SCANCODE_DOWN);
        return false;
    }, 40);
    const std::string moment = std::string("Load Game's ") + row;
    const GamePictureTexts shown = GAMEPICTURE_Read(journey, moment.c_str());
    journey.Step((moment + " reads the save the player made").c_str(), [&] {
        // "ENTRANCE HALL (E1L1)", then the score.
        std::string mapText;
        for (const std::string& text : shown.texts)
            if (text.size() > made.map.size() + 2 && text.compare(text.size() - made.map.size() - 2, std::string::npos,
                                                                  "(" + made.map + ")") == 0)
                mapText = text;
        EXPECT_NE(mapText, "") << moment << ": no text names the map " << made.map << " (texts shown: " << shown.All()
                               << ")";
        EXPECT_EQ(shown.OnLineOf(mapText), made.score)
            << moment << ": beside the map, against the score the HUD showed (texts shown: " << shown.All() << ")";
        // The time is stored with the newline that ends it, which the font
        // draws as nothing: read as the player sees it.
        std::vector<std::string> seen;
        for (std::string text : shown.texts) {
            text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
            seen.push_back(text);
        }
        bool dated = false;
        for (time_t second = made.from; second <= made.to && !dated; ++second)
            dated = std::find(seen.begin(), seen.end(), "SAVED ON " + ClockTime(second) + ".") != seen.end();
        EXPECT_TRUE(dated) << moment << ": no text says it was saved on " << ClockTime(made.from) << " (or up to "
                           << ClockTime(made.to) << ") (texts shown: " << shown.All() << ")";
    });
    journey.Step("press Enter", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
    GAMEJOURNEY_SetTicksPerPass(1);
    WaitForPlay(journey, made.map.c_str());
}

} // namespace

TEST(GameJourney, EveryNumberThePlayerSawComesBackWithTheSavedGame)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("saved-numbers", game);
    GAMEJOURNEY_SetTicksPerPass(4);
    WaitForPlay(journey, "E1L1");
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    Reading start;
    ReadScreen(journey, "at the start", start);
    printf("Journey: at the start\n%s", Describe(start).c_str());

    // The pistol straight ahead; the armour, the shells, the coin and the
    // one-up of the row beside it (the medkit stays where it lies).
    Take(journey, "PistolPickup");
    for (const char* pickup : {"ArmorVest", "ShellBox", "Coin", "OneUp"})
        TakeFromTheRow(journey, pickup);
    // Three shots at the south wall, a reload, two shots more.
    TurnToward(journey, "face the south wall", player->position.x / 65536.0, 20, -256);
    Fire(journey, "three pistol shots", 3);
    journey.Step("press R to reload", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_R); });
    journey.Pump(12);
    Fire(journey, "two pistol shots", 2);
    // A grunt shot dead: a kill and its points.
    CMapObject* grunt = NearestMonster("Grunt");
    journey.Step("a grunt is there", [&] { ASSERT_NE(grunt, nullptr); });
    if (grunt)
        ShootDead(journey, "shoot the grunt dead", grunt, 600);

    // The other weapons, summoned where the player looks, east along the
    // line south of the row, and taken; a shell and a few cells fired at
    // the east wall, and a rocket at the floor, which throws him back west.
    for (const char* pickup : {"ShotgunPickup", "PulsarPickup", "BazookaPickup"}) {
        TurnToward(journey, "face the east wall", 256, 40, WALK_Z);
        TypeAtConsole(journey, std::string("summon ") + pickup);
        Take(journey, pickup);
    }
    TurnToward(journey, "face the east wall", 256, 40, WALK_Z);
    Draw(journey, SHOTGUN);
    Fire(journey, "a shell", 1);
    Draw(journey, PULSAR);
    Fire(journey, "a few cells", 3);
    RocketAtHisFeet(journey, "a rocket");

    // From west of the fog box, the target on the east wall, shot, opens the
    // corridor's door for three seconds: up the corridor, left of the grunts
    // that walk its middle, through the door and into the secret room, short
    // of its goblet.
    Draw(journey, PISTOL);
    GoTo(journey, "past the crate", 14, 40);
    GoTo(journey, "west of the fog box", -8, 96);
    TurnToward(journey, "aim at the target on the east wall", 250, 84, -40);
    // A stray shot may have opened it already: it is shut again first.
    journey.WaitUntil("the corridor's door is shut", [] { return ObjectsOfType("SampleDoor").empty(); }, 600);
    ShootUntil(journey, "shoot the target: the door opens", [] { return !ObjectsOfType("SampleDoor").empty(); }, 200);
    const std::vector<SecretZone> secrets = SecretZonesOf("E1L1");
    journey.Step("E1L1 has its secret room", [&] { ASSERT_EQ(secrets.size(), 1u); });
    TurnToward(journey, "turn to the corridor", CORRIDOR_X, 40, 890);
    HoldKeyUntil(journey, "walk into the secret room", SDL_SCANCODE_W, [&] {
        // Steered onto the line a step ahead.
        MoveMouseToward(CORRIDOR_X, (player->position.y + player->GetEyeHeight()) / 65536.0,
                        player->position.z / 65536.0 + 100);
        return !secrets.empty() && PlayerInside(secrets[0]);
    }, 600);

    // Each weapon's ammunition read, the shotgun left in hand; the overdrive
    // summoned and taken.
    Reading saved;
    ReadWeapons(journey, "at the save", saved);
    Draw(journey, SHOTGUN);
    TypeAtConsole(journey, "summon OverdrivePickup");
    Take(journey, "OverdrivePickup");
    // F5 early in a second of the map's clock, so that the statistics page
    // opened at once shows the second the quicksave holds.
    GAMEJOURNEY_SetTicksPerPass(1);
    journey.WaitUntil("a new second of the map's time", [] { return MAP_GetMapTime() % 60 == 2; }, 120);
    MadeSave quicksave{"E1L1", "", time(nullptr), 0};
    journey.Step("press F5", [&] {
        GAMEJOURNEY_PressKey(SDL_SCANCODE_F5);
        journey.Pump(2);
    });
    quicksave.to = time(nullptr);
    const GamePictureTexts atTheSave = ReadScreen(journey, "at the save", saved);
    quicksave.score = saved["HUD's score"];
    GAMEJOURNEY_SetTicksPerPass(4);
    printf("Journey: at the save\n%s", Describe(saved).c_str());
    journey.Step("the game says it saved", [&] {
        EXPECT_TRUE(atTheSave.Shows("Game saved.")) << "texts shown: " << atTheSave.All();
    });
    journey.Step("every number differs from the map's start", [&] {
        for (const auto& [where, value] : start)
            EXPECT_NE(saved[where], value) << "the " << where << " reads at the save as at the start";
    });

    // A shell and pistol shots at the west wall, and a rocket; the goblet;
    // every monster killed; a death and a revive at the start, which takes
    // the power-up; the clock runs on.
    TurnToward(journey, "face the secret room's west wall", -128, 40, player->position.z / 65536.0);
    Fire(journey, "a shell", 1);
    Draw(journey, PISTOL);
    Fire(journey, "two pistol shots", 2);
    RocketAtHisFeet(journey, "another rocket");
    Take(journey, "Goblet");
    TypeAtConsole(journey, "kill_monsters");
    TypeAtConsole(journey, "kill_self");
    journey.WaitUntil("the player is dead", PlayerDead, 120);
    journey.Pump(30);
    journey.Step("press the activate key to revive", [&] { HoldKeyForATurn(journey, SDL_SCANCODE_F); });
    journey.WaitUntil("the player lives again", [] { return PlayerAlive() && GAMESCRIPT_GetFreezeAction() == 0; },
                      1200);
    Reading changed;
    ReadScreen(journey, "after the changes", changed);
    printf("Journey: after the changes\n%s", Describe(changed).c_str());
    journey.Step("what the save gives back was changed", [&] {
        for (const char* where : {"HUD's health", "HUD's armor", "HUD's lives", "HUD's score", "HUD's ammo",
                                  "statistics page's Kills", "statistics page's Treasure", "statistics page's Time",
                                  "map's glow"})
            EXPECT_NE(changed[where], saved[where]) << "the " << where << " reads after the changes as at the save";
    });

    // F9, and the main menu's Load Game.
    journey.Step("press F9", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_F9); });
    journey.WaitUntil("the quicksave loads", [] { return MAP_GetMapState() != MAPSTATE_RUNNING; }, 100);
    GAMEJOURNEY_SetTicksPerPass(1);
    WaitForPlay(journey, "E1L1");
    ExpectAsRead(journey, saved, ReadAll(journey, "after F9"), "after F9");
    LoadGame(journey, "Quicksave", quicksave);
    const Reading loaded = ReadAll(journey, "after Load Game");
    ExpectAsRead(journey, saved, loaded, "after Load Game's quicksave");

    // Through the exit on the secret room's far wall: the tally, E1L2's
    // storyboard, and E1L2, where each weapon holds the reserve it left with.
    TurnToward(journey, "face the exit", 0, 40, 896);
    HoldKeyUntil(journey, "walk into the exit", SDL_SCANCODE_W,
                 [] { return INTERMISSION_GetState() != INTERMISSION_OFF; }, 600);
    GAMEJOURNEY_SetTicksPerPass(8);
    journey.WaitUntil("the tally runs to its end", [] { return INTERMISSION_GetState() == INTERMISSION_WAITING; },
                      3000);
    MadeSave autosave{"E1L2", "", time(nullptr), 0};
    journey.Step("press Space after the tally", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE); });
    GAMEJOURNEY_SetTicksPerPass(1);
    OnToE1L2(journey);
    autosave.to = time(nullptr);
    const Reading arrived = ReadAll(journey, "in E1L2");
    autosave.score = arrived.count("HUD's score") ? arrived.at("HUD's score") : "";
    // The HUD reads "clip / reserve": the reserve is what goes to the next map.
    const auto reserve = [](const Reading& reading, const std::string& where) -> std::string {
        const auto found = reading.find(where);
        if (found == reading.end())
            return "(not read)";
        const size_t slash = found->second.find('/');
        return slash == std::string::npos ? found->second : found->second.substr(slash + 1);
    };
    Reading reservesLeft, reservesArrived;
    for (const WeaponKey& weapon : WEAPONS) {
        const std::string where = std::string(weapon.name) + "'s reserve";
        const std::string ammunition = std::string(weapon.name) + "'s ammunition";
        reservesLeft[where] = reserve(loaded, ammunition);
        reservesArrived[where] = reserve(arrived, ammunition);
    }
    ExpectAsRead(journey, reservesLeft, reservesArrived, "in E1L2");

    // E1L2's autosave, the first of the rotation, from Load Game.
    LoadGame(journey, "Autosave 1", autosave);
    ExpectAsRead(journey, arrived, ReadAll(journey, "after Load Game's autosave"), "after Load Game's autosave");
    GAMEJOURNEY_Stop();
}
