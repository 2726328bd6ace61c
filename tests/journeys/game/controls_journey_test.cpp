// Every control a player has, driven once in E1L1 with the key or button
// the game's own menus show for it, and what the player then sees checked:
// the Control Settings menu's rows (each with the key it shows, the
// Screenshot row bound there first, as a player binds it), the Gamepad
// menu's rows on a game pad plugged in, and the keys without a row (reload
// and brightness, bound by default; the game's own pause and console keys).
// The player carries all five weapons, taken in an order other than the
// menu's, so that next and previous weapon (the wheel and the pad's Y and
// B) must step through the order the menu's weapon rows give, wrapping at
// both ends. One game start for the whole table; a line is printed per
// action.
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/game_steps.h"

#include "core/angle.h"
#include "core/bindings.h"
#include "core/console.h"
#include "core/input.h"
#include "game/frontend/menus/menu_items.h"
#include "game/play/map_object.h"
#include "game/world/object_type.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the player gathered: the pistol's pick-up (24 bullets, loaded in
// clips of 12), then the weapons and ammunition typed with "give", and what
// the HUD's ammunition readout therefore shows with each weapon in hand
// (the clip and the rest, or what is carried and the most that can be:
// 50 shells, 360 cells, 40 rockets by the sample data's definitions). The
// hyperblade, carried from the start, uses none.
struct Gathered {
    const char* weapon;
    const char* typed; // the console lines that gave it; null for a pick-up
    const char* ammo;  // the readout with it in hand
};
const Gathered GATHERED[] = {
    {"Pistol", nullptr, "12 / 12"},
    {"Bazooka", "give bazooka; give rocketammo 5", "5 / 40"},
    {"Pulsar", "give pulsar; give pulsecellammo 30", "30 / 360"},
    {"Shotgun", "give shotgun; give shellammo 8", "8 / 50"},
};

// Where the journey's actions come from.
enum class Device {
    MENU_KEY,   // the key the Control Settings menu's row shows
    PAD_BUTTON, // the pad button whose Gamepad menu row shows the action
    BOUND_KEY,  // the key bound to the command, which has no row (or the game's own key)
    PAD_BOUND,  // the pad button bound to the command, which has no menu row
};

// What the player must see after the action.
enum class Effect {
    DRAWS,      // the weapon named (the row's label, or the case's weapon) drawn, its ammunition shown
    STEPS,      // the weapon after (+1) or before (-1) the one in hand, in the menu's order
    FIRES,      // one shot: one bullet fewer in the clip
    RELOADS,    // the clip filled again from the rest
    FINISHES,   // the shotgun's chain finisher: a slug flies, no shell is spent
    MOVES,      // the player moves toward arg degrees right of the view
    JUMPS,      // the eyes rise and come down again
    CROUCHES,   // the eyes sink while held and rise again
    LOOKS,      // the mouse turns the view as the menu's Invert Mouse row says
    AIMS,       // the view turns onto the middle of the grunt under the crosshair
    ACTIVATES,  // the switch faced turns from red to green
    QUICKSAVES, // "Game saved."
    QUICKLOADS, // the map as it was saved: the player where he saved, the switch red again
    SCREENSHOT, // a picture of the screen in the user folder
    BRIGHTENS,  // the picture brighter
    PAUSES,     // the pause menu shown, the game held, and gone again
    CONSOLE,    // the console down, and up again
};

// The world stands still for a case (the cheats menu's Freeze Mode, typed)
// where a roaming grunt would jostle the player or walk off the crosshair.
constexpr bool STILL_WORLD = true;

struct ControlCase {
    Device device;
    const char* action; // the row's label or action, the command, or the key's name
    Effect effect;
    int arg = 0;
    const char* weapon = nullptr; // for DRAWS without a row named after the weapon
    bool stillWorld = false;
};

