// The rows of the settings menus, each set through its menu as a player
// sets it (the keys, or the pad for the pad's menu) to a value other than
// its default, and its effect looked for in play in E1L1, told apart from
// the effects of the rows set with it: the music and the pistol's shot
// heard softer, the picture brighter, another crosshair, the view no
// longer kicked by the shot, the objects' shadows gone, a grunt ahead
// smaller in a wider view, the view turned further and pitched the other
// way by the mouse and by the pad's right stick, the left stick's small
// tilt no longer walking, the sticks swapped, and the pad switched off
// doing nothing. One game start for the whole table; a line is printed per
// row.
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/game_steps.h"
#include "tests/journeys/harness/heard_sound.h"

#include "core/console.h"
#include "core/input.h"
#include "game/frontend/menus/menu_items.h"
#include "game/play/camera.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double ToDegrees(int32_t angle)
{
    return double(angle) * 360.0 / 4294967296.0;
}

// The picture's upper half.
JourneyImage UpperHalf(const JourneyImage& image)
{
    JourneyImage top = image;
    top.height = image.height / 2;
    top.pixels.resize(size_t(top.width) * top.height);
    return top;
}

// What a press on a row does: toggle (Enter, the pad's A), step up
// (Right) or down (Left).
enum class RowPress { TOGGLE, RIGHT, LEFT };

// A row of a settings menu, what is pressed on it and how often, and what
// the row then shows.
struct SettingRow {
    const char* menu;  // the menu's label on the Settings menu
    const char* name;  // its name once open
    const char* label; // the row's label
    RowPress press;
    int presses;
    const char* shows; // what the row must read after
};

const SettingRow SOUND_EFFECTS[] = {
    {"Sound Settings", "Sounds menu", "Effect Volume", RowPress::LEFT, 7, "0.30"},
};
const SettingRow SOUND_MUSIC[] = {
    {"Sound Settings", "Sounds menu", "Music Volume", RowPress::LEFT, 8, "0.20"},
};
const SettingRow DISPLAY[] = {
    {"Display Settings", "Display menu", "Brightness", RowPress::RIGHT, 10, "1.50"},
    {"Display Settings", "Display menu", "Crosshair", RowPress::RIGHT, 1, nullptr},
};
const SettingRow SHADOWS[] = {
    {"Display Settings", "Display menu", "Dynamic Shadows", RowPress::RIGHT, 1, "No"},
};
const SettingRow CAMERA[] = {
    {"Display Settings", "Display menu", "Camera Movement", RowPress::RIGHT, 1, "No"},
};
const SettingRow VIDEO[] = {
    {"Video Settings", "Video menu", "Field of View", RowPress::RIGHT, 6, "120"},
    {"Video Settings", "Video menu", "Apply", RowPress::TOGGLE, 1, nullptr},
};
const SettingRow CONTROLS[] = {
    {"Control Settings", "Control settings menu", "Invert Mouse", RowPress::RIGHT, 1, "Yes"},
    {"Control Settings", "Control settings menu", "Mouse Sensitivity", RowPress::RIGHT, 20, "2.00"},
};
const SettingRow SWAP_STICKS[] = {
    {"Gamepad Settings", "Gamepad menu", "Swap Stick Functions", RowPress::RIGHT, 1, "Yes"},
};
const SettingRow NO_GAMEPAD[] = {
    {"Gamepad Settings", "Gamepad menu", "Enable Gamepad", RowPress::RIGHT, 1, "No"},
};
const SettingRow GAMEPAD[] = {
    {"Gamepad Settings", "Gamepad menu", "Invert Stick", RowPress::RIGHT, 1, "Yes"},
    {"Gamepad Settings", "Gamepad menu", "Stick Sensitivity", RowPress::RIGHT, 20, "2.00"},
    {"Gamepad Settings", "Gamepad menu", "Dead Zone (left)", RowPress::RIGHT, 5, "0.50"},
};

// The inputs that work the menus, by their names: the keyboard's, or the
// pad's.
struct MenuInputs {
    const char* open;
    const char* down;
    const char* choose;
    const char* back;
    const char* right;
    const char* left;
};
const MenuInputs KEYBOARD = {"escape", "down arrow", "enter", "escape", "right arrow", "left arrow"};
const MenuInputs PAD = {"gamepad_start", "gamepad_dpad_down", "gamepad_a",
                        "gamepad_b",     "gamepad_dpad_right", "gamepad_dpad_left"};
