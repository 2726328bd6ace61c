// The editor's input object. Qt's event loop is the message pump; this keeps
// a table of the keys and mouse buttons held (by DirectInput code) from the
// application's key and mouse events, answers the asynchronous key reads
// (left Shift, left Ctrl, the quick-move key) from it, and, only while the
// user flies the 3D view's camera (the keyboard and mouse "devices" exist),
// queues every change of that table in order and turns the queue and the
// relative mouse movement into input events:
// type 1 pressed, 2 released, 3 mouse moved (value 1 across, value 2 down).
// The keyboard "device" grabs the keyboard for the 3D view, and no shortcut
// takes a key meanwhile; the acquired mouse grabs the pointer, hides the
// cursor and keeps it at the view's centre, counting each movement away.
#pragma once

#include "core/input.h"

#include <cstdint>

class QWidget;
class QKeyEvent;

// Input event types of the editor.
constexpr uint32_t EDITORINPUT_PRESSED = 1;
constexpr uint32_t EDITORINPUT_RELEASED = 2;
constexpr uint32_t EDITORINPUT_MOVED = 3;

// DirectInput codes the editor reads by name.
constexpr uint16_t DIK_ESCAPE = 1;
constexpr uint16_t DIK_LCONTROL = 29;
constexpr uint16_t DIK_LSHIFT = 42;
constexpr uint16_t DIK_RSHIFT = 54;
constexpr uint16_t DIK_LMENU = 56; // left Alt
constexpr uint16_t DIK_RCONTROL = 157;
constexpr uint16_t DIK_RMENU = 184; // right Alt

class CWin32Input : public CInput {
public:
    CWin32Input();
    ~CWin32Input() override;
    // While the mouse device exists: holding left Ctrl frees the mouse,
    // releasing it captures the mouse again.
    void UpdateMouseAcquisition() override;
    // Reads the keyboard, then the mouse, into events: every press and
    // release since the last read, in order (a tap within one read gives
    // both).
    void Update() override;
    // Whether the key or button's changes are read now (its device exists,
    // and for mouse buttons the mouse is acquired).
    bool Reads(uint16_t code) const;
    bool IsKeyDown(uint16_t code) override;
    void CreateKeyboard() override;
    bool IsKeyboardCreated() override;
    void ReleaseKeyboard() override;
    void CreateMouse() override;
    void ReleaseMouse() override;

private:
    bool m_keyboard = false;
    bool m_mouse = false;
    bool m_mouseAcquired = false;
    bool m_controlHeld = false;
    uint8_t m_keys[256] = {};  // the state last read
    uint8_t m_buttons[8] = {}; // the state last read
};

// Installs the event filter that keeps the held-key table (once per
// application); the 3D view is the window that navigation grabs.
void EDITORINPUT_Install();
void EDITORINPUT_SetNavigationWindow(QWidget* window);
// The keys and buttons held now, by DirectInput code (256-263: mouse
// buttons); the model's isKeyHeld hook.
bool EDITORINPUT_IsHeld(uint16_t code);
// Sets a key's held state by hand (tests and synthetic events).
void EDITORINPUT_SetHeld(uint16_t code, bool held);
void EDITORINPUT_ClearHeld();
// Adds relative mouse movement (tests; the grab adds the real one).
void EDITORINPUT_AddMouseMotion(int32_t dx, int32_t dy);

// Key codes of a Qt key event: the DirectInput code (0 when none) and the
// Windows virtual-key code (0 when none). Left and right modifiers are told
// apart by the native scan code when the event has one.
uint16_t EDITORINPUT_DirectInputCode(int qtKey, uint32_t nativeScanCode);
int EDITORINPUT_VirtualKey(int qtKey);
