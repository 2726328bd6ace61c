/*
 * Owns the current input back-end object and a first-in-first-out queue of input events, and maps
 * key names to input codes and back. The back end comes from the createInput hook at construction;
 * each forwarding call does nothing or answers false while none is set. Events queued through
 * INPUT_AddEvent are drained in order by INPUT_GetNextEvent, and the source of the latest event
 * decides whether the gamepad counts as active.
 */
#include "core/input.h"

#include "core/console.h"
#include "core/error.h"
#include "core/text.h"

#include <deque>

static InputHooks input_hooks;
// Owned here: INPUT_SetInput deletes the previous object when it is replaced.
static CInput* input_input;
static std::deque<InputEvent> input_queue;
static bool input_gamepadActive;

// The key names, by input code. The keyboard's follow the DirectInput scan
// codes; keys of the numeric keypad that carry a symbol share its name with
// the main key ("=", ",", ".", "/"), and so share one configuration key.
struct KeyName {
    uint16_t code;
    const char* name;
};

static const KeyName input_KEY_NAMES[] = {
    {1, "escape"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "-"},
    {13, "="},
    {14, "backspace"},
    {15, "tab"},
    {16, "q"},
    {17, "w"},
    {18, "e"},
    {19, "r"},
    {20, "t"},
    {21, "y"},
    {22, "u"},
    {23, "i"},
    {24, "o"},
    {25, "p"},
    {26, "["},
    {27, "]"},
    {28, "enter"},
    {29, "lctrl"},
    {30, "a"},
    {31, "s"},
    {32, "d"},
    {33, "f"},
    {34, "g"},
    {35, "h"},
    {36, "j"},
    {37, "k"},
    {38, "l"},
    {39, ";"},
    {40, "'"},
    {41, "`"},
    {42, "lshift"},
    {43, "\\"},
    {44, "z"},
    {45, "x"},
    {46, "c"},
    {47, "v"},
    {48, "b"},
    {49, "n"},
    {50, "m"},
    {51, ","},
    {52, "."},
    {53, "/"},
    {54, "rshift"},
    {55, "*"},
    {56, "lalt"},
    {57, "space"},
    {58, "capslock"},
    {59, "f1"},
    {60, "f2"},
    {61, "f3"},
    {62, "f4"},
    {63, "f5"},
    {64, "f6"},
    {65, "f7"},
    {66, "f8"},
    {67, "f9"},
    {68, "f10"},
    {69, "numlock"},
    {71, "numpad7"},
    {72, "numpad8"},
    {73, "numpad9"},
    // The keypad's minus key has a name of its own, so that "numpad3" binds
    // the keypad's 3 and both keys keep their bindings apart.
    {74, "numpadminus"},
    {75, "numpad4"},
    {76, "numpad5"},
    {77, "numpad6"},
    {78, "+"},
    {79, "numpad1"},
    {80, "numpad2"},
    {81, "numpad3"},
    {82, "numpad0"},
    {83, "."},
    {87, "f11"},
    {88, "f12"},
    {141, "="},
    {145, "@"},
    {146, ":"},
    {147, "_"},
    {156, "numpadenter"},
    {157, "rctrl"},
    {179, ","},
    {181, "/"},
    {184, "ralt"},
    {197, "pause"},
    {199, "home"},
    {200, "up arrow"},
    {201, "pgup"},
    {203, "left arrow"},
    {205, "right arrow"},
    {207, "end"},
    {208, "down arrow"},
    {209, "pgdn"},
    {210, "ins"},
    {211, "del"},
    {256, "mouse1"},
    {257, "mouse2"},
    {258, "mouse3"},
    {259, "mouse4"},
    {260, "mouse5"},
    {261, "mouse6"},
    {262, "mouse7"},
    {264, "mousewheelup"},
    {265, "mousewheeldown"},
    {266, "gamepad_dpad_up"},
    {267, "gamepad_dpad_down"},
    {268, "gamepad_dpad_left"},
    {269, "gamepad_dpad_right"},
    {270, "gamepad_start"},
    {271, "gamepad_back"},
    {272, "gamepad_left_thumb"},
    {273, "gamepad_right_thumb"},
    {274, "gamepad_left_shoulder"},
    {275, "gamepad_right_shoulder"},
    {276, "gamepad_a"},
    {277, "gamepad_b"},
    {278, "gamepad_x"},
    {279, "gamepad_y"},
    {280, "gamepad_left_trigger"},
    {281, "gamepad_right_trigger"},
};

