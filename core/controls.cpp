/*
 * Keeps the registered control buttons in one list and turns '+', '-' and bare-name console lines
 * into each button's per-tick 'down' state. CONTROLS_TriggerButton shows a press or release at
 * once when the state before it has stood two ticks; otherwise it counts it in 'changes'.
 * CONTROLS_Tick, once per game step, ends bare-name presses and plays the counted changes out, one
 * each time the state has stood two ticks. Lookups go by name, ignoring case, after one leading
 * '+' or '-'.
 */
#include "core/controls.h"

#include "core/command.h"
#include "core/console.h"
#include "core/player_input.h"
#include "core/text.h"

#include <cstring>

// Registration order is the index order of CONTROLS_GetControl; pointers handed out into it stay
// valid only until the next append or clear.
static std::vector<ControlButton> controls_list;

// The fewest ticks a press, or the pause between two presses, stands for
// the player: the weapons look at the fire button every second tick.
static constexpr uint8_t controls_SHORTEST_TICKS = 2;
// A state that has stood long enough for any change to show at once.
static constexpr uint8_t controls_LONG_AGO = 255;

// Up, with nothing waiting to be shown.
static void controls_Release(ControlButton& button)
{
    button.down = button.latest = 0;
    // At 255 the next '+' shows at once in CONTROLS_TriggerButton instead of waiting out two
    // ticks; CONTROLS_ReleaseButton clears 'held' itself afterwards.
    button.ticks = controls_LONG_AGO;
    button.changes = 0;
}

void controls_AddButton(const char* name, const char* displayName, const char* description, uint16_t keyCode,
                        uint32_t bit, uint8_t hold)
{
    // FindControl returns the first match, so a duplicate appended here is reached only by index,
    // never by name.
    if (CONTROLS_FindControl(name))
        CONSOLE_Printf(2, "%s: Button \"%s\" already exists!", "controls_AddButton", name);
    ControlButton& button = controls_list.emplace_back();
    TEXT_Copy(button.name, name);
    TEXT_Copy(button.displayName, displayName);
    TEXT_Copy(button.description, description);
    button.keyCode = keyCode;
    button.held = 0;
    button.hold = hold;
    button.bit = bit;
    controls_Release(button);
}

void CONTROLS_Construct()
{
    controls_list.clear();
    // 'activate' is the only control registered with hold 0; key codes and bits are stored as
    // given.
    controls_AddButton("fire", "Fire", "FIRE YOUR WEAPON.", 256, PLAYERBUTTON_FIRE, 1);
    controls_AddButton("chainfinish", "Chain Finisher", "UNLEASH A POWERFUL CHAIN FINISHER.", 257, 1024, 1);
    controls_AddButton("forward", "Forward", "MOVE FORWARD.", 17, 8, 1);
    controls_AddButton("backward", "Backward", "MOVE BACKWARD.", 31, 32, 1);
    controls_AddButton("left", "Left", "STRAFE LEFT.", 30, 16, 1);
    controls_AddButton("right", "Right", "STRAFE RIGHT.", 32, 64, 1);
    controls_AddButton("jump", "Jump / Move Up", "JUMP OR MOVE UP (IF NO GRAVITY).", 16, 2, 1);
    controls_AddButton("crouch", "Crouch / Move Down", "CROUCH OR MOVE DOWN (IF NO GRAVITY).", 45, 4, 1);
    controls_AddButton("activate", "Activate", "ACTIVATE SWITCHES, DOORS, ETC.", 57, 128, 0);
    controls_AddButton("aimlock", "Aim Lock", "LOCK ON TO MONSTERS.", 274, 256, 1);
    controls_AddButton("weaponshift", "Weapon Shift", "USE THE D-PAD TO ACCESS OTHER WEAPONS.", 273, 512, 1);
}

void CONTROLS_Destruct()
{
    controls_list.clear();
}

int CONTROLS_GetNumControls()
{
    return int(controls_list.size());
}

ControlButton* CONTROLS_GetControl(int index)
{
    return index >= 0 && size_t(index) < controls_list.size() ? &controls_list[size_t(index)] : nullptr;
}