const ControlCase CASES[] = {
    // The keyboard and mouse, by the Control Settings menu.
    {Device::MENU_KEY, "Hyperblade", Effect::DRAWS},
    {Device::MENU_KEY, "Bazooka", Effect::DRAWS},
    {Device::MENU_KEY, "Shotgun", Effect::DRAWS},
    {Device::MENU_KEY, "Pulsar", Effect::DRAWS},
    {Device::MENU_KEY, "Previous Weapon", Effect::STEPS, -1},
    {Device::MENU_KEY, "Previous Weapon", Effect::STEPS, -1},
    {Device::MENU_KEY, "Previous Weapon", Effect::STEPS, -1},
    {Device::MENU_KEY, "Previous Weapon", Effect::STEPS, -1},
    {Device::MENU_KEY, "Next Weapon", Effect::STEPS, +1},
    {Device::MENU_KEY, "Next Weapon", Effect::STEPS, +1},
    {Device::MENU_KEY, "Fire", Effect::FIRES},
    {Device::BOUND_KEY, "weapon_reload", Effect::RELOADS},
    {Device::MENU_KEY, "Shotgun", Effect::DRAWS},
    {Device::MENU_KEY, "Chain Finisher", Effect::FINISHES},
    {Device::MENU_KEY, "Pistol", Effect::DRAWS},
    {Device::MENU_KEY, "Forward", Effect::MOVES, 0, nullptr, STILL_WORLD},
    {Device::MENU_KEY, "Right", Effect::MOVES, 90, nullptr, STILL_WORLD},
    {Device::MENU_KEY, "Backward", Effect::MOVES, 180, nullptr, STILL_WORLD},
    {Device::MENU_KEY, "Left", Effect::MOVES, 270, nullptr, STILL_WORLD},
    {Device::MENU_KEY, "Jump / Move Up", Effect::JUMPS, 0, nullptr, STILL_WORLD},
    {Device::MENU_KEY, "Crouch / Move Down", Effect::CROUCHES, 0, nullptr, STILL_WORLD},
    {Device::MENU_KEY, "Invert Mouse", Effect::LOOKS, 0, nullptr, STILL_WORLD},
    // The game pad, by the Gamepad menu, and its d-pad's weapons.
    {Device::PAD_BUTTON, "Previous Weapon", Effect::STEPS, -1},
    {Device::PAD_BUTTON, "Next Weapon", Effect::STEPS, +1},
    {Device::PAD_BUTTON, "Fire", Effect::FIRES},
    {Device::PAD_BOUND, "weapon_change shotgun", Effect::DRAWS, 0, "Shotgun"},
    {Device::PAD_BUTTON, "Chain Finisher", Effect::FINISHES},
    {Device::PAD_BOUND, "weapon_change pistol", Effect::DRAWS, 0, "Pistol"},
    {Device::PAD_BUTTON, "Jump", Effect::JUMPS, 0, nullptr, STILL_WORLD},
    {Device::PAD_BUTTON, "Crouch", Effect::CROUCHES, 0, nullptr, STILL_WORLD},
    {Device::PAD_BUTTON, "Aim Lock", Effect::AIMS, 0, nullptr, STILL_WORLD},
    // At the switch on the west wall: saved with its lamp red, used with the
    // keyboard, the save restored, used again with the pad.
    {Device::MENU_KEY, "Quicksave", Effect::QUICKSAVES},
    {Device::MENU_KEY, "Activate", Effect::ACTIVATES},
    {Device::MENU_KEY, "Quickload", Effect::QUICKLOADS},
    {Device::PAD_BUTTON, "Activate", Effect::ACTIVATES},
    {Device::MENU_KEY, "Screenshot", Effect::SCREENSHOT},
    {Device::BOUND_KEY, "vid_bumpbrightness", Effect::BRIGHTENS},
    {Device::BOUND_KEY, "escape", Effect::PAUSES},
    {Device::BOUND_KEY, "`", Effect::CONSOLE},
};

// The switch on the west wall (the map's source): its face, and a spot a
// step in front of it.
constexpr double SWITCH_X = -256, SWITCH_Y = 48, SWITCH_Z = 112;
constexpr double AT_SWITCH_X = -200, AT_SWITCH_Z = 112;

// The binary angle of a turn of that many degrees.
int32_t Degrees(double degrees)
{
    return int32_t(std::lround(degrees / 360.0 * 4294967296.0));
}

double ToDegrees(int32_t angle)
{
    return double(angle) * 360.0 / 4294967296.0;
}

struct Point {
    double x, y, z;
};

Point Place(const CPlayer& player)
{
    return {player.position.x / 65536.0, player.position.y / 65536.0, player.position.z / 65536.0};
}

double Eyes(const CPlayer& player)
{
    return (double(player.position.y) + player.GetEyeHeight()) / 65536.0;
}

// The level direction at that yaw, on the map's floor (x, z): the harness
// turns the view right by raising the yaw, as the mouse moved right does.
void Heading(int32_t yaw, double& x, double& z)
{
    const double radians = ToDegrees(yaw) * M_PI / 180.0;
    x = std::sin(radians);
    z = std::cos(radians);
}

// The share of the centre of the picture (a third of its width and height)
// whose pixels are red, and green: the switch's lamp.
void LampColours(const JourneyImage& image, double& red, double& green)
{
    size_t reds = 0, greens = 0, all = 0;
    for (uint32_t y = image.height / 3; y < image.height * 2 / 3; ++y)
        for (uint32_t x = image.width / 3; x < image.width * 2 / 3; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // Lit dimly by the map's light.
            reds += r >= 24 && r > 2 * g && r > 2 * b;
            greens += g >= 24 && g > 2 * r && g > 2 * b;
            ++all;
        }
    red = all ? double(reds) / double(all) : 0;
    green = all ? double(greens) / double(all) : 0;
}

class ControlsJourney {
public:
    ControlsJourney(CJourney& journey, const fs::path& userFolder) : m_journey(journey), m_userFolder(userFolder) {}

    void Gather();
    void ReadControlSettings();
    void ReadGamepadSettings();
    void Run(const ControlCase& c);

private:
    uint16_t CodeFor(const ControlCase& c, std::string& shown);
    void Press(uint16_t code, int turns = 1);
    void ChooseRow(const char* label, uint16_t down, uint16_t choose);
    void LeaveMenus(const char* name, uint16_t back);
    void StandStill();
    GamePictureTexts Look(const std::string& moment);
    void ExpectWeapon(const ControlCase& c, const std::string& expected, const GamePictureTexts& seen);
    void ExpectAmmo(const ControlCase& c, int clip, int rest, const GamePictureTexts& seen);
    void EnsureAtSwitch();
    JourneyImage LookAtSwitch(const std::string& moment, double& red, double& green);
    static int Clip(const std::string& readout, int& rest);

    void Draws(const ControlCase& c, uint16_t code);
    void Steps(const ControlCase& c, uint16_t code);
    void ChangesClip(const ControlCase& c, uint16_t code);
    void Finishes(const ControlCase& c, uint16_t code);
    void Moves(const ControlCase& c, uint16_t code);
    void Jumps(const ControlCase& c, uint16_t code);
    void Crouches(const ControlCase& c, uint16_t code);
    void Looks();
    void Aims(const ControlCase& c, uint16_t code);
    void Activates(const ControlCase& c, uint16_t code);
    void Quicksaves(const ControlCase& c, uint16_t code);
    void Quickloads(const ControlCase& c, uint16_t code);
    void Screenshot(const ControlCase& c, uint16_t code);
    void Brightens(const ControlCase& c, uint16_t code);
    void Pauses(const ControlCase& c, uint16_t code);
    void Console();