// The pad's, and Escape back once the pad is switched off.
const MenuInputs PAD_THEN_KEYBOARD = {"gamepad_start", "gamepad_dpad_down",  "gamepad_a",
                                      "escape",        "gamepad_dpad_right", "gamepad_dpad_left"};

class SettingsJourney {
public:
    explicit SettingsJourney(CJourney& journey) : m_journey(journey) {}

    void Prepare();
    template <size_t N> void Set(const SettingRow (&rows)[N], const MenuInputs& inputs = KEYBOARD);
    void Press(const char* input);
    bool Select(const char* label, const MenuInputs& inputs);
    void StickTurns(double& right, double& up, bool rightStick = true);
    double StickWalk(bool rightStick = false);
    void MouseTurns(double& right, double& up);
    void Listen(int ticks, JourneySound& heard, bool shoot);
    JourneyImage Picture(const char* moment, bool scene, bool hud);
    double Kick(const char* moment);
    void Report(const char* row, const std::string& seen);
    std::string Shown(const char* label) const;
    void FaceSouth();

    CJourney& m_journey;
    std::vector<std::pair<std::string, std::string>> m_shown;
};

void SettingsJourney::Prepare()
{
    TypeLinesAtConsole(m_journey, {"cht_invulnerable 1"});
    HoldKeyUntil(m_journey, "walk forward to the pistol", SDL_SCANCODE_W,
                 [] { return ObjectsOfType("PistolPickup").empty(); }, 400);
    m_journey.Pump(10);
    TypeLinesAtConsole(m_journey, {"cht_notarget 1"});
}

// The shots go toward the south wall, away from the grunts.
void SettingsJourney::FaceSouth()
{
    if (const CPlayer* player = PLAYER_GetPlayer())
        TurnToward(m_journey, "face the south wall", player->position.x / 65536.0,
                   (double(player->position.y) + player->GetEyeHeight()) / 65536.0, -256);
}

// A key struck between two frames, as a quick hand strikes it; a pad's
// button, read at the pad's next update, held down for a turn.
void SettingsJourney::Press(const char* input)
{
    const uint16_t code = INPUT_GetKeyCode(input);
    GAMEJOURNEY_Input(code, true);
    if (code >= INPUTCODE_PAD_FIRST)
        m_journey.Pump(1);
    GAMEJOURNEY_Input(code, false);
    m_journey.Pump(1);
}

// Down until the row of that label is selected; false when the menu has
// none.
bool SettingsJourney::Select(const char* label, const MenuInputs& inputs)
{
    const uint32_t count = MENU_GetTopMenu() ? MENU_GetTopMenu()->GetItemCount() : 0;
    for (uint32_t i = 0; i <= count && SelectedLabel() != label; ++i)
        Press(inputs.down);
    return SelectedLabel() == label;
}

// Escape (or Start), Settings, the rows' menu; on each row the input
// pressed as often as asked; what the row then shows; back to the game.
template <size_t N> void SettingsJourney::Set(const SettingRow (&rows)[N], const MenuInputs& inputs)
{
    m_journey.Step((std::string("press ") + inputs.open).c_str(), [&] { Press(inputs.open); });
    const char* path[][2] = {{"Pause menu", "Settings"}, {"Settings menu", rows[0].menu}};
    for (const auto& [menu, label] : path) {
        WaitForMenu(m_journey, menu);
        m_journey.Step((std::string("choose ") + label).c_str(), [&] {
            ASSERT_TRUE(Select(label, inputs)) << "the " << menu << " has no row " << label;
            Press(inputs.choose);
        });
    }
    WaitForMenu(m_journey, rows[0].name);
    for (const SettingRow& row : rows) {
        m_journey.Step((std::string("set \"") + row.label + "\"").c_str(), [&] {
            ASSERT_TRUE(Select(row.label, inputs)) << "the " << row.name << " has no row " << row.label;
            for (int press = 0; press < row.presses; ++press)
                Press(row.press == RowPress::TOGGLE  ? inputs.choose
                      : row.press == RowPress::RIGHT ? inputs.right
                                                  : inputs.left);
            const CMenu* menu = MENU_GetTopMenu();
            ASSERT_NE(menu, nullptr);
            CMenuItem* item = menu->GetItem(menu->GetSelectedIndex());
            MenuItemValue value{};
            item->GetValueText(value);
            m_shown.emplace_back(row.label, value.text);
            if (row.shows) {
                EXPECT_STREQ(value.text, row.shows) << "the row \"" << row.label << "\"";
            }
        });
        if (row.shows)
            m_journey.SaveScreen((std::string(row.label) + " set").c_str());
    }
    m_journey.WaitUntil("back to the game", [&] {
        if (!MENU_IsMenuOpen(true) && !GAME_IsPaused())
            return true;
        if (const CMenu* top = MENU_GetTopMenu(); top && top->GetState() == MENUSTATE_OPEN)
            Press(inputs.back);
        return false;
    }, 400);
    m_journey.Pump(2);
}

