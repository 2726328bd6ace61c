// Setting rows: console variables shown by value style and stepped,
// toggled or cycled; key and game-pad bindings; the display settings'
// apply row; the level statistics.
#include "game/frontend/menus/menu_items.h"

#include "core/bindings.h"
#include "core/controls.h"
#include "core/cvar.h"
#include "core/cvars.h"
#include "core/input.h"
#include "game/play/player.h"
#include "game/frontend/screens/intermission.h"
#include "core/renderer.h"
#include "core/text.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menus.h"
#include "game/play/content_tables.h"
#include "game/world/map.h"

#include <algorithm>

// Setting rows read and write console variables found by name and type, and turn their values into
// display text by value style. Each Activate changes the variable, toggling, stepping with wrap or
// cycling, and then runs the variable's change callback so dependent systems respond. Game-pad
// rows cycle a ten-entry action table and bind the chosen command. Key rows show the bound key and
// open the capture dialog. The apply row copies the display menu's pending variables into the
// video variables and resets the device. Statistics rows read the intermission counters, the map
// info and the player.
static void menu_RunChangeCallback(CCVar* var)
{
    // Variables without a change callback are only set.
    if (CCVar::ChangeCallback callback = var->GetChangeCallback())
        callback(var);
}

void menu_StyleValueText(char (&text)[MENUITEM_VALUE_SIZE], uint32_t style, int32_t x)
{
    static const char* const pairs[5][2] = {
        {nullptr, nullptr}, {"Off", "On"}, {"No", "Yes"}, {"False", "True"}, {"Disabled", "Enabled"}};
    switch (style) {
    case VALUESTYLE_OFF_ON:
    case VALUESTYLE_NO_YES:
    case VALUESTYLE_FALSE_TRUE:
    case VALUESTYLE_DISABLED_ENABLED:
        // Styles 1 to 4 index the pair table directly; zero picks the first word and any other
        // number the second, so 5 shows "On" in the off/on style.
        TEXT_Copy(text, pairs[style][x == 0 ? 0 : 1]);
        break;
    case VALUESTYLE_ANISOTROPY:
    case VALUESTYLE_MULTISAMPLE: {
        // Zero is "Off" in both styles.
        if (x == 0) {
            TEXT_Copy(text, "Off");
            break;
        }
        // Anisotropy counts from 1x and multisample from 2x: anisotropy 3 gives 1 << 2, "4x", and
        // multisample 3 gives "8x". The clamp to 0..30 keeps the shift inside a 32-bit int.
        const int32_t power = std::clamp(style == VALUESTYLE_ANISOTROPY ? x - 1 : x, 0, 30);
        TEXT_Format(text, sizeof(text), "%dx", 1 << power);
        break;
    }
    case VALUESTYLE_SPEAKERS:
        // Only 1 reads as headphones; every other value, 0 or 5, reads as speakers.
        TEXT_Copy(text, x == 1 ? "Headphones" : "Speakers");
        break;
    case VALUESTYLE_CAMERA:
        // A camera value other than 0, 1 or 2 keeps the raw value string already in the text.
        if (x == 0)
            TEXT_Copy(text, "Yes");
        else if (x == 1)
            TEXT_Copy(text, "No");
        else if (x == 2)
            TEXT_Copy(text, "Reduced");
        break;
    default:
        // The plain style and unknown styles keep the raw value string.
        break;
    }
}

static void menu_GetValueString(const CCVar* var, char (&text)[MENUITEM_VALUE_SIZE])
{
    char buffer[CVAR_VALUE_SIZE];
    var->GetValueString(buffer);
    TEXT_Copy(text, buffer);
}

// ---------------------------------------------------------------- bool rows

CBoolCVarMenuItem::CBoolCVarMenuItem(const char* cvar, uint32_t style) : m_style(style)
{
    TEXT_Copy(m_cvar, cvar);
}

void CBoolCVarMenuItem::GetValueText(MenuItemValue& value)
{
    // Mode and arrows are set before the lookup, so a missing variable still draws an empty value
    // with arrows.
    value.mode = 0;
    value.arrows = 1;
    const CCVar* var = CVAR_FindCVar(m_cvar, CVAR_BOOL);
    if (!var)
        return;
    menu_GetValueString(var, value.text);
    // Only a value equal to "true", in any case, counts as 1; any other string shows as the
    // style's first word.
    menu_StyleValueText(value.text, m_style, TEXT_EqualNoCase(value.text, "true") ? 1 : 0);
}