    CJourney& m_journey;
    fs::path m_userFolder;
    // The Control Settings menu's rows as shown: label, then the key.
    std::map<std::string, std::string> m_keys;
    // Its weapon rows in its order, "Hyperblade" first.
    std::vector<std::string> m_weaponRows;
    std::string m_invertMouse;
    // The Gamepad menu's button rows as shown: action, then button.
    std::map<std::string, uint16_t> m_padButtons;
    // The weapon the player last saw in his hand, the ammunition readout
    // each weapon shows after what the player gathered, fired and loaded,
    // and what the action did.
    std::string m_inHand;
    std::map<std::string, std::string> m_ammo;
    std::string m_result;
    // The key or button of the action under way, as its row or binding names
    // it.
    std::string m_key;
    // Where the quicksave was made.
    Point m_saved{};
    int m_case = 0;
    bool m_stillWorld = false;
};

void ControlsJourney::Press(uint16_t code, int turns)
{
    GAMEJOURNEY_Input(code, true);
    m_journey.Pump(turns);
    GAMEJOURNEY_Input(code, false);
    m_journey.Pump(1);
}

// Invulnerable, the player walks to the pistol and types the other weapons
// in; then the monsters ignore him and the finisher is always at hand (the
// cheats menu's rows, typed). Ignored by the monsters, a player can pick
// nothing up: the sample pick-ups give only to whoever they can target.
void ControlsJourney::Gather()
{
    TypeLinesAtConsole(m_journey, {"cht_invulnerable 1"});
    HoldKeyUntil(m_journey, "walk forward to the pistol", SDL_SCANCODE_W,
                 [] { return ObjectsOfType("PistolPickup").empty(); }, 400);
    m_journey.Pump(10);
    std::vector<std::string> lines = {"cht_notarget 1", "cht_allowfinisher 1"};
    for (const Gathered& gathered : GATHERED)
        if (gathered.typed)
            lines.push_back(gathered.typed);
    TypeLinesAtConsole(m_journey, lines);
    m_journey.Pump(10);
    // The last weapon given is in hand.
    m_inHand = std::end(GATHERED)[-1].weapon;
    for (const Gathered& gathered : GATHERED)
        m_ammo[gathered.weapon] = gathered.ammo;
    m_ammo["Hyperblade"] = "";
    // The shots go at the south wall, away from the grunts.
    if (const CPlayer* player = PLAYER_GetPlayer())
        TurnToward(m_journey, "face the south wall", player->position.x / 65536.0, Eyes(*player), -256);
}

// Down (the menu's "down" input) until the row with that label is the one
// highlighted, then the choose input.
void ControlsJourney::ChooseRow(const char* label, uint16_t down, uint16_t choose)
{
    m_journey.WaitUntil((std::string("the row \"") + label + "\" is highlighted").c_str(), [&] {
        const CMenu* top = MENU_GetTopMenu();
        const CMenuItem* row = top ? top->GetItem(top->GetSelectedIndex()) : nullptr;
        if (row && strcmp(row->GetLabel(), label) == 0)
            return true;
        Press(down);
        return false;
    }, 60);
    m_journey.Step((std::string("choose \"") + label + "\"").c_str(), [&] { Press(choose); });
}

// Escape, Settings, Control Settings: the rows and the keys they show; the
// Screenshot row, which no key has at first, is bound to F12 there.
void ControlsJourney::ReadControlSettings()
{
    const uint16_t down = INPUT_GetKeyCode("down arrow"), enter = INPUT_GetKeyCode("enter");
    m_journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    WaitForMenu(m_journey, "Pause menu");
    ChooseRow("Settings", down, enter);
    WaitForMenu(m_journey, "Settings menu");
    ChooseRow("Control Settings", down, enter);
    WaitForMenu(m_journey, "Control settings menu");
    m_journey.Step("read the Control Settings menu", [&] {
        const CMenu* menu = MENU_GetTopMenu();
        ASSERT_NE(menu, nullptr);
        bool weapons = false;
        for (uint32_t i = 0; i < menu->GetItemCount(); ++i) {
            CMenuItem* row = menu->GetItem(i);
            MenuItemValue value{};
            row->GetValueText(value);
            m_keys[row->GetLabel()] = value.text;
            printf("Controls: the Control Settings menu shows \"%s\" on \"%s\"\n", row->GetLabel(), value.text);
            // The weapon rows: from the melee weapon's to the one before
            // "Next Weapon".
            weapons = (weapons || strcmp(row->GetLabel(), "Hyperblade") == 0) &&
                      strcmp(row->GetLabel(), "Next Weapon") != 0;
            if (weapons)
                m_weaponRows.push_back(row->GetLabel());
        }
        m_invertMouse = m_keys["Invert Mouse"];
        EXPECT_EQ(m_weaponRows, (std::vector<std::string>{"Hyperblade", "Pistol", "Shotgun", "Pulsar", "Bazooka"}))
            << "the weapon rows of the Control Settings menu";
        EXPECT_EQ(m_keys["Screenshot"], "???") << "the Screenshot row's key before it is bound";
    });
    Look("the Control Settings menu");
    ChooseRow("Screenshot", down, enter);
    WaitForMenu(m_journey, "Enter binding menu");
    m_journey.Step("press F12 for the Screenshot row", [&] { Press(INPUT_GetKeyCode("f12")); });
    WaitForMenu(m_journey, "Control settings menu");
    m_journey.Step("the Screenshot row shows F12", [&] {
        const CMenu* menu = MENU_GetTopMenu();
        ASSERT_NE(menu, nullptr);
        CMenuItem* row = menu->GetItem(menu->GetSelectedIndex());
        ASSERT_NE(row, nullptr);
        MenuItemValue value{};
        row->GetValueText(value);
        EXPECT_STREQ(row->GetLabel(), "Screenshot");
        EXPECT_STREQ(value.text, "f12");
        m_keys["Screenshot"] = value.text;
    });
    Look("the Screenshot row bound");
    LeaveMenus("Escape", INPUT_GetKeyCode("escape"));
}

