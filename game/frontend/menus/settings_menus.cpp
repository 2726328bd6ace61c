// The settings menus: the hub, keyboard and mouse controls, game pad,
// sound, display, video (whose rows edit shadow variables that "Apply"
// copies) and the cheats menu of the skills that allow cheats.
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"

#include "core/controls.h"
#include "core/cvars.h"
#include "game/play/cheats.h"
#include "core/renderer.h"
#include "core/text.h"

// Builds the settings hub: five rows, each holding the name of a menu that a builder below sets
// up, so renaming one of those menus means renaming the string in its row too. The menu joins the
// list only after all its rows are in, and its index there becomes its identity.
void menu_CreateSettingsMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CSettingsMenu(), "Settings menu", "menutitle_settings.png", 0);
    menu_AddListRow(menu, new CControlSettingsMenuItem("Control settings menu"), "Control Settings",
                    "CONFIGURE KEYBOARD/MOUSE CONTROLS.", 0);
    menu_AddListRow(menu, new CGamepadSettingsMenuItem("Gamepad menu"), "Gamepad Settings",
                    "CONFIGURE GAMEPAD CONTROLS.", 0);
    menu_AddListRow(menu, new CNextMenuMenuItem("Sounds menu"), "Sound Settings", "CONFIGURE SOUND SETTINGS.", 0);
    menu_AddListRow(menu, new CNextMenuMenuItem("Display menu"), "Display Settings", "CONFIGURE DISPLAY SETTINGS.", 0);
    menu_AddListRow(menu, new CNextMenuMenuItem("Video menu"), "Video Settings", "CONFIGURE VIDEO SETTINGS.", 0);
    MENU_GetMenus().push_back(menu);
}

// Makes a binding row for one command and calls RefreshKeyName on it before it joins the menu.
// hold is passed through unchanged: 1 for the rows from the controls table, 0 for the fixed
// command rows.
static void menu_AddBindingRow(CMenu* menu, const char* label, const char* description, const char* command,
                               uint8_t hold)
{
    auto* row = new CBindingMenuItem(command, hold);
    row->RefreshKeyName();
    menu_AddListRow(menu, row, label, description, 0);
}

// Builds the keyboard and mouse menu. On screen come the two mouse rows, then one binding row per
// entry of the controls table, then the ten fixed command rows, in that order.
void menu_CreateControlSettingsMenu()
{
    CSubMenu* menu =
        menu_SetUpListMenu(new CControlsMenu(), "Control settings menu", "menutitle_controlsettings.png", 2);
    menu_AddListRow(menu, new CBoolCVarMenuItem("con_invertmouse", VALUESTYLE_NO_YES), "Invert Mouse",
                    "REVERSE MOUSE VERTICAL INPUTS.", 0);
    menu_AddListRow(menu, new CFloatCVarMenuItem("con_mousesensitivity", 0.1f, 4.0f, 0.05f), "Mouse Sensitivity",
                    "OVERALL MOUSE SENSITIVITY.", 0);
    for (int i = 0; i < CONTROLS_GetNumControls(); i++) {
        const char* name = CONTROLS_GetControlName(i);
        // Entries with no name are skipped, since they give no command to bind, and so are aimlock
        // and weaponshift, matched ignoring case. Every other control keeps the table's order,
        // display name and description.
        if (!name || TEXT_EqualNoCase(name, "aimlock") || TEXT_EqualNoCase(name, "weaponshift"))
            continue;
        menu_AddBindingRow(menu, CONTROLS_GetControlDisplayName(i), CONTROLS_GetControlDescription(i), name, 1);
    }
    // Label, description and the command text that each row binds. The order here is the order of
    // these rows under the control rows.
    static const struct {
        const char* label;
        const char* description;
        const char* command;
    } commands[10] = {
        {"Hyperblade", "A POWERFUL MELEE WEAPON.", "weapon_change hyperblade"},
        {"Pistol", "HIGHLY ACCURATE FOR RANGED COMBAT.", "weapon_change pistol"},
        {"Shotgun", "YOUR MAIN MID-RANGE WEAPON.", "weapon_change shotgun"},
        {"Pulsar", "GREAT FOR MOWING DOWN CROWDS.", "weapon_change pulsar"},
        {"Bazooka", "TAKE DOWN FAR AWAY GROUPS.", "weapon_change bazooka"},
        {"Next Weapon", "CHANGE TO THE NEXT WEAPON.", "weapon_next"},
        {"Previous Weapon", "CHANGE TO THE PREVIOUS WEAPON.", "weapon_prev"},
        {"Screenshot", "TAKE A SCREENSHOT.", "vid_screenshot"},
        {"Quicksave", "SAVE YOUR GAME ANYWHERE.", "save_quicksave"},
        {"Quickload", "RESTORES YOUR QUICKSAVE (CASUAL ONLY!)", "save_quickload"},
    };
    for (const auto& command : commands)
        menu_AddBindingRow(menu, command.label, command.description, command.command, 0);
    MENU_GetMenus().push_back(menu);
}