std::string SettingsJourney::Shown(const char* label) const
{
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it)
        if (it->first == label)
            return it->second;
    return "";
}

void SettingsJourney::Report(const char* row, const std::string& seen)
{
    printf("Settings: %-20s %-10s %s%s\n", row, Shown(row).c_str(), seen.c_str(),
           m_journey.Failed() ? " (FAILED)" : "");
}

// The mouse moved right, then up, then back: how far the view turned
// right and up, in degrees.
void SettingsJourney::MouseTurns(double& right, double& up)
{
    right = up = 0;
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    const int32_t yaw = player->angles[0], pitch = player->angles[1];
    GAMEJOURNEY_MoveMouse(24, 0);
    m_journey.Pump(2);
    right = ToDegrees(int32_t(uint32_t(player->angles[0]) - uint32_t(yaw)));
    GAMEJOURNEY_MoveMouse(0, -12);
    m_journey.Pump(2);
    up = ToDegrees(int32_t(uint32_t(player->angles[1]) - uint32_t(pitch)));
    GAMEJOURNEY_MoveMouse(-24, 12);
    m_journey.Pump(2);
}

// What the player heard over that many ticks, from a click of the fire
// button on when asked.
void SettingsJourney::Listen(int ticks, JourneySound& heard, bool shoot)
{
    // A second for what was heard before to die away.
    m_journey.Pump(15);
    GAMEJOURNEY_StartListening();
    if (shoot) {
        GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, true);
        GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, false);
    }
    m_journey.Pump(ticks / 4);
    heard = GAMEJOURNEY_StopListening();
}

JourneyImage SettingsJourney::Picture(const char* moment, bool scene, bool hud)
{
    JourneyImage image;
    m_journey.Step((std::string("draw ") + moment).c_str(), [&] {
        ASSERT_TRUE(GAMEJOURNEY_DrawFrame(image, scene, hud));
        JOURNEY_WritePng(JOURNEY_Folder() / ("settings-" + JOURNEY_FileName(moment) + ".png"), image);
    });
    return image;
}

// The stick (the right one, or the left) tilted right, then up, each for
// two turns, and back as far: how far the view turned right and up, in
// degrees.
void SettingsJourney::StickTurns(double& right, double& up, bool rightStick)
{
    right = up = 0;
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    const auto tilt = [&](double x, double y) {
        GAMEJOURNEY_TiltStick(rightStick, x, y);
        m_journey.Pump(2);
        GAMEJOURNEY_TiltStick(rightStick, 0, 0);
        m_journey.Pump(1);
    };
    const int32_t yaw = player->angles[0], pitch = player->angles[1];
    tilt(0.6, 0);
    right = ToDegrees(int32_t(uint32_t(player->angles[0]) - uint32_t(yaw)));
    tilt(0, 0.6);
    up = ToDegrees(int32_t(uint32_t(player->angles[1]) - uint32_t(pitch)));
    tilt(-0.6, -0.6);
}

// The stick (the left one, or the right) tilted forward a little more than
// a third of the way for two turns: how far the player walked (map units).
double SettingsJourney::StickWalk(bool rightStick)
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return 0;
    const double x = player->position.x, z = player->position.z;
    GAMEJOURNEY_TiltStick(rightStick, 0, 0.4);
    m_journey.Pump(2);
    GAMEJOURNEY_TiltStick(rightStick, 0, 0);
    m_journey.Pump(4);
    return std::hypot(player->position.x - x, player->position.z - z) / 65536.0;
}

// A click of fire: the share of the picture's upper half that the shot
// changed a tick later.
double SettingsJourney::Kick(const char* moment)
{
    const JourneyImage before = Picture((std::string("before ") + moment).c_str(), true, false);
    GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, true);
    GAMEJOURNEY_MouseButton(SDL_BUTTON_LEFT, false);
    m_journey.Pump(1);
    const JourneyImage after = Picture(moment, true, false);
    m_journey.Pump(10);
    JourneyImage difference;
    return GAMEPICTURE_DifferentShare(UpperHalf(before), UpperHalf(after), difference);
}

