// Every row of the settings menus that shows a stored setting, both ways:
// the game starts with a value in its configuration file (or, for the
// cheats, in the variable), the menu opens and the row is read as the menu
// draws it; the player changes it (Right, Left, Enter, a click, a key
// captured for a binding, "Apply" for the video rows) and the row's new
// text is read again, the file written and its line read; then a restart
// from that file opens the menu again and the row reads the same.
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/bindings.h"
#include "core/config_file.h"
#include "core/cvar.h"
#include "core/cvars.h"
#include "core/parser.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/menus/menus.h"
#include "game/play/content_tables.h"

#include <cmath>
#include <sstream>

namespace {

// What the player does on the row.
enum class Act {
    RIGHT,       // the right arrow key
    LEFT,        // the left arrow key
    ENTER,       // Enter
    CLICK,       // a left click on the row
    RIGHT_CLICK, // a right click on the row
    BIND,        // Enter, then the key of bindKey in the binding dialog
};

struct StoredRow {
    const char* menu;    // the menu, by name
    const char* label;   // the row's label as drawn
    const char* section; // the configuration file's section; null: a setting kept for the run only
    const char* key;     // the key in that section, or the console variable
    const char* before;  // the stored value the game starts with ("": none)
    const char* shows;   // what the row reads then
    Act act;
    const char* after;   // what the row reads after
    const char* stored;  // the stored value after ("": the key is gone)
    uint16_t bindKey = 0;
    const char* oldKey = nullptr;       // a binding key that must be gone after
    const char* afterRestart = nullptr; // what the row reads after a restart, when not what it read after
};

constexpr const char* CV = "ConsoleVariables";
constexpr const char* BI = "Bindings";

// Stored values the defaults do not have, so a row that reads a default
// or another row's variable reads wrong; texts as the player reads them.
const StoredRow ROWS[] = {
    // Controls.
    {"Control settings menu", "Invert Mouse", CV, "con_invertmouse", "true", "Yes", Act::RIGHT, "No", "false"},
    {"Control settings menu", "Invert Mouse", CV, "con_invertmouse", "false", "No", Act::CLICK, "Yes", "true"},
    {"Control settings menu", "Mouse Sensitivity", CV, "con_mousesensitivity", "2.50", "2.50", Act::RIGHT, "2.55",
     "2.55"},
    {"Control settings menu", "Mouse Sensitivity", CV, "con_mousesensitivity", "0.10", "0.10", Act::LEFT, "4.00",
     "4.00"},
    {"Control settings menu", "Forward", BI, "e", "+forward", "e", Act::BIND, "t", "+forward", 20, "e"},
    {"Control settings menu", "Activate", BI, "g", "activate", "g", Act::BIND, "h", "activate", 35, "g"},
    {"Control settings menu", "Fire", BI, "mouse2", "+fire", "mouse2", Act::BIND, "mousewheelup", "+fire", 264,
     "mouse2"},
    {"Control settings menu", "Pulsar", BI, "7", "weapon_change pulsar", "7", Act::BIND, "8", "weapon_change pulsar",
     9, "7"},
    {"Control settings menu", "Quickload", BI, "f8", "save_quickload", "f8", Act::BIND, "f7", "save_quickload", 65,
     "f8"},
    // Game pad.
    {"Gamepad menu", "Enable Gamepad", CV, "con_enablegamepad", "false", "No", Act::RIGHT, "Yes", "true"},
    {"Gamepad menu", "Enable Vibration", CV, "con_gamepadvibration", "false", "No", Act::LEFT, "Yes", "true"},
    {"Gamepad menu", "Invert Stick", CV, "con_invertstick", "true", "Yes", Act::RIGHT, "No", "false"},
    {"Gamepad menu", "Swap Stick Functions", CV, "con_swapstickfunctions", "true", "Yes", Act::ENTER, "No", "false"},
    {"Gamepad menu", "Stick Sensitivity", CV, "con_sticksensitivity", "0.25", "0.25", Act::LEFT, "4.00", "4.00"},
    {"Gamepad menu", "Stick Sensitivity", CV, "con_sticksensitivity", "3.00", "3.00", Act::RIGHT, "3.05", "3.05"},
    {"Gamepad menu", "Dead Zone (left)", CV, "con_leftdeadzone", "0.30", "0.30", Act::RIGHT, "0.35", "0.35"},
    {"Gamepad menu", "Dead zone (right)", CV, "con_rightdeadzone", "0.50", "0.50", Act::RIGHT, "0.00", "0.00"},
    {"Gamepad menu", "Dead zone (right)", CV, "con_rightdeadzone", "0.10", "0.10", Act::LEFT, "0.05", "0.05"},
    {"Gamepad menu", "Left Trigger", BI, "gamepad_left_trigger", "+crouch", "Crouch", Act::RIGHT, "Activate",
     "activate"},
    {"Gamepad menu", "Right Trigger", BI, "gamepad_right_trigger", "+fire", "Fire", Act::LEFT, "None", ""},
    {"Gamepad menu", "Left Shoulder", BI, "gamepad_left_shoulder", "+aimlock", "Aim Lock", Act::RIGHT,
     "Weapon shift", "+weaponshift", 0, nullptr, "Weapon Shift"},
    {"Gamepad menu", "Right Shoulder", BI, "gamepad_right_shoulder", "+chainfinish", "Chain Finisher", Act::RIGHT,
     "None", ""},
    {"Gamepad menu", "A", BI, "gamepad_a", "+jump", "Jump", Act::LEFT, "Fire", "+fire"},
    {"Gamepad menu", "B", BI, "gamepad_b", "weapon_prev", "Previous Weapon", Act::RIGHT, "Aim lock", "+aimlock", 0, nullptr, "Aim Lock"},
    {"Gamepad menu", "X", BI, "gamepad_x", "activate", "Activate", Act::RIGHT, "Next weapon", "weapon_next", 0, nullptr, "Next Weapon"},
    {"Gamepad menu", "Y", BI, "gamepad_y", "weapon_next", "Next Weapon", Act::RIGHT, "Previous weapon",
     "weapon_prev", 0, nullptr, "Previous Weapon"},
    {"Gamepad menu", "Left Thumbstick", BI, "gamepad_left_thumb", "", "None", Act::RIGHT, "Fire", "+fire"},
    {"Gamepad menu", "Right Thumbstick", BI, "gamepad_right_thumb", "+weaponshift", "Weapon Shift", Act::RIGHT,
     "Chain finisher", "+chainfinish", 0, nullptr, "Chain Finisher"},
    // Sound.
    {"Sounds menu", "Effect Volume", CV, "snd_sfxvolume", "0.40", "0.40", Act::LEFT, "0.30", "0.30"},
    {"Sounds menu", "Music Volume", CV, "snd_musicvolume", "0.70", "0.70", Act::RIGHT, "0.80", "0.80"},
    {"Sounds menu", "Optimize For", CV, "snd_optimizefor", "1", "Headphones", Act::RIGHT, "Speakers", "0"},
    {"Sounds menu", "Optimize For", CV, "snd_optimizefor", "0", "Speakers", Act::LEFT, "Headphones", "1"},
    // Display (the device allows 16x anisotropy and multisample type 2).
    {"Display menu", "Anisotropic Filtering", CV, "vid_anisotropicfiltering", "3", "4x", Act::RIGHT, "8x", "4"},
    {"Display menu", "Anisotropic Filtering", CV, "vid_anisotropicfiltering", "0", "Off", Act::LEFT, "16x", "5"},
    {"Display menu", "Mipmapping", CV, "vid_mipmapping", "false", "No", Act::RIGHT, "Yes", "true"},
    {"Display menu", "Multisample Quality", CV, "vid_multisamplequality", "1", "2x", Act::LEFT, "Off", "0"},
    {"Display menu", "Multisample Quality", CV, "vid_multisamplequality", "1", "2x", Act::RIGHT, "4x", "2"},
    {"Display menu", "Anti-aliasing", CV, "vid_antialiasing", "false", "No", Act::RIGHT, "Yes", "true"},
    {"Display menu", "Bloom", CV, "vid_bloom", "false", "No", Act::LEFT, "Yes", "true"},
    {"Display menu", "Dynamic Shadows", CV, "vid_directionalshadows", "false", "No", Act::RIGHT, "Yes", "true"},
    {"Display menu", "Aggregate Lighting", CV, "vid_aggregatelighting", "false", "No", Act::RIGHT, "Yes", "true"},
    {"Display menu", "Decals", CV, "vid_decals", "false", "No", Act::RIGHT_CLICK, "Yes", "true"},
    {"Display menu", "Brightness", CV, "vid_brightness", "1.50", "1.50", Act::RIGHT, "1.55", "1.55"},
    {"Display menu", "Brightness", CV, "vid_brightness", "2.00", "2.00", Act::RIGHT, "1.00", "1.00"},
    {"Display menu", "Crosshair", CV, "hud_crosshair", "Dot", "Dot - ", Act::RIGHT, "Ring - ", "Ring"},
    {"Display menu", "Crosshair", CV, "hud_crosshair", "Ring", "Ring - ", Act::RIGHT, "None", "None"},
    {"Display menu", "Crosshair", CV, "hud_crosshair", "None", "None", Act::LEFT, "Ring - ", "Ring"},
    {"Display menu", "Camera Movement", CV, "pl_cameramovement", "2", "Reduced", Act::RIGHT, "Yes", "0"},
    {"Display menu", "Camera Movement", CV, "pl_cameramovement", "0", "Yes", Act::RIGHT, "No", "1"},
    {"Display menu", "Camera Movement", CV, "pl_cameramovement", "1", "No", Act::RIGHT, "Reduced", "2"},
    // Video: the real settings, stored by "Apply".
    {"Video menu", "Fullscreen", CV, "vid_fullscreen", "false", "No", Act::RIGHT, "Yes", "true"},
    {"Video menu", "Fullscreen", CV, "vid_fullscreen", "true", "Yes", Act::LEFT, "No", "false"},
    {"Video menu", "Vertical Sync", CV, "vid_vsync", "false", "No", Act::LEFT, "Yes", "true"},
    {"Video menu", "Field of View", CV, "vid_fov", "100", "100", Act::RIGHT, "105", "105"},
    {"Video menu", "Field of View", CV, "vid_fov", "60", "60", Act::LEFT, "120", "120"},
    {"Video menu", "Video Mode", CV, "vid_screenwidth", "800", "800x600", Act::RIGHT, "1024x768", "1024"},
    {"Video menu", "Video Mode", CV, "vid_screenwidth", "640", "640x480", Act::LEFT, "1024x768", "1024"},
    {"Video menu", "Video Mode", CV, "vid_screenwidth", "1024", "1024x768", Act::RIGHT, "640x480", "640"},
    // Cheats: kept in their variables for the run.
    {"Cheats menu", "Invulnerability", nullptr, "cht_invulnerable", "false", "Off", Act::RIGHT, "On", "true"},
    {"Cheats menu", "Ghost Mode", nullptr, "cht_ghost", "false", "Off", Act::RIGHT, "On", "true"},
    {"Cheats menu", "Flight Mode", nullptr, "cht_fly", "false", "Off", Act::LEFT, "On", "true"},
    {"Cheats menu", "Infinite Ammo", nullptr, "cht_infiniteammo", "true", "On", Act::RIGHT, "Off", "false"},
    {"Cheats menu", "Allow Finisher", nullptr, "cht_allowfinisher", "false", "Off", Act::ENTER, "On", "true"},
    {"Cheats menu", "Enemies Ignore You", nullptr, "cht_notarget", "false", "Off", Act::RIGHT, "On", "true"},
    {"Cheats menu", "Always gib monsters", nullptr, "cht_instagib", "true", "On", Act::RIGHT, "Off", "false"},
    {"Cheats menu", "Freeze Mode", nullptr, "cht_freeze", "false", "Off", Act::RIGHT, "On", "true"},
};

const char* const CROSSHAIRS = "{ name = \"Dot\" graphic = \"dot.png\" }\n"
                               "{ name = \"Ring\" graphic = \"ring.png\" }\n";

// What a row shows as drawn: the value text on the label's line, right of
// it, and the picture drawn there in place of a value.
struct DrawnRow {
    bool found = false;
    float x = 0, y = 0; // the label's
    std::string value;
    std::string picture;
};

class SettingsRows : public MenuTest {
protected:
    void SetUp() override
    {
        // The variables as the other tests of this program find them.
        for (CCVar* var : CVAR_GetRegistry()) {
            char value[CVAR_VALUE_SIZE];
            var->GetValueString(value);
            saved.emplace_back(var, value);
        }
        SetConfiguredSkill(1);
        StartWithCrosshairs();
    }