// Builds the game pad menu: seven setting rows, one blank spacer row, then a binding row for each
// of the ten buttons below.
void menu_CreateGamepadMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CGamepadMenu(), "Gamepad menu", "menutitle_gamepadsettings.png", 2);
    menu_AddListRow(menu, new CBoolCVarMenuItem("con_enablegamepad", VALUESTYLE_NO_YES), "Enable Gamepad",
                    "ENABLE USE OF THE GAMEPAD.", 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("con_gamepadvibration", VALUESTYLE_NO_YES), "Enable Vibration",
                    "ALLOW THE GAMEPAD TO VIBRATE.", 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("con_invertstick", VALUESTYLE_NO_YES), "Invert Stick",
                    "SWAP STICK VERTICAL LOOKING.", 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("con_swapstickfunctions", VALUESTYLE_NO_YES), "Swap Stick Functions",
                    "SWAP STICK MOVEMENT/TURN FUNCTIONS.", 0);
    // Sensitivity runs from 0.25 to 4 in steps of 0.05. The two dead zone rows below run from 0 to
    // 0.5 in the same steps, so each has eleven positions.
    menu_AddListRow(menu, new CFloatCVarMenuItem("con_sticksensitivity", 0.25f, 4.0f, 0.05f), "Stick Sensitivity",
                    "STICK RESPONSIVENESS TO INPUTS.", 0);
    menu_AddListRow(menu, new CFloatCVarMenuItem("con_leftdeadzone", 0.0f, 0.5f, 0.05f), "Dead Zone (left)",
                    "IGNORE SMALL STICK INPUTS.", 0);
    menu_AddListRow(menu, new CFloatCVarMenuItem("con_rightdeadzone", 0.0f, 0.5f, 0.05f), "Dead zone (right)",
                    "IGNORE SMALL STICK INPUTS.", 0);
    menu_AddListRow(menu, new CBlankMenuItem(), "", "", 0);
    // Each button number goes to its row unchanged. The empty description leaves the description
    // box without text while one of these rows is selected.
    static const struct {
        const char* label;
        uint16_t button;
    } buttons[10] = {{"Left Trigger", 280},  {"Right Trigger", 281}, {"Left Shoulder", 274}, {"Right Shoulder", 275},
                     {"A", 276},             {"B", 277},             {"X", 278},             {"Y", 279},
                     {"Left Thumbstick", 272}, {"Right Thumbstick", 273}};
    for (const auto& button : buttons)
        menu_AddListRow(menu, new CGamepadBindingMenuItem(button.button), button.label, "", 0);
    MENU_GetMenus().push_back(menu);
}

// Builds the sound menu as a plain list menu. It has two volume sliders from 0 to 1 in tenths
// (eleven positions each), a blank spacer and a two-value speaker row.
void menu_CreateSoundsMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CSubMenu(), "Sounds menu", "menutitle_soundsettings.png", 2);
    menu_AddListRow(menu, new CFloatCVarMenuItem("snd_sfxvolume", 0.0f, 1.0f, 0.1f), "Effect Volume",
                    "OVERALL VOLUME LEVEL OF SOUND EFFECTS.", 0);
    menu_AddListRow(menu, new CFloatCVarMenuItem("snd_musicvolume", 0.0f, 1.0f, 0.1f), "Music Volume",
                    "OVERALL VOLUME LEVEL OF MUSIC.", 0);
    menu_AddListRow(menu, new CBlankMenuItem(), "", "", 0);
    menu_AddListRow(menu, new CIntCVarMenuItem("snd_optimizefor", 0, 1, 1, VALUESTYLE_SPEAKERS), "Optimize For",
                    "CONFIGURE AUDIO PER DEVICE.", 0);
    MENU_GetMenus().push_back(menu);
}

