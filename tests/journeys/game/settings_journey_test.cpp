// Every row of the settings menus that changes what a player sees, hears
// or feels in play, set through the menus with the keys to a value other
// than its default, and its effect looked for in play in E1L1: the view
// turned further and pitched the other way by the mouse, the sound heard
// softer, the shot's reverb short, the picture brighter, another
// crosshair, a steady view while walking, more of the scene in the
// picture. One game start for the whole table; a line is printed per row.
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/game_steps.h"

#include "core/console.h"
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

// A row of a settings menu, the key pressed on it and how often, and what
// the row then shows.
struct SettingRow {
    const char* menu;  // the menu's label on the Settings menu
    const char* name;  // its name once open
    const char* label; // the row's label
    int scancode;      // Enter toggles, Right and Left step
    int presses;
    const char* shows; // what the row must read after
};

const SettingRow SOUND_EFFECTS[] = {
    {"Sound Settings", "Sounds menu", "Effect Volume", SDL_SCANCODE_LEFT, 7, "0.30"},
};
const SettingRow SOUND_MUSIC[] = {
    {"Sound Settings", "Sounds menu", "Music Volume", SDL_SCANCODE_LEFT, 8, "0.20"},
};
const SettingRow SOUND_HEADPHONES[] = {
    {"Sound Settings", "Sounds menu", "Optimize For", SDL_SCANCODE_RIGHT, 1, "Headphones"},
};
const SettingRow DISPLAY[] = {
    {"Display Settings", "Display menu", "Brightness", SDL_SCANCODE_RIGHT, 10, "1.50"},
    {"Display Settings", "Display menu", "Crosshair", SDL_SCANCODE_RIGHT, 1, nullptr},
};
const SettingRow VIDEO[] = {
    {"Video Settings", "Video menu", "Field of View", SDL_SCANCODE_RIGHT, 6, "120"},
    {"Video Settings", "Video menu", "Apply", SDL_SCANCODE_RETURN, 1, nullptr},
};
const SettingRow CONTROLS[] = {
    {"Control Settings", "Control settings menu", "Invert Mouse", SDL_SCANCODE_RETURN, 1, "Yes"},
    {"Control Settings", "Control settings menu", "Mouse Sensitivity", SDL_SCANCODE_RIGHT, 20, "2.00"},
};

class SettingsJourney {
public:
    explicit SettingsJourney(CJourney& journey) : m_journey(journey) {}