// The names indexed by code, built once.
static const char* const* input_NameTable()
{
    // Each code in input_KEY_NAMES must be below INPUTCODE_COUNT, since it indexes this array;
    // codes without an entry stay null.
    static const char* table[INPUTCODE_COUNT];
    // A static local's initializer runs once, on the first call, even if threads reach it
    // together.
    static const bool built = [] {
        // Codes that share a name both get it, so INPUT_GetKeyName gives "=" for 13 and for 141.
        for (const KeyName& entry : input_KEY_NAMES)
            table[entry.code] = entry.name;
        return true;
    }();
    (void)built;
    return table;
}

void INPUT_SetHooks(const InputHooks& hooks)
{
    input_hooks = hooks;
}

const InputHooks& INPUT_GetHooks()
{
    return input_hooks;
}

void INPUT_Construct()
{
    // A missing hook and a hook that returns null are both fatal.
    CInput* input = input_hooks.createInput ? input_hooks.createInput() : nullptr;
    if (!input) {
        ERROR_FatalError("%s: Failed to initialize input module", "INPUT_Construct");
        return;
    }
    INPUT_SetInput(input);
}

void INPUT_Destruct()
{
    // Deletes the back end through INPUT_SetInput and drops any queued events.
    INPUT_SetInput(nullptr);
    input_queue.clear();
    input_gamepadActive = false;
}

void INPUT_SetInput(CInput* input)
{
    // The new object is installed before the old one is deleted; passing null just deletes the
    // current one.
    CInput* old = input_input;
    input_input = input;
    delete old;
}

void INPUT_Update()
{
    if (input_input)
        input_input->Update();
}

void INPUT_UpdateMouseAcquisition()
{
    if (input_input)
        input_input->UpdateMouseAcquisition();
}

bool INPUT_IsKeyDown(uint16_t code)
{
    return input_input && input_input->IsKeyDown(code);
}

void INPUT_CreateKeyboard()
{
    if (input_input)
        input_input->CreateKeyboard();
}

bool INPUT_IsKeyboardCreated()
{
    return input_input && input_input->IsKeyboardCreated();
}

void INPUT_ReleaseKeyboard()
{
    if (input_input)
        input_input->ReleaseKeyboard();
}

void INPUT_CreateMouse()
{
    if (input_input)
        input_input->CreateMouse();
}

void INPUT_ReleaseMouse()
{
    if (input_input)
        input_input->ReleaseMouse();
}

uint16_t INPUT_GetKeyCode(const char* name)
{
    const char* const* table = input_NameTable();
    // Linear scan from code 0, so a shared name gives the lowest code: "=" gives 13, not 141; "."
    // gives 52, not 83; "/" gives 53, not 181. An unknown name gives INPUTCODE_NONE.
    for (uint16_t code = 0; code < INPUTCODE_COUNT; ++code)
        if (table[code] && TEXT_EqualNoCase(table[code], name))
            return code;
    return INPUTCODE_NONE;
}

const char* INPUT_GetKeyName(uint16_t code)
{
    // Codes past the table give null, as do codes inside it without a name, such as 70.
    return code < INPUTCODE_COUNT ? input_NameTable()[code] : nullptr;
}

bool INPUT_ShouldCaptureMouse()
{
    const uint32_t console = CONSOLE_GetState();
    // No capture while the console is open or opening.
    if (console == CONSOLESTATE_OPEN || console == CONSOLESTATE_OPENING)
        return false;
    // An open menu releases the mouse, except the enter-binding menu, which goes on to the title
    // check.
    if (input_hooks.isMenuOpen && input_hooks.isMenuOpen(false) &&
        !(input_hooks.isEnterBindingMenuOpen && input_hooks.isEnterBindingMenuOpen()))
        return false;
    // Without a titleState hook the state counts as 0; states 5, 6 and 10 release the mouse.
    const uint32_t title = input_hooks.titleState ? input_hooks.titleState() : 0;
    return title != 5 && title != 6 && title != 10;
}

bool INPUT_IsGamepadActive()
{
    return input_gamepadActive;
}

void INPUT_AddEvent(const InputEvent& event, bool fromGamepad)
{
    input_queue.push_back(event);
    // The flag follows only the latest event, so one event not from the gamepad clears it.
    input_gamepadActive = fromGamepad;
}

bool INPUT_GetNextEvent(InputEvent& event)
{
    if (input_queue.empty()) {
        // On an empty queue the event is reset to its default, so the caller never reads a stale
        // one.
        event = InputEvent{};
        return false;
    }
    event = input_queue.front();
    input_queue.pop_front();
    return true;
}

void INPUT_ClearEvents()
{
    input_queue.clear();
}