void CBoolCVarMenuItem::Activate(bool)
{
    menu_PlaySound("menu_click.wav");
    CCVar* var = CVAR_FindCVar(m_cvar, CVAR_BOOL);
    if (!var)
        return;
    char text[CVAR_VALUE_SIZE];
    var->GetValueString(text);
    // Any value that is not "true" toggles to "true", so an odd string becomes true on the first
    // press.
    var->SetValueString(TEXT_EqualNoCase(text, "true") ? "false" : "true");
    menu_RunChangeCallback(var);
}

// ---------------------------------------------------------------- int and float rows

CIntCVarMenuItem::CIntCVarMenuItem(const char* cvar, int32_t minimum, int32_t maximum, int32_t step, uint32_t style)
    : m_minimum(minimum), m_maximum(maximum), m_step(step), m_style(style)
{
    TEXT_Copy(m_cvar, cvar);
}

void CIntCVarMenuItem::GetValueText(MenuItemValue& value)
{
    value.mode = 2;
    value.arrows = 1;
    const CCVar* var = CVAR_FindCVar(m_cvar, CVAR_INT);
    if (!var)
        return;
    menu_GetValueString(var, value.text);
    // The raw string is copied first; styles that have no text for the value leave it in place.
    menu_StyleValueText(value.text, m_style, static_cast<const CIntCVar*>(var)->GetValue());
}

// Forward from the maximum wraps to the minimum, reverse from the minimum
// to the maximum; any other step is clamped to the range, so a value wraps
// only from an exact bound.
template <class T> static T menu_Step(T value, T minimum, T maximum, T step, bool reverse)
{
    if (!reverse)
        value = value == maximum ? minimum : value + step;
    else
        value = value == minimum ? maximum : value - step;
    // The clamp uses the smaller and larger of the bounds, so swapped bounds still give a range.
    // Example: minimum 0, maximum 10, step 3: 9 forward gives 12, clamped to 10; forward again at
    // 10 wraps to 0; reverse at 0 wraps to 10.
    return std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
}

void CIntCVarMenuItem::Activate(bool reverse)
{
    menu_PlaySound("menu_click.wav");
    CCVar* var = CVAR_FindCVar(m_cvar, CVAR_INT);
    if (!var)
        return;
    CIntCVar* number = static_cast<CIntCVar*>(var);
    number->SetValue(menu_Step(number->GetValue(), m_minimum, m_maximum, m_step, reverse));
    menu_RunChangeCallback(var);
}

CFloatCVarMenuItem::CFloatCVarMenuItem(const char* cvar, float minimum, float maximum, float step)
    : m_minimum(minimum), m_maximum(maximum), m_step(step)
{
    TEXT_Copy(m_cvar, cvar);
}

void CFloatCVarMenuItem::GetValueText(MenuItemValue& value)
{
    value.mode = 2;
    value.arrows = 1;
    // Float values are shown as their raw string, with no value style.
    if (const CCVar* var = CVAR_FindCVar(m_cvar, CVAR_FLOAT))
        menu_GetValueString(var, value.text);
}

void CFloatCVarMenuItem::Activate(bool reverse)
{
    menu_PlaySound("menu_click.wav");
    CCVar* var = CVAR_FindCVar(m_cvar, CVAR_FLOAT);
    if (!var)
        return;
    CFloatCVar* number = static_cast<CFloatCVar*>(var);
    number->SetValue(menu_Step(number->GetValue(), m_minimum, m_maximum, m_step, reverse));
    menu_RunChangeCallback(var);
}

// ---------------------------------------------------------------- crosshair and video mode rows

CCrosshairMenuItem::CCrosshairMenuItem(const char* cvar) : CIntCVarMenuItem(cvar, 0, 0, 1, VALUESTYLE_PLAIN) {}

void CCrosshairMenuItem::GetValueText(MenuItemValue& value)
{
    value.mode = 0;
    value.arrows = 1;
    const CCVar* var = CVAR_FindCVar(m_cvar, CVAR_STRING);
    if (!var)
        return;
    menu_GetValueString(var, value.text);
    // The icon is the current crosshair's graphic, if there is one.
    if (const Crosshair* crosshair = CROSSHAIR_GetCrosshair())
        value.valueIcon = crosshair->graphic;
}

void CCrosshairMenuItem::Activate(bool reverse)
{
    menu_PlaySound("menu_click.wav");
    CCVar* var = CVAR_FindCVar(m_cvar, CVAR_STRING);
    if (!var)
        return;
    char name[CVAR_VALUE_SIZE];
    var->GetValueString(name);
    int32_t index = CROSSHAIR_FindCrosshairIndex(name);
    const int32_t count = CROSSHAIR_GetNumCrosshairs();
    // Index -1 stands for "None". With three crosshairs, forward goes -1, 0, 1, 2, -1 and reverse
    // goes -1, 2, 1, 0, -1. With none, both directions stay on -1.
    if (!reverse)
        index = index >= count - 1 ? -1 : index + 1;
    else
        index = index == -1 ? count - 1 : index - 1;
    const Crosshair* crosshair = index >= 0 ? CROSSHAIR_GetCrosshairByIndex(index) : nullptr;
    // The variable holds the crosshair's name, not its index, so the index is looked up from the
    // name on every press.
    var->SetValueString(crosshair ? crosshair->name : "None");
    menu_RunChangeCallback(var);
}