    // The screen's modes; the game starts in the stored one (in the
    // screen's own, 1024 x 768, while none is stored; in the first when
    // the stored one is not offered).
    void BeforeMenus() override
    {
        const std::vector<std::pair<uint32_t, uint32_t>> modes = {{640, 480}, {800, 600}, {1024, 768}};
        uint32_t current = 2;
        if (vid_screenwidth.GetValue() != -1 && vid_screenheight.GetValue() != -1) {
            current = 0;
            for (uint32_t i = 0; i < modes.size(); i++)
                if (int32_t(modes[i].first) == vid_screenwidth.GetValue() &&
                    int32_t(modes[i].second) == vid_screenheight.GetValue())
                    current = i;
        }
        renderer->SetModes(modes, current);
    }

    void StartWithCrosshairs()
    {
        Start(DefaultSkills(), false, {{"crosshairdef/c.txt", CROSSHAIRS}}, {"precache/dot.png", "precache/ring.png"});
        CROSSHAIR_Construct();
        hud_crosshair.SetChangeCallback(hud_OnCrosshairChanged);
    }

    void TearDown() override
    {
        hud_crosshair.SetChangeCallback(nullptr);
        CROSSHAIR_Destruct();
        MenuTest::TearDown();
        for (const auto& [var, value] : saved)
            var->SetValueString(value.c_str());
    }