// The back input, menu after menu, until the game runs again.
void ControlsJourney::LeaveMenus(const char* name, uint16_t back)
{
    m_journey.WaitUntil((std::string(name) + " leads back to the game").c_str(), [&] {
        if (!MENU_IsMenuOpen(true) && !GAME_IsPaused())
            return true;
        if (const CMenu* top = MENU_GetTopMenu(); top && top->GetState() == MENUSTATE_OPEN)
            Press(back);
        return false;
    }, 200);
}

// A pad plugged in: Start, Settings, Gamepad Settings, with the pad; the
// action each button row shows. Then B back to the game.
void ControlsJourney::ReadGamepadSettings()
{
    m_journey.Step("plug in a game pad", [] { ASSERT_TRUE(GAMEJOURNEY_PlugInPad()) << SDL_GetError(); });
    m_journey.Pump(2);
    const uint16_t start = INPUT_GetKeyCode("gamepad_start"), down = INPUT_GetKeyCode("gamepad_dpad_down"),
                   a = INPUT_GetKeyCode("gamepad_a"), b = INPUT_GetKeyCode("gamepad_b");
    m_journey.Step("press Start on the pad", [&] { Press(start); });
    WaitForMenu(m_journey, "Pause menu");
    ChooseRow("Settings", down, a);
    WaitForMenu(m_journey, "Settings menu");
    ChooseRow("Gamepad Settings", down, a);
    WaitForMenu(m_journey, "Gamepad menu");
    m_journey.Step("read the Gamepad menu", [&] {
        const CMenu* menu = MENU_GetTopMenu();
        ASSERT_NE(menu, nullptr);
        for (uint32_t i = 0; i < menu->GetItemCount(); ++i) {
            auto* row = dynamic_cast<CGamepadBindingMenuItem*>(menu->GetItem(i));
            if (!row)
                continue;
            MenuItemValue value{};
            row->GetValueText(value);
            printf("Controls: the Gamepad menu shows \"%s\" on \"%s\"\n", value.text, row->GetLabel());
            if (strcmp(value.text, "None") != 0)
                m_padButtons[value.text] = row->GetButton();
        }
    });
    Look("the Gamepad menu");
    LeaveMenus("B", b);
}

uint16_t ControlsJourney::CodeFor(const ControlCase& c, std::string& shown)
{
    uint16_t code = INPUTCODE_NONE;
    switch (c.device) {
    case Device::MENU_KEY:
        shown = m_keys.count(c.action) ? m_keys[c.action] : "no row";
        code = INPUT_GetKeyCode(shown.c_str());
        break;
    case Device::PAD_BUTTON:
        code = m_padButtons.count(c.action) ? m_padButtons[c.action] : uint16_t(INPUTCODE_NONE);
        shown = code == INPUTCODE_NONE ? "no button" : INPUT_GetKeyName(code);
        break;
    case Device::BOUND_KEY:
        // Escape and the backquote are the game's own keys; the others are
        // found in the bindings as "bind" shows them.
        code = INPUT_GetKeyCode(c.action);
        if (code == INPUTCODE_NONE)
            code = BINDINGS_FindKeyForCommand(c.action);
        shown = code == INPUTCODE_NONE ? "no key" : INPUT_GetKeyName(code);
        break;
    case Device::PAD_BOUND:
        code = BINDINGS_FindPadKeyForCommand(c.action);
        shown = code == INPUTCODE_NONE ? "no button" : INPUT_GetKeyName(code);
        break;
    }
    return code;
}

// What the screen shows at the moment, named with the key or button of the
// action under way.
GamePictureTexts ControlsJourney::Look(const std::string& moment)
{
    if (m_journey.Failed())
        return {};
    return GAMEPICTURE_Read(m_journey, (m_key.empty() ? moment : moment + " with " + m_key).c_str());
}

// The HUD's ammunition readout; empty when it shows none.
std::string Ammo(const GamePictureTexts& seen)
{
    const auto readout = seen.readouts.find("ammo");
    return readout == seen.readouts.end() ? "" : readout->second;
}

void ControlsJourney::ExpectWeapon(const ControlCase& c, const std::string& expected, const GamePictureTexts& seen)
{
    m_result = "the " + seen.weapon + " drawn, ammunition \"" + Ammo(seen) + "\"";
    EXPECT_EQ(seen.weapon, expected) << c.action << ": the weapon drawn";
    EXPECT_EQ(Ammo(seen), m_ammo[expected]) << c.action << ": the ammunition shown with the " << expected;
    m_inHand = seen.weapon;
}

// The pistol's readout: the clip, and the rest.
int ControlsJourney::Clip(const std::string& readout, int& rest)
{
    int clip = -1;
    rest = -1;
    if (sscanf(readout.c_str(), "%d / %d", &clip, &rest) != 2)
        clip = rest = -1;
    return clip;
}