// Builds the display menu. Three rows share one description, and the top values of the anisotropy
// and multisample rows are read from the renderer once, when the menu is built.
void menu_CreateDisplayMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CSubMenu(), "Display menu", "menutitle_displaysettings.png", 2);
    // The anisotropy row's top value: 2^(v-1) reaches the device's maximum.
    const int32_t maxAnisotropy = RENDERER_GetMaxAnisotropy();
    // Counts the doublings from 1 until the device maximum is reached. For a maximum of 16, power
    // runs 1, 2, 4, 8, so the top value is 5 and 2^(5-1) is 16. A maximum of 12 also gives 5,
    // whose power lies above it. A maximum of 1 or less leaves the top at 1.
    int32_t anisotropy = 1;
    for (int32_t power = 1; power < maxAnisotropy; power *= 2)
        anisotropy++;
    const char* crisp = "AFFECTS THE OVERALL DISPLAY CRISPNESS.";
    menu_AddListRow(menu, new CIntCVarMenuItem("vid_anisotropicfiltering", 0, anisotropy, 1, VALUESTYLE_ANISOTROPY),
                    "Anisotropic Filtering", crisp, 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("vid_mipmapping", VALUESTYLE_NO_YES), "Mipmapping", crisp, 0);
    // The multisample row runs from 0 to whatever type the renderer reports as its highest.
    menu_AddListRow(menu,
                    new CIntCVarMenuItem("vid_multisamplequality", 0, RENDERER_GetMaxMultisampleType(), 1,
                                         VALUESTYLE_MULTISAMPLE),
                    "Multisample Quality", crisp, 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("vid_antialiasing", VALUESTYLE_NO_YES), "Anti-aliasing",
                    "REDUCES PIXELATION OF EDGES.", 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("vid_bloom", VALUESTYLE_NO_YES), "Bloom",
                    "BLURRING DUE TO EXTREME BRIGHTNESS.", 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("vid_directionalshadows", VALUESTYLE_NO_YES), "Dynamic Shadows",
                    "OBJECTS IN THE MAP CAST SHADOWS.", 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("vid_aggregatelighting", VALUESTYLE_NO_YES), "Aggregate Lighting",
                    "OBJECTS ARE AFFECTED BY WORLD LIGHTS.", 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("vid_decals", VALUESTYLE_NO_YES), "Decals",
                    "DECALS ARE DRAWN ON WALLS AND FLOORS.", 0);
    menu_AddListRow(menu, new CFloatCVarMenuItem("vid_brightness", 1.0f, 2.0f, 0.05f), "Brightness",
                    "OVERALL BRIGHTNESS OF THE GAME.", 0);
    menu_AddListRow(menu, new CCrosshairMenuItem("hud_crosshair"), "Crosshair", "CROSSHAIR DISPLAYED MID-SCREEN.", 0);
    // Camera movement takes three values, 0 to 2, shown in the camera style.
    menu_AddListRow(menu, new CIntCVarMenuItem("pl_cameramovement", 0, 2, 1, VALUESTYLE_CAMERA), "Camera Movement",
                    "AMOUNT WEAPONS AFFECT THE CAMERA.", 0);
    MENU_GetMenus().push_back(menu);
}

// Builds the video menu: the four rows that edit menu_display* variables, then a blank spacer,
// with the Apply row last.
void menu_CreateVideoMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CVideoMenu(), "Video menu", "menutitle_videosettings.png", 2);
    menu_AddListRow(menu, new CBoolCVarMenuItem("menu_displayfullscreen", VALUESTYLE_NO_YES), "Fullscreen",
                    "PLAY QUARN IN FULLSCREEN MODE.", 0);
    menu_AddListRow(menu, new CBoolCVarMenuItem("menu_displayvsync", VALUESTYLE_NO_YES), "Vertical Sync",
                    "PREVENT SCREEN TEARING.", 0);
    // Field of view moves in steps of 5 between VID_FOV_MIN and VID_FOV_MAX.
    menu_AddListRow(menu, new CIntCVarMenuItem("menu_displayfov", VID_FOV_MIN, VID_FOV_MAX, 5, VALUESTYLE_PLAIN),
                    "Field of View", "AMOUNT OF AREA THE PLAYER CAN SEE.", 0);
    // The mode index runs from 0 to the last display mode. The subtraction is done in int32_t, so
    // a mode count of zero gives a top of -1.
    menu_AddListRow(menu,
                    new CVideoModeMenuItem("menu_displayvideomode", 0, int32_t(RENDERER_GetNumDisplayModes()) - 1, 1),
                    "Video Mode", "SET THE DISPLAY RESOLUTION.", 0);
    menu_AddListRow(menu, new CBlankMenuItem(), "", "", 0);
    menu_AddListRow(menu, new CApplyMenuItem(), "Apply", "APPLIES YOUR CHANGES.", 0);
    MENU_GetMenus().push_back(menu);
}

// Builds the cheats menu: one Off/On row per play cheat, each editing the variable named by that
// cheat.
void menu_CreateCheatsMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CSubMenu(), "Cheats menu", "menutitle_cheatsmenu.png", 2);
    // One row per cheat of play, in the list's order.
    static const struct {
        const char* label;
        const char* description;
    } rows[CHEAT_NUM_PLAY_CHEATS] = {
        {"Invulnerability", "PREVENTS YOU FROM TAKING DAMAGE."},
        {"Ghost Mode", "ALLOWS YOU TO PASS THROUGH WALLS."},
        {"Flight Mode", "FLY LIKE A BIRD!"},
        {"Infinite Ammo", "WEAPONS DON'T CONSUME AMMO."},
        {"Allow Finisher", "You're always allowed to do a chain finisher."},
        {"Enemies Ignore You", "ENEMIES WILL IGNORE YOU."},
        {"Always gib monsters", "Any damage you do to monsters will kill them."},
        {"Freeze Mode", "PREVENTS EVERYTHING FROM MOVING."},
    };
    // Row i takes its label and description from rows[i] and its variable from
    // CHEAT_PLAY_CHEATS[i], so the table above must keep the cheats' order. The table's size is
    // CHEAT_NUM_PLAY_CHEATS, so a table with more entries than that does not compile.
    for (int i = 0; i < CHEAT_NUM_PLAY_CHEATS; i++)
        menu_AddListRow(menu, new CBoolCVarMenuItem(CHEAT_PLAY_CHEATS[i]->GetName(), VALUESTYLE_OFF_ON), rows[i].label,
                        rows[i].description, 0);
    MENU_GetMenus().push_back(menu);
}