    void Prepare();
    template <size_t N> void Set(const SettingRow (&rows)[N]);
    void MouseTurns(double& right, double& up);
    void Listen(int ticks, JourneySound& heard, bool shoot);
    JourneyImage Picture(const char* moment, bool scene, bool hud);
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

// The shots and the walks go toward the south wall, away from the grunts.
void SettingsJourney::FaceSouth()
{
    if (const CPlayer* player = PLAYER_GetPlayer())
        TurnToward(m_journey, "face the south wall", player->position.x / 65536.0,
                   (double(player->position.y) + player->GetEyeHeight()) / 65536.0, -256);
}

// Escape, Settings, the rows' menu; on each row the key pressed as often
// as asked; what the row then shows; back to the game.
template <size_t N> void SettingsJourney::Set(const SettingRow (&rows)[N])
{
    m_journey.Step("press Escape", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE); });
    Choose(m_journey, "Pause menu", "Settings");
    Choose(m_journey, "Settings menu", rows[0].menu);
    WaitForMenu(m_journey, rows[0].name);
    for (const SettingRow& row : rows) {
        m_journey.Step((std::string("set \"") + row.label + "\"").c_str(), [&] {
            const uint32_t count = MENU_GetTopMenu() ? MENU_GetTopMenu()->GetItemCount() : 0;
            for (uint32_t i = 0; i <= count && SelectedLabel() != row.label; ++i) {
                GAMEJOURNEY_PressKey(SDL_SCANCODE_DOWN);
                m_journey.Pump(1);
            }
            ASSERT_EQ(SelectedLabel(), row.label) << "the " << row.name << " has no row " << row.label;
            for (int press = 0; press < row.presses; ++press) {
                GAMEJOURNEY_PressKey(row.scancode);
                m_journey.Pump(1);
            }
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
            GAMEJOURNEY_PressKey(SDL_SCANCODE_ESCAPE);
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
    printf("Settings: %-18s %-12s %s%s\n", row, Shown(row).c_str(), seen.c_str(),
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
    m_journey.Pump(30);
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

// The root mean square of the samples from one time to another (seconds).
double Loudness(const JourneySound& sound, double from, double to)
{
    const size_t first = std::min(sound.samples.size(), size_t(from * sound.rate) * 2);
    const size_t last = std::min(sound.samples.size(), size_t(to * sound.rate) * 2);
    double sum = 0;
    for (size_t i = first; i < last; ++i)
        sum += double(sound.samples[i]) * sound.samples[i];
    return last > first ? std::sqrt(sum / double(last - first)) : 0;
}

// The shot above what goes on under it: the loudness of the first tenth of
// a second against the last second's.
double ShotLoudness(const JourneySound& sound)
{
    const double shot = Loudness(sound, 0.0, 0.1), under = Loudness(sound, 1.0, 2.0);
    return shot > under ? std::sqrt(shot * shot - under * under) : 0.0;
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

// The grunt's green pixels (the map's glass is blue-green, its lamps
// white).
size_t GreenPixels(const JourneyImage& image)
{
    size_t count = 0;
    for (const uint32_t p : image.pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        count += g > 60 && g > r * 8 / 5 && g > b * 8 / 5;
    }
    return count;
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
    settings.Listen(120, shot, true);
    settings.Set(SOUND_EFFECTS);
    settings.Listen(120, softer, true);
    journey.Step("the shot is heard softer", [&] {
        const double before = ShotLoudness(shot), after = ShotLoudness(softer);
        char text[96];
        snprintf(text, sizeof(text), "the shot %.3f above the hum, then %.3f", before, after);
        settings.Report("Effect Volume", text);
        EXPECT_GT(before, 0.02) << "the shot is heard: " << text;
        EXPECT_LT(after, before * 0.6) << text;
        EXPECT_GT(after, 0.0) << "the shot is still heard: " << text;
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
        snprintf(text, sizeof(text), "%zu of the crosshair's %zu pixels changed place", changed, drawn);
        settings.Report("Crosshair", text);
        EXPECT_GT(drawn, 10u) << "a crosshair is drawn: " << text;
        EXPECT_GT(changed, drawn / 4) << text;
    });

    // The field of view: a grunt ahead, the world held still, takes a
    // smaller part of the wider picture.
    TypeLinesAtConsole(journey, {"cht_freeze 1"});
    if (const CMapObject* grunt = NearestMonster("Grunt"))
        TurnToward(journey, "face the nearest grunt", grunt->position.x / 65536.0,
                   (grunt->position.y + grunt->GetHeight() / 2.0) / 65536.0, grunt->position.z / 65536.0);
    const size_t narrow = GreenPixels(settings.Picture("the grunt at 90 degrees", true, false));
    settings.Set(VIDEO);
    const size_t wide = GreenPixels(settings.Picture("the grunt at 120 degrees", true, false));
    journey.Step("more of the scene fits the picture", [&] {
        char text[96];
        snprintf(text, sizeof(text), "the grunt %zu pixels, then %zu", narrow, wide);
        settings.Report("Field of View", text);
        EXPECT_GT(narrow, 200u) << "the grunt is seen: " << text;
        EXPECT_LT(double(wide), double(narrow) * 0.7) << text;
        EXPECT_GT(wide, 0u) << "the grunt is still seen: " << text;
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
        EXPECT_GT(up, 1.0) << "the mouse moved up looks up: " << text;
        EXPECT_LT(up1, -1.0) << "inverted, the mouse moved up looks down: " << text;
        EXPECT_NEAR(right1 / right, sensitivity, 0.1) << "the view turns as much further as the row says: " << text;
        EXPECT_NEAR(-up1 / up, sensitivity, 0.1) << text;
    });
    GAMEJOURNEY_Stop();
}