// What the weapon in hand's readout must show after the action: the clip
// and the rest.
void ControlsJourney::ExpectAmmo(const ControlCase& c, int clip, int rest, const GamePictureTexts& seen)
{
    const std::string expected = std::to_string(clip) + " / " + std::to_string(rest);
    m_result = "ammunition \"" + m_ammo[m_inHand] + "\", then \"" + Ammo(seen) + "\"";
    EXPECT_EQ(Ammo(seen), expected) << c.action << " with the " << m_inHand << ": " << m_result;
    m_ammo[m_inHand] = expected;
}

void ControlsJourney::Draws(const ControlCase& c, uint16_t code)
{
    const std::string expected = c.weapon ? c.weapon : c.action;
    Press(code);
    // Raised: the longest raise is 20 ticks.
    m_journey.Pump(8);
    const GamePictureTexts seen = Look(std::string(c.action) + " pressed");
    m_journey.Step((std::string("the ") + expected + " is in hand").c_str(), [&] { ExpectWeapon(c, expected, seen); });
}

void ControlsJourney::Steps(const ControlCase& c, uint16_t code)
{
    const auto at = std::find(m_weaponRows.begin(), m_weaponRows.end(), m_inHand);
    if (at == m_weaponRows.end()) {
        m_journey.Step(c.action, [&] { ADD_FAILURE() << "the weapon in hand, " << m_inHand << ", has no row"; });
        return;
    }
    const int count = int(m_weaponRows.size());
    const std::string expected = m_weaponRows[size_t(((at - m_weaponRows.begin()) + c.arg + count) % count)];
    Press(code);
    m_journey.Pump(8);
    const GamePictureTexts seen = Look(std::string(c.action) + " from the " + m_inHand);
    m_journey.Step((std::string(c.action) + " draws the " + expected).c_str(), [&] { ExpectWeapon(c, expected, seen); });
}

// A shot (one bullet fewer in the clip) or a reload (the clip filled from
// the rest) with the pistol.
void ControlsJourney::ChangesClip(const ControlCase& c, uint16_t code)
{
    const bool shot = c.effect == Effect::FIRES;
    int rest;
    const int clip = Clip(m_ammo[m_inHand], rest);
    Press(code);
    // A shot takes 8 ticks, the pistol's reload 30.
    m_journey.Pump(shot ? 8 : 12);
    const GamePictureTexts after = Look(std::string("after ") + c.action);
    m_journey.Step((std::string(c.action) + (shot ? " fires one bullet" : " fills the clip")).c_str(), [&] {
        ASSERT_EQ(m_inHand, "Pistol") << c.action << " with the pistol in hand";
        // A clip holds 12 bullets (the sample data's BulletAmmo).
        const int moved = shot ? -1 : std::min(12 - clip, rest);
        ASSERT_TRUE(shot ? clip > 0 : moved > 0) << "bullets to " << c.action << ": " << m_ammo[m_inHand];
        ExpectAmmo(c, clip + moved, shot ? rest : rest - moved, after);
    });
}

void ControlsJourney::Finishes(const ControlCase& c, uint16_t code)
{
    int rest;
    const int shells = Clip(m_ammo[m_inHand], rest);
    Press(code);
    bool slug = false;
    m_journey.WaitUntil((std::string(c.action) + " fires a slug").c_str(), [&] {
        slug = !ObjectsOfType("ShotgunSlug").empty();
        return slug;
    }, 10);
    m_journey.Pump(12);
    const GamePictureTexts after = Look(std::string("after ") + c.action);
    m_journey.Step((std::string(c.action) + " spends no shell").c_str(), [&] {
        ASSERT_EQ(m_inHand, "Shotgun") << "the finisher with the shotgun in hand";
        ExpectAmmo(c, shells, rest, after);
        m_result = "a slug flew, " + m_result;
    });
}

void ControlsJourney::Moves(const ControlCase& c, uint16_t code)
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    StandStill();
    const Point from = Place(*player);
    double x, z;
    Heading(int32_t(uint32_t(player->angles[0]) + uint32_t(Degrees(c.arg))), x, z);
    Press(code, 3);
    m_journey.Pump(4);
    const Point to = Place(*player);
    m_journey.Step((std::string(c.action) + " moves the player").c_str(), [&] {
        const double dx = to.x - from.x, dz = to.z - from.z;
        const double along = dx * x + dz * z, across = std::fabs(dx * z - dz * x);
        char text[96];
        snprintf(text, sizeof(text), "moved %.1f units toward %d degrees right of the view, %.1f across", along,
                 c.arg, across);
        m_result = text;
        EXPECT_GT(along, 4.0) << m_result;
        EXPECT_LT(across, along / 2) << m_result;
    });
}

// Each move starts from a standstill.
void ControlsJourney::StandStill()
{
    m_journey.WaitUntil("the player stands still", [] {
        const CPlayer* player = PLAYER_GetPlayer();
        return player && player->velocity.x == 0 && player->velocity.y == 0 && player->velocity.z == 0;
    }, 100);
}

void ControlsJourney::Jumps(const ControlCase& c, uint16_t code)
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    StandStill();
    const double ground = Eyes(*player);
    double highest = ground;
    GAMEJOURNEY_Input(code, true);
    for (int turn = 0; turn < 12; ++turn) {
        m_journey.Pump(1);
        highest = std::max(highest, Eyes(*player));
    }
    GAMEJOURNEY_Input(code, false);
    m_journey.WaitUntil((std::string("after ") + c.action + ", the player lands").c_str(),
                        [&] { return std::fabs(Eyes(*player) - ground) < 0.5; }, 60);
    m_journey.Step((std::string(c.action) + " lifts the eyes").c_str(), [&] {
        char text[96];
        snprintf(text, sizeof(text), "the eyes rose %.1f units and came down again", highest - ground);
        m_result = text;
        EXPECT_GT(highest - ground, 8.0) << m_result;
    });
}