    std::vector<std::pair<CCVar*, std::string>> saved;

    // The game's start from a configuration file's text: the variables
    // read before the menus are built, the bindings after (the controls
    // exist only then), as start-up does.
    void Restart(const std::string& text)
    {
        hud_crosshair.SetChangeCallback(nullptr);
        CROSSHAIR_Destruct();
        Stop();
        LoadFile(text);
        CVAR_LoadFromConfig();
        StartWithCrosshairs();
        LoadFile(text);
        BINDINGS_Clear();
        BINDINGS_LoadFromConfig();
    }

    static void LoadFile(const std::string& text)
    {
        CONFIGFILE_Clear();
        char fault[PARSER_FAULT_SIZE] = "";
        ASSERT_TRUE(configfile_BuildConfigFile(text.c_str(), fault)) << fault;
    }

    // The file the game writes when it leaves.
    static std::string WrittenFile()
    {
        CVAR_SaveToConfig();
        BINDINGS_SaveToConfig();
        return configfile_FormatText();
    }

    // The settings menu (the cheats: the pause menu of a skill that offers
    // them), then its row that opens the row's menu, chosen with Enter.
    void OpenMenu(const char* name)
    {
        static const struct {
            const char* menu;
            const char* row;
        } hubRows[] = {{"Control settings menu", "Control Settings"}, {"Gamepad menu", "Gamepad Settings"},
                       {"Sounds menu", "Sound Settings"},           {"Display menu", "Display Settings"},
                       {"Video menu", "Video Settings"},            {"Cheats menu", "Cheats Menu"}};
        MENU_CloseAllMenus();
        MENU_OpenMainMenu();
        Settle();
        const bool cheats = std::string(name) == "Cheats menu";
        if (cheats)
            MENU_RebuildPauseMenu();
        Open(cheats ? "Pause menu" : "Settings menu");
        Settle();
        // The game pad's settings are offered to a player with a pad in hand.
        const bool pad = std::string(name) == "Gamepad menu";
        for (const auto& hub : hubRows)
            if (std::string(hub.menu) == name) {
                ASSERT_TRUE(SelectRow(hub.row, pad)) << TopName() << " has no row " << hub.row;
                Press(pad ? 276 : 28);
                Settle();
            }
        ASSERT_EQ(TopName(), name);
    }