const char* CONTROLS_GetControlName(int index)
{
    const ControlButton* button = CONTROLS_GetControl(index);
    return button ? button->name : nullptr;
}

const char* CONTROLS_GetControlDisplayName(int index)
{
    const ControlButton* button = CONTROLS_GetControl(index);
    return button ? button->displayName : nullptr;
}

const char* CONTROLS_GetControlDescription(int index)
{
    const ControlButton* button = CONTROLS_GetControl(index);
    return button ? button->description : nullptr;
}

ControlButton* CONTROLS_FindControl(const char* name)
{
    for (ControlButton& button : controls_list)
        if (TEXT_EqualNoCase(button.name, name))
            return &button;
    return nullptr;
}

// The control that a line names, after one leading '+' or '-'.
static ControlButton* controls_FindNamed(const char* text)
{
    return CONTROLS_FindControl(text[0] == '+' || text[0] == '-' ? text + 1 : text);
}

bool CONTROLS_IsControlName(const char* text)
{
    return controls_FindNamed(text) != nullptr;
}

void CONTROLS_TriggerButton(const char* text)
{
    ControlButton* button = controls_FindNamed(text);
    if (!button) {
        CONSOLE_Printf(2, "%s: Button \"%s\" not found!", "CONTROLS_TriggerButton", text);
        return;
    }
    if (text[0] != '+' && text[0] != '-') {
        // The bare name: down for this tick, whatever was waiting.
        button->down = button->latest = 1;
        // With held and changes cleared, the next CONTROLS_Tick takes its first branch and
        // releases the button.
        button->held = 0;
        button->ticks = 0;
        button->changes = 0;
        return;
    }
    const uint8_t down = text[0] == '+';
    button->held = down;
    // A repeated '+' or '-' changes only held, so changes counts alternations alone, and latest
    // always equals down flipped once more when changes is odd.
    if (down == button->latest)
        return;
    button->latest = down;
    // Shown at once when the state before has stood long enough and nothing
    // waits before it; else in turn, from the ticks to come.
    if (button->changes == 0 && button->ticks >= controls_SHORTEST_TICKS) {
        button->down = down;
        button->ticks = 0;
    } else {
        // Example: '+' on a button long up shows at once (down 1, ticks 0); a '-' in the same tick
        // queues (changes 1); the next Tick makes ticks 1, the one after makes ticks 2 and flips
        // down to 0, so the tap reads down for two ticks.
        ++button->changes;
    }
}

void CONTROLS_ReleaseButton(const char* text)
{
    if (ControlButton* button = controls_FindNamed(text)) {
        controls_Release(*button);
        button->held = 0;
    }
}

bool CONTROLS_IsHoldControl(const char* text)
{
    const ControlButton* button = controls_FindNamed(text);
    return button && button->hold;
}

void CONTROLS_ReleaseAll()
{
    for (ControlButton& button : controls_list)
        controls_Release(button);
}

void CONTROLS_Tick()
{
    for (ControlButton& button : controls_list) {
        // A bare-name press ends one step after it began; ticks restarts at 0, so a '+' right
        // after it waits its two ticks.
        if (button.down && !button.held && button.changes == 0) {
            button.down = button.latest = 0;
            button.ticks = 0;
            continue;
        }
        // Capped so the uint8_t never wraps back to a fresh-looking 0.
        if (button.ticks < controls_LONG_AGO)
            ++button.ticks;
        // At most one queued change shows per step, so each press and each gap lasts at least two
        // ticks.
        if (button.changes > 0 && button.ticks >= controls_SHORTEST_TICKS) {
            button.down = !button.down;
            button.ticks = 0;
            --button.changes;
        }
    }
}

void CONTROLS_GetMatchingNames(const char* prefix, std::vector<std::string>& out)
{
    const size_t length = strlen(prefix);
    for (const ControlButton& button : controls_list)
        if (TEXT_CompareNoCaseN(button.name, prefix, length) == 0)
            out.emplace_back(button.name);
}