void ControlsJourney::Crouches(const ControlCase& c, uint16_t code)
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    StandStill();
    const double standing = Eyes(*player);
    GAMEJOURNEY_Input(code, true);
    m_journey.Pump(6);
    const double crouching = Eyes(*player);
    GAMEJOURNEY_Input(code, false);
    m_journey.WaitUntil((std::string("after ") + c.action + ", the player stands up").c_str(),
                        [&] { return std::fabs(Eyes(*player) - standing) < 0.5; }, 60);
    m_journey.Step((std::string(c.action) + " lowers the eyes").c_str(), [&] {
        char text[96];
        snprintf(text, sizeof(text), "the eyes sank %.1f units and rose again", standing - crouching);
        m_result = text;
        EXPECT_GT(standing - crouching, 8.0) << m_result;
    });
}

// The mouse moved right turns the view right; moved up, it looks up unless
// the menu's Invert Mouse row says "Yes". Then back.
void ControlsJourney::Looks()
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    const int32_t yaw = player->angles[0], pitch = player->angles[1];
    GAMEJOURNEY_MoveMouse(24, 0);
    m_journey.Pump(2);
    const double right = ToDegrees(int32_t(uint32_t(player->angles[0]) - uint32_t(yaw)));
    GAMEJOURNEY_MoveMouse(0, -24);
    m_journey.Pump(2);
    const double up = ToDegrees(int32_t(uint32_t(player->angles[1]) - uint32_t(pitch)));
    GAMEJOURNEY_MoveMouse(-24, 24);
    m_journey.Pump(2);
    m_journey.Step("the mouse turns the view", [&] {
        char text[128];
        snprintf(text, sizeof(text), "right %.1f degrees, up %.1f degrees (Invert Mouse: %s)", right, up,
                 m_invertMouse.c_str());
        m_result = text;
        EXPECT_GT(right, 2.0) << "the mouse moved right: " << m_result;
        if (m_invertMouse == "Yes")
            EXPECT_LT(up, -2.0) << "the mouse moved up: " << m_result;
        else
            EXPECT_GT(up, 2.0) << "the mouse moved up: " << m_result;
    });
}

// How far the player's view points from the middle of the monster, in
// degrees.
double OffAim(const CPlayer& player, const CMapObject& monster)
{
    const double dx = double(monster.position.x) - player.position.x, dz = double(monster.position.z) - player.position.z;
    const double dy = double(monster.position.y) + monster.GetHeight() / 2.0 - (double(player.position.y) + player.GetEyeHeight());
    const int32_t yaw = int32_t(ANGLE_ArcTan(float(dx), float(dz)) - player.angles[0]);
    const int32_t pitch = int32_t(ANGLE_ArcTan(float(dy), float(std::hypot(dx, dz))) - player.angles[1]);
    return std::hypot(ToDegrees(yaw), ToDegrees(pitch));
}

// A grunt some way off (the nearest more than 80 units away), standing in
// the still world, and the crosshair on its body but off its middle: held,
// the aim lock turns the view onto its middle.
void ControlsJourney::Aims(const ControlCase& c, uint16_t code)
{
    CPlayer* player = PLAYER_GetPlayer();
    const CMapObject* grunt = nullptr;
    double nearest = 0;
    for (CObject* object : ObjectsOfType("Grunt"))
        if (const CMapObject* other = MAPOBJECT_GetMapObject(object); other && other->health > 0 && player) {
            const double distance = std::hypot(double(other->position.x) - player->position.x,
                                               double(other->position.z) - player->position.z) /
                                    65536.0;
            if (distance > 80 && (!grunt || distance < nearest)) {
                grunt = other;
                nearest = distance;
            }
        }
    if (!player || !grunt) {
        m_journey.Step(c.action, [] { ADD_FAILURE() << "no grunt to aim at"; });
        return;
    }
    // Six units right of its middle and five above, inside its 16-unit wide
    // and high body.
    const double x = grunt->position.x / 65536.0, z = grunt->position.z / 65536.0;
    const double dx = x - player->position.x / 65536.0, dz = z - player->position.z / 65536.0;
    const double length = std::hypot(dx, dz);
    TurnToward(m_journey, "put the crosshair on the grunt, off its middle", x + 6 * dz / length,
               (grunt->position.y + grunt->GetHeight() / 2.0) / 65536.0 + 5, z - 6 * dx / length);
    const double before = OffAim(*player, *grunt);
    GAMEJOURNEY_Input(code, true);
    m_journey.Pump(4);
    const double after = OffAim(*player, *grunt);
    GAMEJOURNEY_Input(code, false);
    m_journey.Pump(1);
    m_journey.Step((std::string(c.action) + " turns the view onto the grunt's middle").c_str(), [&] {
        char text[96];
        snprintf(text, sizeof(text), "the view %.1f degrees off the grunt's middle, then %.1f", before, after);
        m_result = text;
        EXPECT_GT(before, 1.0) << m_result;
        EXPECT_LT(after, 0.25) << m_result;
    });
}

void ControlsJourney::EnsureAtSwitch()
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    if (std::hypot(player->position.x / 65536.0 - AT_SWITCH_X, player->position.z / 65536.0 - AT_SWITCH_Z) > 20)
        WalkTo(m_journey, "walk to the switch", AT_SWITCH_X, AT_SWITCH_Z, 400);
    TurnToward(m_journey, "face the switch", SWITCH_X, SWITCH_Y, SWITCH_Z);
}