    // Down (on the keyboard, or the pad's) until the row of that label is
    // selected.
    static bool SelectRow(const char* label, bool pad = false)
    {
        CMenu* menu = MENU_GetTopMenu();
        if (pad) {
            // The pad in hand: its Down, and the selection back up once.
            Press(267);
            Settle();
            Press(266);
            Settle();
        }
        for (uint32_t i = 0; i <= menu->GetItemCount(); i++) {
            if (std::string(menu->GetItem(menu->GetSelectedIndex())->GetLabel()) == label)
                return true;
            Press(pad ? 267 : 208);
            Settle();
        }
        return false;
    }

    DrawnRow Drawn(const char* label)
    {
        renderer->draws.clear();
        MENU_Draw();
        DrawnRow row;
        for (const RecordedDraw& draw : renderer->draws)
            if (draw.text && draw.string == label && !row.found) {
                row.found = true;
                row.x = draw.x;
                row.y = draw.y;
            }
        if (!row.found)
            return row;
        for (const RecordedDraw& draw : renderer->draws) {
            if (std::fabs(draw.y - row.y) > 0.5f || draw.x <= row.x)
                continue;
            if (draw.text && draw.string != label)
                row.value = draw.string;
            else if (!draw.text && draw.texture && draw.texture->name[0] &&
                     std::string(draw.texture->name).find("submenu_") != 0)
                row.picture = draw.texture->name;
        }
        return row;
    }