CVideoModeMenuItem::CVideoModeMenuItem(const char* cvar, int32_t minimum, int32_t maximum, int32_t step)
    : CIntCVarMenuItem(cvar, minimum, maximum, step, VALUESTYLE_PLAIN)
{
}

void CVideoModeMenuItem::GetValueText(MenuItemValue& value)
{
    const CCVar* var = CVAR_FindCVar(m_cvar, CVAR_INT);
    if (!var)
        return;
    const int32_t index = static_cast<const CIntCVar*>(var)->GetValue();
    // An index outside the display-mode list leaves the value blank, without arrows.
    if (index < 0 || uint32_t(index) >= RENDERER_GetNumDisplayModes())
        return;
    const DisplayMode mode = RENDERER_GetDisplayMode(uint32_t(index));
    // A mode shows as width by height, for example "1920x1080".
    TEXT_Format(value.text, 31, "%dx%d", int(mode.width), int(mode.height));
    value.mode = 2;
    value.arrows = 1;
}

// ---------------------------------------------------------------- game-pad rows

// The actions a game-pad button cycles through, and whether each binds as a
// held control.
static const struct {
    const char* name;
    const char* command;
    bool hold;
} menu_PAD_ACTIONS[10] = {
    {"None", "", false},
    {"Fire", "fire", true},
    {"Jump", "jump", true},
    {"Crouch", "crouch", true},
    {"Activate", "activate", true},
    {"Next weapon", "weapon_next", false},
    {"Previous weapon", "weapon_prev", false},
    {"Aim lock", "aimlock", true},
    {"Weapon shift", "weaponshift", true},
    {"Chain finisher", "chainfinish", true},
};

CGamepadBindingMenuItem::CGamepadBindingMenuItem(uint16_t button) : m_button(button) {}

void CGamepadBindingMenuItem::SetActionName(const char* name)
{
    TEXT_Copy(m_actionName, name);
}

void CGamepadBindingMenuItem::GetValueText(MenuItemValue& value)
{
    TEXT_Copy(value.text, m_actionName);
    value.mode = 0;
    value.arrows = 1;
}

void CGamepadBindingMenuItem::Activate(bool reverse)
{
    menu_PlaySound("menu_click.wav");
    // Forward wraps from 9 to 0 and reverse from 0 to 9. An index above 9, set through
    // SetActionIndex, goes to 0 forward and to 9 in reverse, so the table is never read out of
    // range.
    if (!reverse)
        m_actionIndex = m_actionIndex >= 9 ? 0 : m_actionIndex + 1;
    else
        m_actionIndex = m_actionIndex == 0 || m_actionIndex > 9 ? 9 : m_actionIndex - 1;
    const auto& action = menu_PAD_ACTIONS[m_actionIndex];
    SetActionName(action.name);
    char command[MENUITEM_COMMAND_SIZE];
    // The "+" form is used only when the table marks the action as held and the controls also list
    // it as a hold control, for example "+fire". "None" binds the empty command.
    if (action.hold && CONTROLS_IsHoldControl(action.command))
        TEXT_Format(command, sizeof(command), "+%s", action.command);
    else
        TEXT_Copy(command, action.command);
    BINDINGS_BindKey(m_button, command);
}

// ---------------------------------------------------------------- key binding rows

CBindingMenuItem::CBindingMenuItem(const char* command, uint8_t hold) : m_hold(hold)
{
    TEXT_Copy(m_command, command);
}

void CBindingMenuItem::SetKeyName(const char* name)
{
    TEXT_Copy(m_keyName, name);
}

void CBindingMenuItem::RefreshKeyName()
{
    const uint16_t code = BINDINGS_FindKeyForCommand(m_command);
    const char* name = code == INPUTCODE_NONE ? nullptr : INPUT_GetKeyName(code);
    SetKeyName(name ? name : "???");
}

void CBindingMenuItem::GetValueText(MenuItemValue& value)
{
    TEXT_Copy(value.text, 31, m_keyName);
    value.mode = 0;
}

void CBindingMenuItem::Activate(bool)
{
    menu_PlaySound("menu_select.wav");
    // The capture dialog is opened by name; this row stays selected below it.
    MENU_OpenMenu("Enter binding menu");
}

// ---------------------------------------------------------------- apply row