JourneyImage ControlsJourney::LookAtSwitch(const std::string& moment, double& red, double& green)
{
    const JourneyImage image =
        GAMEPICTURE_Look(m_journey, (moment + " with " + m_key).c_str(), GAMEPICTURE_SCENE);
    LampColours(image, red, green);
    return image;
}

void ControlsJourney::Activates(const ControlCase& c, uint16_t code)
{
    EnsureAtSwitch();
    double redBefore, greenBefore, red, green;
    LookAtSwitch(std::string("before ") + c.action, redBefore, greenBefore);
    Press(code);
    m_journey.Pump(2);
    LookAtSwitch(std::string("after ") + c.action, red, green);
    m_journey.Step((std::string(c.action) + " turns the switch on").c_str(), [&] {
        char text[128];
        snprintf(text, sizeof(text), "the lamp %.1f%% red and %.1f%% green, then %.1f%% red and %.1f%% green",
                 redBefore * 100, greenBefore * 100, red * 100, green * 100);
        m_result = text;
        EXPECT_GT(redBefore, 0.01) << "the switch is off (red) before: " << m_result;
        EXPECT_LT(greenBefore, 0.002) << "the switch is off (red) before: " << m_result;
        EXPECT_GT(green, 0.01) << "the switch is on (green) after: " << m_result;
        EXPECT_LT(red, 0.002) << "the switch is on (green) after: " << m_result;
    });
}

void ControlsJourney::Quicksaves(const ControlCase& c, uint16_t code)
{
    EnsureAtSwitch();
    if (const CPlayer* player = PLAYER_GetPlayer())
        m_saved = Place(*player);
    Press(code);
    const GamePictureTexts seen = Look(std::string(c.action) + " pressed");
    m_journey.Step((std::string(c.action) + " saves the game").c_str(), [&] {
        m_result = "the screen shows " + seen.All();
        EXPECT_TRUE(seen.Shows("Game saved.")) << m_result;
    });
}

// From a step back, the saved game: the player where he saved it, before
// the switch, and the switch red again as it was.
void ControlsJourney::Quickloads(const ControlCase& c, uint16_t code)
{
    HoldKeyUntil(m_journey, "step back from the switch", SDL_SCANCODE_S, [] {
        const CPlayer* player = PLAYER_GetPlayer();
        return player && player->position.x / 65536.0 > AT_SWITCH_X + 40;
    }, 100);
    Press(code);
    m_journey.WaitUntil("the map is loaded again", [] { return MAP_GetMapState() != MAPSTATE_RUNNING; }, 200);
    WaitForPlay(m_journey, "E1L1");
    const CPlayer* player = PLAYER_GetPlayer();
    const Point at = player ? Place(*player) : Point{};
    double red, green;
    LookAtSwitch(std::string("after ") + c.action, red, green);
    m_journey.Step((std::string(c.action) + " restores the saved game").c_str(), [&] {
        char text[160];
        snprintf(text, sizeof(text), "the player %.1f units from where he saved, the lamp %.1f%% red and %.1f%% green",
                 std::hypot(at.x - m_saved.x, at.z - m_saved.z), red * 100, green * 100);
        m_result = text;
        EXPECT_LT(std::hypot(at.x - m_saved.x, at.z - m_saved.z), 1.0) << m_result;
        EXPECT_GT(red, 0.01) << "the switch is off (red) as saved: " << m_result;
        EXPECT_LT(green, 0.002) << "the switch is off (red) as saved: " << m_result;
    });
}

void ControlsJourney::Screenshot(const ControlCase& c, uint16_t code)
{
    const fs::path folder = m_userFolder / "Quarn" / "screenshots";
    const auto shots = [&] {
        std::vector<fs::path> found;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            found.push_back(entry.path());
        return found;
    };
    const size_t before = shots().size();
    // The shot is of the frame the game draws, its scene included.
    GAMEJOURNEY_DrawScene(true);
    Press(code);
    m_journey.WaitUntil((std::string(c.action) + " writes a picture").c_str(),
                        [&] { return shots().size() > before; }, 10);
    GAMEJOURNEY_DrawScene(false);
    m_journey.Step((std::string(c.action) + " is a picture of the screen").c_str(), [&] {
        std::vector<fs::path> found = shots();
        ASSERT_GT(found.size(), before);
        std::sort(found.begin(), found.end());
        JourneyImage shot;
        ASSERT_TRUE(JOURNEY_ReadPng(found.back(), shot)) << found.back();
        fs::copy_file(found.back(), JOURNEY_Folder() / "controls-screenshot-taken.png",
                      fs::copy_options::overwrite_existing);
        JourneyImage screen, difference;
        ASSERT_TRUE(GAMEJOURNEY_DrawFrame(screen, true, true));
        const double share = GAMEPICTURE_DifferentShare(shot, screen, difference);
        char text[128];
        snprintf(text, sizeof(text), "%s, %u x %u, %.1f%% of it unlike the screen",
                 found.back().filename().c_str(), shot.width, shot.height, share * 100);
        m_result = text;
        EXPECT_EQ(shot.width, screen.width) << m_result;
        EXPECT_EQ(shot.height, screen.height) << m_result;
        EXPECT_LT(share, 0.05) << m_result;
        uint32_t colour;
        EXPECT_GT(GAMEPICTURE_UnlikeMostCommon(shot, colour), 0.1) << m_result << " is one flat colour";
    });
}