// The mean of the picture's channels, 0 to 255.
double Brightness(const JourneyImage& image)
{
    double sum = 0;
    for (const uint32_t p : image.pixels)
        sum += double((p >> 16) & 0xFF) + double((p >> 8) & 0xFF) + double(p & 0xFF);
    return image.pixels.empty() ? 0 : sum / (3.0 * double(image.pixels.size()));
}

// The crosshair's shape: in the middle square of the HUD alone (an eighth
// of the picture's height across), the pixels unlike the square's corner.
std::vector<bool> CrosshairShape(const JourneyImage& image)
{
    const uint32_t half = image.height / 16, left = image.width / 2 - half, top = image.height / 2 - half;
    std::vector<bool> shape;
    if (image.pixels.empty())
        return shape;
    const uint32_t corner = image.pixels[size_t(top) * image.width + left];
    for (uint32_t y = top; y < top + 2 * half; ++y)
        for (uint32_t x = left; x < left + 2 * half; ++x)
            shape.push_back(image.pixels[size_t(y) * image.width + x] != corner);
    return shape;
}

// The pixels of the one shape not in the other.
size_t ShapeChanged(const std::vector<bool>& a, const std::vector<bool>& b, size_t& drawn)
{
    size_t changed = 0;
    drawn = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        changed += a[i] != b[i];
        drawn += a[i];
    }
    return a.size() == b.size() ? changed : SIZE_MAX;
}

// The pixels of the second picture clearly lighter (or darker) than the
// first's, left of the weapon in hand (the right third).
size_t Lightened(const JourneyImage& a, const JourneyImage& b, bool darker = false)
{
    if (a.width != b.width || a.height != b.height)
        return 0;
    size_t count = 0;
    const auto sum = [](uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width * 2 / 3; ++x) {
            const size_t i = size_t(y) * a.width + x;
            count += (darker ? sum(a.pixels[i]) - sum(b.pixels[i]) : sum(b.pixels[i]) - sum(a.pixels[i])) > 45;
        }
    return count;
}

// The height in pixels of the grunt in the middle of the picture: the rows
// above and below the middle whose middle pixels show its green (a few
// rows of its dark outline and belt between).
uint32_t GruntHeight(const JourneyImage& image)
{
    const auto green = [&](uint32_t y) {
        for (uint32_t x = image.width / 2 - 4; x < image.width / 2 + 4; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (g > 60 && g > r * 8 / 5 && g > b * 8 / 5)
                return true;
        }
        return false;
    };
    if (image.pixels.size() != size_t(image.width) * image.height || image.height < 2)
        return 0;
    const auto reach = [&](int step) {
        int last = int(image.height / 2), gap = 0;
        for (int y = last; y >= 0 && y < int(image.height) && gap <= 6; y += step) {
            if (green(uint32_t(y))) {
                last = y;
                gap = 0;
            } else {
                ++gap;
            }
        }
        return last;
    };
    return uint32_t(reach(+1) - reach(-1));
}

} // namespace