    void Change(const StoredRow& r)
    {
        const DrawnRow drawn = Drawn(r.label);
        // The game pad's rows with the pad's D-pad and A.
        const bool pad = std::string(r.menu) == "Gamepad menu";
        switch (r.act) {
        case Act::RIGHT:
            Press(pad ? 269 : 205);
            break;
        case Act::LEFT:
            Press(pad ? 268 : 203);
            break;
        case Act::ENTER:
            Press(pad ? 276 : 28);
            break;
        case Act::CLICK:
        case Act::RIGHT_CLICK: {
            const int32_t x = int32_t(drawn.x) + 4, y = int32_t(drawn.y) + 4;
            Send(INPUTEVENT_MOUSEMOVED, 0, x, y);
            Send(r.act == Act::CLICK ? INPUTEVENT_LEFTUP : INPUTEVENT_RIGHTUP, 0, x, y);
            break;
        }
        case Act::BIND:
            Press(28);
            Settle();
            EXPECT_EQ(TopName(), "Enter binding menu");
            if (r.bindKey == 264)
                Send(INPUTEVENT_WHEEL, 1);
            else
                Press(r.bindKey);
            Settle();
            break;
        }
        Settle();
    }

    static std::string Stored(const StoredRow& r)
    {
        if (!r.section) {
            char value[CVAR_VALUE_SIZE];
            CVAR_FindCVar(r.key)->GetValueString(value);
            return value;
        }
        // A captured key is kept under its own name, the one the row shows.
        const char* value = CONFIGFILE_GetValue(r.section, r.act == Act::BIND ? r.after : r.key);
        return value ? value : "";
    }
};

// The height of a video mode as the row reads it ("800x600").
std::string Height(const std::string& mode)
{
    return mode.substr(mode.find('x') + 1);
}

std::string Describe(const StoredRow& r)
{
    std::ostringstream out;
    out << r.menu << " > " << r.label << " (" << r.key << " = \"" << r.before << "\")";
    return out.str();
}

TEST_F(SettingsRows, EachRowShowsWhatIsStoredAndStoresWhatItShowsAcrossARestart)
{
    for (const StoredRow& r : ROWS) {
        SCOPED_TRACE(Describe(r));
        // The game starts with the value in its file (a cheat: in its
        // variable, which a console command or the skill set).
        std::string file = WrittenFile();
        LoadFile(file);
        if (r.section) {
            if (r.before[0])
                CONFIGFILE_SetValue(r.section, r.key, r.before);
            else
                CONFIGFILE_RemoveKey(r.section, r.key);
            if (std::string(r.key) == "vid_screenwidth")
                CONFIGFILE_SetValue(r.section, "vid_screenheight", Height(r.shows).c_str());
            Restart(configfile_FormatText());
        } else {
            CVAR_FindCVar(r.key)->SetValueString(r.before);
        }

        OpenMenu(r.menu);
        ASSERT_TRUE(SelectRow(r.label, std::string(r.menu) == "Gamepad menu"));
        DrawnRow drawn = Drawn(r.label);
        ASSERT_TRUE(drawn.found);
        EXPECT_EQ(drawn.value, r.shows) << "when the menu opens";
        if (std::string(r.label) == "Crosshair" && std::string(r.before) != "None") {
            EXPECT_EQ(drawn.picture, std::string(r.before) == "Dot" ? "dot.png" : "ring.png");
        }

        Change(r);
        EXPECT_EQ(TopName(), r.menu);
        drawn = Drawn(r.label);
        EXPECT_EQ(drawn.value, r.after) << "after the change";
        if (std::string(r.label) == "Crosshair") {
            EXPECT_EQ(drawn.picture, std::string(r.stored) == "Ring" ? "ring.png" : "") << "its picture";
        }
        if (std::string(r.menu) == "Video menu") {
            ASSERT_TRUE(SelectRow("Apply"));
            Press(28);
            Settle();
        }

        // What the game then keeps, and after a restart from its file.
        file = WrittenFile();
        LoadFile(file);
        EXPECT_EQ(Stored(r), r.stored) << "stored";
        if (std::string(r.key) == "vid_screenwidth") {
            EXPECT_STREQ(CONFIGFILE_GetValue(CV, "vid_screenheight"), Height(r.after).c_str()) << "stored height";
        }
        if (r.oldKey) {
            EXPECT_EQ(CONFIGFILE_GetValue(BI, r.oldKey), nullptr) << r.oldKey << " still bound";
        }
        if (!r.section) {
            CVAR_FindCVar(r.key)->SetValueString("false");
            continue;
        }
        Restart(file);
        OpenMenu(r.menu);
        ASSERT_TRUE(SelectRow(r.label, std::string(r.menu) == "Gamepad menu"));
        EXPECT_EQ(Drawn(r.label).value, r.afterRestart ? r.afterRestart : r.after) << "after a restart";
    }
}

} // namespace