// The mean of the picture's channels, 0 to 255.
double Brightness(const JourneyImage& image)
{
    double sum = 0;
    for (const uint32_t p : image.pixels)
        sum += double((p >> 16) & 0xFF) + double((p >> 8) & 0xFF) + double(p & 0xFF);
    return image.pixels.empty() ? 0 : sum / (3.0 * double(image.pixels.size()));
}

void ControlsJourney::Brightens(const ControlCase& c, uint16_t code)
{
    JourneyImage before, after;
    m_journey.Step("draw the view", [&] { ASSERT_TRUE(GAMEJOURNEY_DrawFrame(before, true, false)); });
    Press(code);
    m_journey.Step((std::string(c.action) + " brightens the picture").c_str(), [&] {
        ASSERT_TRUE(GAMEJOURNEY_DrawFrame(after, true, false));
        char text[96];
        snprintf(text, sizeof(text), "the picture's mean brightness %.1f, then %.1f", Brightness(before),
                 Brightness(after));
        m_result = text;
        EXPECT_GT(Brightness(after), Brightness(before) * 1.03) << m_result;
    });
}

void ControlsJourney::Pauses(const ControlCase& c, uint16_t code)
{
    Press(code);
    WaitForMenu(m_journey, "Pause menu");
    const GamePictureTexts seen = Look(std::string(c.action) + " pressed");
    const bool paused = GAME_IsPaused();
    Press(code);
    m_journey.WaitUntil((std::string(c.action) + " again goes back to the game").c_str(),
                        [] { return !MENU_IsMenuOpen(true) && !GAME_IsPaused(); }, 100);
    m_journey.Step((std::string(c.action) + " shows the pause menu").c_str(), [&] {
        m_result = "the screen shows " + seen.All();
        EXPECT_TRUE(paused) << "the game is held under the pause menu";
        EXPECT_TRUE(seen.Shows("Quit to Title")) << m_result;
    });
}

// The backquote, as the keyboard gives it: the key and its character.
void ControlsJourney::Console()
{
    const auto strike = [] {
        GAMEJOURNEY_KeyDown(SDL_SCANCODE_GRAVE);
        GAMEJOURNEY_TypeText("`");
        GAMEJOURNEY_KeyUp(SDL_SCANCODE_GRAVE);
    };
    m_journey.Step("strike the backquote", strike);
    m_journey.WaitUntil("the console is down", [] { return CONSOLE_GetState() == CONSOLESTATE_OPEN; }, 60);
    const GamePictureTexts seen = Look("the backquote struck");
    m_journey.Step("strike the backquote again", strike);
    m_journey.WaitUntil("the console is up", [] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 60);
    const GamePictureTexts after = Look("the backquote struck again");
    m_journey.Step("the console came down and went up", [&] {
        m_result = "the console's prompt shown, then not";
        EXPECT_TRUE(seen.Shows("]")) << "the console's prompt: " << seen.All();
        EXPECT_FALSE(after.Shows("]")) << "the console's prompt: " << after.All();
    });
}

void ControlsJourney::Run(const ControlCase& c)
{
    if (m_journey.Failed())
        return;
    ++m_case;
    if (c.stillWorld != m_stillWorld) {
        TypeLinesAtConsole(m_journey, {c.stillWorld ? "cht_freeze 1" : "cht_freeze 0"});
        m_stillWorld = c.stillWorld;
    }
    std::string shown;
    const uint16_t code = CodeFor(c, shown);
    const bool mouse = c.effect == Effect::LOOKS;
    m_key = mouse ? "the mouse" : shown;
    if (!mouse && code == INPUTCODE_NONE) {
        m_journey.Step(c.action, [&] { ADD_FAILURE() << c.action << ": " << shown; });
        return;
    }
    m_result.clear();
    switch (c.effect) {
    case Effect::DRAWS: Draws(c, code); break;
    case Effect::STEPS: Steps(c, code); break;
    case Effect::FIRES:
    case Effect::RELOADS: ChangesClip(c, code); break;
    case Effect::FINISHES: Finishes(c, code); break;
    case Effect::MOVES: Moves(c, code); break;
    case Effect::JUMPS: Jumps(c, code); break;
    case Effect::CROUCHES: Crouches(c, code); break;
    case Effect::LOOKS: Looks(); break;
    case Effect::AIMS: Aims(c, code); break;
    case Effect::ACTIVATES: Activates(c, code); break;
    case Effect::QUICKSAVES: Quicksaves(c, code); break;
    case Effect::QUICKLOADS: Quickloads(c, code); break;
    case Effect::SCREENSHOT: Screenshot(c, code); break;
    case Effect::BRIGHTENS: Brightens(c, code); break;
    case Effect::PAUSES: Pauses(c, code); break;
    case Effect::CONSOLE: Console(); break;
    }
    printf("Controls: %2d %-20s %-24s %s%s\n", m_case, c.action, m_key.c_str(), m_result.c_str(),
           m_journey.Failed() ? " (FAILED)" : "");
    m_key.clear();
}

} // namespace

TEST(ControlsJourney, EachControlDoesWhatItsMenuRowSays)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("controls", game);
    GAMEJOURNEY_SetTicksPerPass(4);
    WaitForPlay(journey, "E1L1");
    ControlsJourney controls(journey, home.Path());
    controls.Gather();
    controls.ReadControlSettings();
    bool padRead = false;
    for (const ControlCase& c : CASES) {
        if ((c.device == Device::PAD_BUTTON || c.device == Device::PAD_BOUND) && !padRead) {
            controls.ReadGamepadSettings();
            padRead = true;
        }
        controls.Run(c);
    }
    GAMEJOURNEY_Stop();
}
