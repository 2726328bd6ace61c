// The game's input object over SDL: the window's event pump, the keyboard
// (SDL scancodes mapped onto the DirectInput key codes that bindings and
// configuration files use), the mouse (captured in SDL's relative mode) and
// the first game pad through SDL's game controller, with its rumble. Every
// change becomes an event of the input front end's queue (core/input.h).
//
// An update is one 60 Hz tick: a held key or pad button repeats first on
// its 30th update and then every second update. Every change of a key or
// mouse button since the last update is reported, in order: a tap that goes
// down and up between two updates is a press and a release, and several
// taps are as many presses.
#pragma once

#include <vector>

#include "core/input.h"

#include <cstdint>

struct _SDL_GameController;
union SDL_Event;

class CWin32Input : public CInput {
public:
    CWin32Input();
    ~CWin32Input() override;
    void UpdateMouseAcquisition() override;
    void Update() override;
    bool IsKeyDown(uint16_t code) override;
    void AcquireMouse() override;
    void ReleaseMouse() override;

    void ReportChanges();
    void UpdateKeyboard();
    void UpdateMouse();
    void UpdateGamepad();

private:
    // The game pad's reading, in the terms of the pad codes: one bit per pad
    // button (bit i is code 266 + i), sticks with y pointing up.
    struct PadState {
        uint16_t buttons = 0;
        int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    };

    void HandleEvent(const SDL_Event& event);
    void OpenFirstPad();
    void ClosePad();
    bool ReadPad(PadState& state);
    void SetVibration(uint16_t left, uint16_t right);

    // A key or mouse button going down or up since the last update (code
    // 0-255 a key, 256 + i mouse button i), with the cursor where it
    // happened. Kept in the order they came, which a slow frame's update
    // reports them in: keys struck in turn act in turn.
    struct Change {
        uint16_t code;
        uint8_t down;
        int32_t x, y;
    };
    std::vector<Change> m_changes;

    // Keyboard: the state reported to the game, the state the events left,
    // and the repeat counters.
    uint8_t m_keys[256] = {};
    uint8_t m_keysNow[256] = {};
    int32_t m_keyHold[256] = {};

    // Mouse: buttons 1-8 likewise, the motion and wheel since the last
    // update, the cursor in the main window.
    uint8_t m_buttons[8] = {};
    uint8_t m_buttonsNow[8] = {};
    int32_t m_motionX = 0, m_motionY = 0;
    int32_t m_wheel = 0;
    int32_t m_cursorX = 0, m_cursorY = 0;
    bool m_mouseCaptured = false;

    // The game pad.
    _SDL_GameController* m_pad = nullptr;
    int32_t m_padId = -1;
    bool m_padSubsystem = false;
    PadState m_padState;
    int32_t m_padHold[16] = {};
};

// The front end's factory (InputHooks::createInput).
CInput* WIN32_CreateInput();

// The keyboard code of an SDL scancode (0 for keys without one).
uint8_t WIN32_KeyCodeFromScancode(int scancode);