namespace {

// The video rows changed and the menu left without "Apply": the game keeps
// its settings, and the menu opened again shows them, not the rows' last
// words.
TEST_F(SettingsRows, VideoRowsLeftWithoutApplyKeepWhatIsStored)
{
    LoadFile(WrittenFile());
    CONFIGFILE_SetValue(CV, "vid_fov", "100");
    CONFIGFILE_SetValue(CV, "vid_fullscreen", "false");
    CONFIGFILE_SetValue(CV, "vid_screenwidth", "800");
    CONFIGFILE_SetValue(CV, "vid_screenheight", "600");
    Restart(configfile_FormatText());
    OpenMenu("Video menu");
    const struct {
        const char* label;
        const char* stored;
        const char* changed;
    } rows[] = {{"Field of View", "100", "105"}, {"Fullscreen", "No", "Yes"}, {"Video Mode", "800x600", "1024x768"}};
    for (const auto& row : rows) {
        ASSERT_TRUE(SelectRow(row.label));
        Press(205);
        Settle();
        EXPECT_EQ(Drawn(row.label).value, row.changed) << row.label;
    }
    Press(1);
    Settle();
    EXPECT_EQ(TopName(), "Settings menu");
    LoadFile(WrittenFile());
    EXPECT_STREQ(CONFIGFILE_GetValue(CV, "vid_fov"), "100");
    EXPECT_STREQ(CONFIGFILE_GetValue(CV, "vid_fullscreen"), "false");
    EXPECT_STREQ(CONFIGFILE_GetValue(CV, "vid_screenwidth"), "800");
    ASSERT_TRUE(SelectRow("Video Settings"));
    Press(28);
    Settle();
    ASSERT_EQ(TopName(), "Video menu");
    for (const auto& row : rows) {
        ASSERT_TRUE(SelectRow(row.label));
        EXPECT_EQ(Drawn(row.label).value, row.stored) << row.label << " opened again";
    }
}

} // namespace