TEST(SettingsJourney, EachSettingAtAnotherValueIsSeenInPlay)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("settings", game);
    GAMEJOURNEY_SetTicksPerPass(4);
    WaitForPlay(journey, "E1L1");
    SettingsJourney settings(journey);
    settings.Prepare();
    settings.FaceSouth();

    // The sounds: the music alone turned down first, heard in a stretch
    // without shots (the lamp's hum goes on); then the effects, heard in the
    // shot of the pistol above the hum.
    JourneySound quiet, quieter, shot, softer;
    settings.Listen(60, quiet, false);
    settings.Set(SOUND_MUSIC);
    settings.Listen(60, quieter, false);
    journey.Step("the music is heard softer", [&] {
        char text[96];
        snprintf(text, sizeof(text), "the mix without shots %.3f, then %.3f", quiet.rms, quieter.rms);
        settings.Report("Music Volume", text);
        EXPECT_LT(quieter.rms, quiet.rms * 0.6) << text;
        EXPECT_GT(quieter.rms, GAMEJOURNEY_SILENCE) << "the hum goes on: " << text;
    });
    settings.Listen(60, shot, true);
    settings.Set(SOUND_EFFECTS);
    settings.Listen(60, softer, true);
    journey.Step("the shot is heard softer", [&] {
        const double before = HEARDSOUND_Loudness(shot, "pistol.wav");
        const double after = HEARDSOUND_Loudness(softer, "pistol.wav");
        const double volume = atof(settings.Shown("Effect Volume").c_str());
        char text[96];
        snprintf(text, sizeof(text), "the shot at %.2f of its file's loudness, then %.2f", before, after);
        settings.Report("Effect Volume", text);
        EXPECT_GT(before, 0.5) << "the shot is heard: " << text;
        EXPECT_NEAR(after / before, volume, 0.1) << "the shot as much softer as the row says: " << text;
    });

    // The display: the scene, and the HUD alone.
    const JourneyImage scene = settings.Picture("the scene before", true, false);
    const JourneyImage hud = settings.Picture("the HUD before", false, true);
    settings.Set(DISPLAY);
    const JourneyImage brighter = settings.Picture("the scene after", true, false);
    const JourneyImage crosshair = settings.Picture("the HUD after", false, true);
    journey.Step("the picture is brighter", [&] {
        char text[96];
        snprintf(text, sizeof(text), "the scene's mean brightness %.1f, then %.1f", Brightness(scene),
                 Brightness(brighter));
        settings.Report("Brightness", text);
        EXPECT_GT(Brightness(brighter), Brightness(scene) * 1.15) << text;
    });
    journey.Step("another crosshair is in the middle", [&] {
        size_t drawn = 0;
        const size_t changed = ShapeChanged(CrosshairShape(hud), CrosshairShape(crosshair), drawn);
        char text[96];
        snprintf(text, sizeof(text), "the crosshair of %zu pixels gives way: %zu pixels changed", drawn, changed);
        settings.Report("Crosshair", text);
        EXPECT_GT(drawn, 10u) << "a crosshair is drawn: " << text;
        EXPECT_GT(changed, drawn / 4) << text;
    });

    // The camera movement: the pistol's shot kicks the view up with the
    // weapon, and no more once the row says "No". The world stands still
    // (the cheats menu's Freeze Mode, typed), so that only the view moves
    // the picture's upper half, away from the weapon.
    TypeLinesAtConsole(journey, {"cht_freeze 1"});
    const double kicked = settings.Kick("the shot with the camera movement");
    settings.Set(CAMERA);
    const double steady = settings.Kick("the shot without the camera movement");
    journey.Step("the weapon no longer moves the view", [&] {
        char text[96];
        snprintf(text, sizeof(text), "%.0f%% of the view's upper half moved by the shot, then %.0f%%", kicked * 100,
                 steady * 100);
        settings.Report("Camera Movement", text);
        EXPECT_GT(kicked, 0.2) << text;
        EXPECT_LT(steady, kicked / 2) << text;
    });

    // The shadows go from the floor around a grunt ahead, which then takes a
    // smaller part of the wider picture.
    if (const CMapObject* grunt = NearestMonster("Grunt"))
        TurnToward(journey, "face the nearest grunt", grunt->position.x / 65536.0,
                   (grunt->position.y + grunt->GetHeight() / 2.0) / 65536.0, grunt->position.z / 65536.0);
    const JourneyImage shadowed = settings.Picture("the grunt with shadows", true, false);
    settings.Set(SHADOWS);
    const JourneyImage unshadowed = settings.Picture("the grunt without shadows", true, false);
    journey.Step("the objects cast no shadows", [&] {
        const size_t lighter = Lightened(shadowed, unshadowed), darker = Lightened(shadowed, unshadowed, true);
        char text[96];
        snprintf(text, sizeof(text), "%zu pixels left of the weapon lighter, %zu darker", lighter, darker);
        settings.Report("Dynamic Shadows", text);
        EXPECT_GT(lighter, 500u) << text;
        EXPECT_LT(darker, lighter / 10) << text;
    });
    const uint32_t narrow = GruntHeight(unshadowed);
    settings.Set(VIDEO);
    const uint32_t wide = GruntHeight(settings.Picture("the grunt at 120 degrees", true, false));
    journey.Step("more of the scene fits the picture", [&] {
        char text[96];
        snprintf(text, sizeof(text), "the grunt ahead %u pixels high, then %u", narrow, wide);
        settings.Report("Field of View", text);
        EXPECT_GT(narrow, 40u) << "the grunt is seen: " << text;
        EXPECT_LT(double(wide), double(narrow) * 0.85) << text;
        EXPECT_GT(double(wide), double(narrow) * 0.3) << "the grunt is still seen: " << text;
    });
    TypeLinesAtConsole(journey, {"cht_freeze 0"});

    // The mouse, last: the journey's own turns move it as a player does.
    double right, up, right1, up1;
    settings.MouseTurns(right, up);
    settings.Set(CONTROLS);
    settings.MouseTurns(right1, up1);
    journey.Step("the mouse turns the view further and pitches it the other way", [&] {
        const double sensitivity = atof(settings.Shown("Mouse Sensitivity").c_str());
        char text[128];
        snprintf(text, sizeof(text), "right %.1f and up %.1f degrees, then right %.1f and up %.1f", right, up,
                 right1, up1);
        settings.Report("Invert Mouse", text);
        settings.Report("Mouse Sensitivity", text);
        EXPECT_GT(right, 1.0) << "the mouse moved right turns the view right: " << text;
        EXPECT_GT(right1, 1.0) << "inverted, the mouse moved right still turns the view right: " << text;
        EXPECT_GT(up, 1.0) << "the mouse moved up looks up: " << text;
        EXPECT_LT(up1, -1.0) << "inverted, the mouse moved up looks down: " << text;
        EXPECT_NEAR(right1 / right, sensitivity, 0.1) << "the view turns as much further as the row says: " << text;
        EXPECT_NEAR(-up1 / up, sensitivity, 0.1) << text;
    });

    // The game pad, plugged in last: its menu is worked with the pad.
    journey.Step("plug in a game pad", [] { ASSERT_TRUE(GAMEJOURNEY_PlugInPad()) << SDL_GetError(); });
    journey.Pump(2);
    double stickRight, stickUp, stickRight1, stickUp1;
    settings.StickTurns(stickRight, stickUp);
    const double walked = settings.StickWalk();
    settings.Set(GAMEPAD, PAD);
    settings.StickTurns(stickRight1, stickUp1);
    const double walked1 = settings.StickWalk();
    journey.Step("the right stick turns the view further and pitches it the other way", [&] {
        const double sensitivity = atof(settings.Shown("Stick Sensitivity").c_str());
        char text[128];
        snprintf(text, sizeof(text), "right %.1f and up %.1f degrees, then right %.1f and up %.1f", stickRight,
                 stickUp, stickRight1, stickUp1);
        settings.Report("Invert Stick", text);
        settings.Report("Stick Sensitivity", text);
        EXPECT_GT(stickRight, 1.0) << "the stick tilted right turns the view right: " << text;
        EXPECT_GT(stickRight1, 1.0) << "inverted, the stick tilted right still turns the view right: " << text;
        EXPECT_GT(stickUp, 1.0) << "the stick tilted up looks up: " << text;
        EXPECT_LT(stickUp1, -1.0) << "inverted, the stick tilted up looks down: " << text;
        EXPECT_NEAR(stickRight1 / stickRight, sensitivity, 0.1)
            << "the view turns as much further as the row says: " << text;
        EXPECT_NEAR(-stickUp1 / stickUp, sensitivity, 0.1) << text;
    });
    journey.Step("the left stick a little tilted no longer walks", [&] {
        char text[96];
        snprintf(text, sizeof(text), "the player walked %.1f units, then %.1f", walked, walked1);
        settings.Report("Dead Zone (left)", text);
        EXPECT_GT(walked, 1.0) << text;
        EXPECT_LT(walked1, 0.1) << text;
    });

    // Swapped, the left stick looks and the right one walks; the pad then
    // switched off, neither does anything.
    settings.Set(SWAP_STICKS, PAD);
    double leftRight, leftUp;
    settings.StickTurns(leftRight, leftUp, false);
    const double rightWalked = settings.StickWalk(true);
    journey.Step("the left stick turns the view and the right one walks", [&] {
        char text[128];
        snprintf(text, sizeof(text), "the left stick turned the view %.1f degrees, the right one walked %.1f units",
                 leftRight, rightWalked);
        settings.Report("Swap Stick Functions", text);
        EXPECT_GT(leftRight, 1.0) << text;
        EXPECT_GT(rightWalked, 1.0) << text;
    });
    settings.Set(NO_GAMEPAD, PAD_THEN_KEYBOARD);
    double offRight, offUp;
    settings.StickTurns(offRight, offUp, false);
    const double offWalked = settings.StickWalk(true);
    journey.Step("the pad does nothing", [&] {
        char text[128];
        snprintf(text, sizeof(text), "the sticks turned the view %.1f degrees and walked %.1f units", offRight,
                 offWalked);
        settings.Report("Enable Gamepad", text);
        EXPECT_EQ(offRight, 0.0) << text;
        EXPECT_EQ(offUp, 0.0) << text;
        EXPECT_LT(offWalked, 0.1) << text;
    });
    GAMEJOURNEY_Stop();
}
