// The input front end: the one input object (keyboard, mouse and game pad of
// the platform layer) behind the CInput interface, the queue of input
// events that the platform fills and the input step empties once per tick,
// and the table of key names that bindings and the configuration file use.
//
// Input codes, one space for all devices: 0-254 keyboard keys by their
// DirectInput scan code, 256-263 mouse buttons 1 to 8, 264 and 265 the mouse
// wheel's two directions, 266-281 the game pad's buttons.
#pragma once

#include <cstdint>

enum InputEventType : uint32_t {
    INPUTEVENT_NONE = 0,       // the queue is empty
    INPUTEVENT_PRESSED = 1,    // key or button
    INPUTEVENT_RELEASED = 2,   // key or button
    INPUTEVENT_HELD = 3,       // key or pad button repeat
    INPUTEVENT_MOUSEMOVED = 4, // values: motion, or the cursor while not captured
    INPUTEVENT_LEFTDOWN = 5,   // mouse buttons while not captured; values: the cursor
    INPUTEVENT_RIGHTDOWN = 6,
    INPUTEVENT_LEFTUP = 7,
    INPUTEVENT_RIGHTUP = 8,
    INPUTEVENT_WHEEL = 9,       // code: +1 forward, -1 (0xFFFF) back
    INPUTEVENT_CHARACTER = 10,  // code: the character
    INPUTEVENT_LEFTSTICK = 11,  // values: x, y after the dead zone (y up)
    INPUTEVENT_RIGHTSTICK = 12, // values: x, y after the dead zone
};

enum InputCode : uint16_t {
    INPUTCODE_MOUSE1 = 256,
    INPUTCODE_WHEELUP = 264,
    INPUTCODE_WHEELDOWN = 265,
    INPUTCODE_PAD_FIRST = 266, // d-pad up, down, left, right, Start, Back, left
                               // and right stick press, left and right
                               // shoulder, A, B, X, Y, left and right trigger
    INPUTCODE_PAD_LAST = 281,
    INPUTCODE_COUNT = 282,
    INPUTCODE_NONE = 0xFFFF,
};

// One queued input event, copied by value.
struct InputEvent {
    uint32_t type;
    uint16_t code;
    int32_t value1;
    int32_t value2;
};

// The platform's input object.
class CInput {
public:
    virtual ~CInput() = default;
    // Takes or frees the mouse by INPUT_ShouldCaptureMouse (every game step).
    virtual void UpdateMouseAcquisition() {}
    // The window's event pump and the devices' polling (every input step).
    virtual void Update() {}
    // Keyboard codes and mouse buttons 256-263; false for every other code.
    virtual bool IsKeyDown(uint16_t) { return false; }
    virtual void AcquireMouse() {}
    virtual void ReleaseMouse() {}
    // The editor reads the keyboard and the mouse only while the user flies
    // the 3D view's camera: these make and drop those two devices.
    virtual void CreateKeyboard() {}
    virtual bool IsKeyboardCreated() { return false; }
    virtual void ReleaseKeyboard() {}
    virtual void CreateMouse() {}
};

// What the input side asks of the modules above the engine core. A real
// boundary: the input object is the platform's (a platform interface the
// core cannot link), and the menus, title, replays and player are in the
// game library, which links the core, not the other way round. The game
// program's start-up installs them; each may be null, which answers as if
// that module had nothing to say (no menu, title off, no map, no replay, no
// rumble).
struct InputHooks {
    // Creates the platform's input object (null: it failed).
    CInput* (*createInput)() = nullptr;
    // A menu is open (with the argument true: or a menu action is pending).
    bool (*isMenuOpen)(bool alsoPending) = nullptr;
    // The top menu waits for a key to bind.
    bool (*isEnterBindingMenuOpen)() = nullptr;
    // The title sequence's state (5, 6 and 10 leave the mouse free).
    uint32_t (*titleState)() = nullptr;
    // The replay playback state (0: none).
    uint32_t (*replayPlaybackState)() = nullptr;
    // The speeds of the player's two rumble channels (0 while a channel is
    // off or there is no player).
    void (*rumbleSpeeds)(uint16_t& left, uint16_t& right) = nullptr;
};

void INPUT_SetHooks(const InputHooks& hooks);
const InputHooks& INPUT_GetHooks();

// Creates the input object; fatal when that fails.
void INPUT_Construct();
// Destroys the input object; the queue is emptied.
void INPUT_Destruct();
// Replaces the input object (and destroys the old one); takes ownership.
void INPUT_SetInput(CInput* input);
void INPUT_Update();
void INPUT_UpdateMouseAcquisition();
bool INPUT_IsKeyDown(uint16_t code);
// The input object's device operations; nothing (false) without one.
void INPUT_CreateKeyboard();
bool INPUT_IsKeyboardCreated();
void INPUT_ReleaseKeyboard();
void INPUT_CreateMouse();
void INPUT_ReleaseMouse();

// The first code whose name equals the name, ignoring case; INPUTCODE_NONE
// when none.
uint16_t INPUT_GetKeyCode(const char* name);
// The code's name; null for unnamed codes and codes past the table.
const char* INPUT_GetKeyName(uint16_t code);

// False while the console is open or opening, while a menu other than the
// key-binding capture is open, and in the title states that free the mouse.
bool INPUT_ShouldCaptureMouse();
// The last queued event came from the game pad.
bool INPUT_IsGamepadActive();
// Appends a copy of the event and records whether it came from the pad.
void INPUT_AddEvent(const InputEvent& event, bool fromGamepad);
// Takes the oldest event; false and an event of type 0 when the queue is
// empty.
bool INPUT_GetNextEvent(InputEvent& event);
// Drops every queued event (tests).
void INPUT_ClearEvents();