void CApplyMenuItem::Activate(bool)
{
    menu_PlaySound("menu_click.wav");
    // The display menu's variables are pending copies, and only this row writes them to the live
    // video settings.
    vid_fullscreen.SetValue(menu_displayfullscreen.GetValue());
    vid_vsync.SetValue(menu_displayvsync.GetValue());
    vid_fov.SetValue(menu_displayfov.GetValue());
    const int32_t index = menu_displayvideomode.GetValue();
    // The resolution changes only for a valid display-mode index; otherwise the old width and
    // height stay.
    if (index >= 0 && uint32_t(index) < RENDERER_GetNumDisplayModes()) {
        const DisplayMode mode = RENDERER_GetDisplayMode(uint32_t(index));
        vid_screenwidth.SetValue(int32_t(mode.width));
        vid_screenheight.SetValue(int32_t(mode.height));
    }
    // The row greys itself out and the top menu's selection moves to index 0, because a disabled
    // row cannot stay selected.
    m_flags |= ITEMFLAG_DISABLED;
    if (CMenu* top = MENU_GetTopMenu())
        top->SetSelectedIndex(0);
    // The device resets last, after all the video values have been written.
    RENDERER_ResetDevice();
}

// ---------------------------------------------------------------- statistics rows

void menu_FormatNumber(char* out, size_t size, uint32_t number)
{
    PLAYER_FormatNumberWithCommas(number, size, out);
}

void menu_FormatAttackTime(char* out, size_t size, uint32_t ticks)
{
    // The output size passed on is capped at 255.
    PLAYER_FormatTime(ticks, std::min<size_t>(size, 255), out);
}

// The player's totals that the statistics show. The player object is read
// here once it exists; until then the totals are those of no player.
struct MenuPlayerTotals {
    uint32_t score;
    uint32_t mapScore;
    uint32_t longestChain;
};

// The player's score, the points it earned in this map and the longest
// kill chain of the map; zeros while there is no player.
static MenuPlayerTotals menu_GetPlayerTotals()
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return MenuPlayerTotals{0, 0, 0};
    // The map score is the points earned in this map, and the chain is the map's best.
    return MenuPlayerTotals{player->score, player->pointsTotal, player->levelBestChain};
}

void CStatisticsMenuItem::GetValueText(MenuItemValue& value)
{
    // Chain values use mode 2 and every other statistic uses mode 1.
    value.mode = m_kind == STATISTIC_LONGEST_CHAIN ? 2 : 1;
    const MenuPlayerTotals player = menu_GetPlayerTotals();
    const MapListEntry* map = MAP_GetMapInfo();
    char first[64], second[64];
    switch (m_kind) {
    case STATISTIC_KILLS:
        TEXT_Format(value.text, sizeof(value.text), "%d / %d", int(INTERMISSION_GetKills()),
                    int(INTERMISSION_GetNumMonsters()));
        break;
    case STATISTIC_TREASURE:
        TEXT_Format(value.text, sizeof(value.text), "%d / %d", int(INTERMISSION_GetTreasure()),
                    int(INTERMISSION_GetTreasureTotal()));
        break;
    case STATISTIC_SECRETS:
        TEXT_Format(value.text, sizeof(value.text), "%d / %d", int(INTERMISSION_GetSecrets()),
                    int(INTERMISSION_GetSecretTotal()));
        break;
    case STATISTIC_TIME: {
        // Map time divided by 60 gives whole seconds, shown as minutes:seconds; for example 7500
        // becomes 125 seconds, "2:05".
        const int seconds = int(MAP_GetMapTime() / 60);
        const int par = map ? int(map->info.parTime) : 0;
        // A par of 90 shows as "1:30". Without map info, or with a par of 0, the par shows as
        // "--:--".
        if (par > 0)
            TEXT_Format(value.text, sizeof(value.text), "%d:%02d / %d:%02d", seconds / 60, seconds % 60, par / 60,
                        par % 60);
        else
            TEXT_Format(value.text, sizeof(value.text), "%d:%02d / --:--", seconds / 60, seconds % 60);
        break;
    }
    case STATISTIC_SCORE:
        menu_FormatNumber(value.text, sizeof(value.text), player.score);
        break;
    case STATISTIC_MAP_SCORE:
        menu_FormatNumber(first, sizeof(first), player.mapScore);
        // Both sides use separators, for example "12,500 / 40,000"; without map info the par score
        // is 0.
        menu_FormatNumber(second, sizeof(second), map ? map->info.parScore : 0);
        TEXT_Format(value.text, sizeof(value.text), "%s / %s", first, second);
        break;
    case STATISTIC_LONGEST_CHAIN:
        KILLCHAIN_FormatChain(player.longestChain, value.text, sizeof(value.text));
        break;
    default:
        // Unknown kinds leave the text empty.
        break;
    }
}
