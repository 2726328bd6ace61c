#include "platform/win32_input.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/map_state.h"
#include "gfx/device.h"
#include "platform/display_connection.h"
#include "platform/main_window.h"

#include <SDL.h>

#include <new>

// Repeats: the 30th update a key is held, then every second one.
static constexpr int32_t win32_REPEAT_START = 30;
// The pad's left stick steers menus past half its travel.
static constexpr int32_t win32_MENU_STICK = 16384;
// Rumble runs this long unless the next update renews it, so that a stalled
// game does not leave the motors running.
static constexpr Uint32 win32_RUMBLE_MILLISECONDS = 250;

enum PadIndex {
    PAD_DPAD_UP,
    PAD_DPAD_DOWN,
    PAD_DPAD_LEFT,
    PAD_DPAD_RIGHT,
    PAD_START,
    PAD_BACK,
    PAD_LEFT_THUMB,
    PAD_RIGHT_THUMB,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_A,
    PAD_B,
    PAD_X,
    PAD_Y,
    PAD_LEFT_TRIGGER,
    PAD_RIGHT_TRIGGER,
    PAD_COUNT,
};

// The pad's buttons in the order of the pad codes (the triggers are axes).
static const SDL_GameControllerButton win32_PAD_BUTTONS[PAD_LEFT_TRIGGER] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,       SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    SDL_CONTROLLER_BUTTON_START,         SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,     SDL_CONTROLLER_BUTTON_RIGHTSTICK,    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_A,             SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,             SDL_CONTROLLER_BUTTON_Y,
};

struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t code;
};

// SDL's scancodes (USB usage positions) onto the DirectInput key codes.
static const ScancodeKey win32_SCANCODE_KEYS[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0},
    {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

uint8_t WIN32_KeyCodeFromScancode(int scancode)
{
    static uint8_t table[SDL_NUM_SCANCODES];
    static const bool built = [] {
        for (const ScancodeKey& key : win32_SCANCODE_KEYS)
            table[key.scancode] = key.code;
        return true;
    }();
    (void)built;
    return scancode > 0 && scancode < SDL_NUM_SCANCODES ? table[scancode] : 0;
}

// DirectInput numbers the mouse buttons left, right, middle, then the side
// buttons; SDL numbers them left, middle, right, ...
static int win32_MouseButtonIndex(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return button >= 4 && button <= 8 ? button - 1 : -1;
    }
}

static void win32_AddEvent(uint32_t type, uint16_t code, int32_t value1, int32_t value2, bool fromPad)
{
    INPUT_AddEvent(InputEvent{type, code, value1, value2}, fromPad);
}

CInput* WIN32_CreateInput()
{
    return new (std::nothrow) CWin32Input;
}

CWin32Input::CWin32Input()
{
    // The keyboard and the mouse come with the window's video subsystem.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        ERROR_FatalError("%s: Failed to create keyboard device!", "CWin32Input::CWin32Input");
        return;
    }
    SDL_StartTextInput();
    // The pad is read in the background too; the game itself silences it
    // while the window is inactive.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    m_padSubsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (m_padSubsystem)
        OpenFirstPad();
}

CWin32Input::~CWin32Input()
{
    if (m_mouseCaptured && !WIN32_IsDisplayLost())
        SDL_SetRelativeMouseMode(SDL_FALSE);
    ClosePad();
    if (m_padSubsystem)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void CWin32Input::OpenFirstPad()
{
    for (int index = 0; !m_pad && index < SDL_NumJoysticks(); ++index) {
        if (!SDL_IsGameController(index))
            continue;
        m_pad = SDL_GameControllerOpen(index);
        if (m_pad)
            m_padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_pad));
    }
}

// The last reading stays: a button held when the pad went is released by the
// first reading after it comes back.
void CWin32Input::ClosePad()
{
    if (m_pad)
        SDL_GameControllerClose(m_pad);
    m_pad = nullptr;
    m_padId = -1;
}

void CWin32Input::UpdateMouseAcquisition()
{
    const bool wanted = INPUT_ShouldCaptureMouse() && WIN32_HasFocus();
    if (wanted == m_mouseCaptured)
        return;
    if (wanted)
        AcquireMouse();
    else
        ReleaseMouse();
    m_mouseCaptured = wanted;
}

// Captured: the cursor hidden and the motion relative. Drivers without a
// relative mode (the offscreen driver) keep reporting motion as it comes.
void CWin32Input::AcquireMouse()
{
    SDL_SetRelativeMouseMode(SDL_TRUE);
}

void CWin32Input::ReleaseMouse()
{
    SDL_SetRelativeMouseMode(SDL_FALSE);
    if (SDL_Window* window = WIN32_GetWindowHandle()) {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        SDL_WarpMouseInWindow(window, width / 2, height / 2);
    }
}

bool CWin32Input::IsKeyDown(uint16_t code)
{
    if (code < 256)
        return m_keys[code] != 0;
    if (code < 264)
        return m_buttons[code - 256] != 0;
    return false;
}

// The cursor on the game's picture: where the window has been resized and
// shows the picture stretched, the point of the picture under the pointer.
static void win32_CursorOnPicture(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y)
{
    x = windowX, y = windowY;
    GFX_WindowToBackBuffer(&x, &y);
}

void CWin32Input::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const uint8_t code = WIN32_KeyCodeFromScancode(event.key.keysym.scancode);
        if (!code)
            break;
        // The system's repeats change nothing.
        const uint8_t down = event.type == SDL_KEYDOWN;
        if (down != m_keysNow[code]) {
            m_keysNow[code] = down;
            m_changes.push_back({code, down, m_cursorX, m_cursorY});
        }
        break;
    }
    case SDL_MOUSEMOTION:
        m_motionX += event.motion.xrel;
        m_motionY += event.motion.yrel;
        win32_CursorOnPicture(event.motion.x, event.motion.y, m_cursorX, m_cursorY);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = win32_MouseButtonIndex(event.button.button);
        win32_CursorOnPicture(event.button.x, event.button.y, m_cursorX, m_cursorY);
        if (index < 0)
            break;
        const uint8_t down = event.type == SDL_MOUSEBUTTONDOWN;
        if (down != m_buttonsNow[index]) {
            m_buttonsNow[index] = down;
            m_changes.push_back({uint16_t(INPUTCODE_MOUSE1 + index), down, m_cursorX, m_cursorY});
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        m_wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (!m_pad)
            OpenFirstPad();
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (event.cdevice.which == m_padId) {
            ClosePad();
            OpenFirstPad();
        }
        break;
    default:
        break;
    }
}

void CWin32Input::Update()
{
    // The window procedure sees every event first and queues the characters
    // itself; the rest is the devices'.
    SDL_Event event;
    while (WIN32_PollEvent(event))
        if (!WIN32_WndProc(event))
            HandleEvent(event);
    // The pointer first, so that a click lands where it was moved to.
    UpdateMouse();
    ReportChanges();
    UpdateKeyboard();
    if (con_enablegamepad.GetValue())
        UpdateGamepad();
}

// A key's repeat counter: 0 while up; while down it counts updates and
// repeats the key on the 30th and every second update after it.
static void win32_CountHold(int32_t& counter, bool down, uint16_t code, bool fromPad)
{
    if (!down) {
        counter = 0;
        return;
    }
    ++counter;
    if (counter >= win32_REPEAT_START && counter % 2 == 0)
        win32_AddEvent(INPUTEVENT_HELD, code, 0, 0, fromPad);
}

// Every key and button change since the last update, in the order they
// came (a tap between two updates is a press and a release). The reported
// state follows captured or not, so that a button held when the capture
// starts or ends gives no event.
void CWin32Input::ReportChanges()
{
    const bool captured = INPUT_ShouldCaptureMouse();
    for (const Change& change : m_changes) {
        const bool pressed = change.down != 0;
        if (change.code < 256) {
            m_keys[change.code] = change.down;
            win32_AddEvent(pressed ? INPUTEVENT_PRESSED : INPUTEVENT_RELEASED, change.code, 0, 0, false);
            continue;
        }
        const int index = change.code - INPUTCODE_MOUSE1;
        m_buttons[index] = change.down;
        if (captured) {
            win32_AddEvent(pressed ? INPUTEVENT_PRESSED : INPUTEVENT_RELEASED, change.code, 0, 0, false);
        } else if (index < 2) {
            // Without capture only the two main buttons, at the cursor.
            const uint32_t type = index == 0 ? (pressed ? INPUTEVENT_LEFTDOWN : INPUTEVENT_LEFTUP)
                                             : (pressed ? INPUTEVENT_RIGHTDOWN : INPUTEVENT_RIGHTUP);
            win32_AddEvent(type, 0, change.x, change.y, false);
        }
    }
    m_changes.clear();
}

void CWin32Input::UpdateKeyboard()
{
    for (uint16_t code = 0; code < 256; ++code)
        win32_CountHold(m_keyHold[code], m_keys[code] != 0, code, false);
}

void CWin32Input::UpdateMouse()
{
    const bool captured = INPUT_ShouldCaptureMouse();
    if (m_motionX || m_motionY) {
        if (captured)
            win32_AddEvent(INPUTEVENT_MOUSEMOVED, 0, m_motionX, m_motionY, false);
        else
            win32_AddEvent(INPUTEVENT_MOUSEMOVED, 0, m_cursorX, m_cursorY, false);
    }
    if (m_wheel)
        win32_AddEvent(INPUTEVENT_WHEEL, m_wheel > 0 ? uint16_t(1) : uint16_t(0xFFFF), 0, 0, false);
    m_motionX = m_motionY = m_wheel = 0;
}

// Zero inside the dead zone, tested per axis: -32768 x zone < v < 32767 x zone.
static int16_t win32_DeadZone(int16_t value, float zone)
{
    const float v = float(value);
    return (v > -32768.0f * zone && v < 32767.0f * zone) ? int16_t(0) : value;
}

// SDL's stick y points down; the game's points up.
static int16_t win32_UpAxis(Sint16 value)
{
    return value == -32768 ? int16_t(32767) : int16_t(-value);
}

bool CWin32Input::ReadPad(PadState& state)
{
    state = PadState{};
    if (!m_pad || !SDL_GameControllerGetAttached(m_pad))
        return false;
    // While the game is in the background the pad reads as untouched.
    if (!WIN32_IsApplicationActive())
        return true;
    for (int index = 0; index < PAD_LEFT_TRIGGER; ++index)
        if (SDL_GameControllerGetButton(m_pad, win32_PAD_BUTTONS[index]))
            state.buttons |= uint16_t(1u << index);
    // A trigger counts as pressed from the first of its 256 steps.
    if (SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >> 7)
        state.buttons |= uint16_t(1u << PAD_LEFT_TRIGGER);
    if (SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >> 7)
        state.buttons |= uint16_t(1u << PAD_RIGHT_TRIGGER);
    state.leftX = SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_LEFTX);
    state.leftY = win32_UpAxis(SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_LEFTY));
    state.rightX = SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_RIGHTX);
    state.rightY = win32_UpAxis(SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

void CWin32Input::SetVibration(uint16_t left, uint16_t right)
{
    SDL_GameControllerRumble(m_pad, left, right, win32_RUMBLE_MILLISECONDS);
}

void CWin32Input::UpdateGamepad()
{
    PadState pad;
    if (!ReadPad(pad))
        return;
    const float leftZone = con_leftdeadzone.GetValue();
    const float rightZone = con_rightdeadzone.GetValue();
    pad.leftX = win32_DeadZone(pad.leftX, leftZone);
    pad.leftY = win32_DeadZone(pad.leftY, leftZone);
    pad.rightX = win32_DeadZone(pad.rightX, rightZone);
    pad.rightY = win32_DeadZone(pad.rightY, rightZone);
    if (pad.leftX || pad.leftY)
        win32_AddEvent(INPUTEVENT_LEFTSTICK, 0, pad.leftX, pad.leftY, true);
    if (pad.rightX || pad.rightY)
        win32_AddEvent(INPUTEVENT_RIGHTSTICK, 0, pad.rightX, pad.rightY, true);

    for (int index = 0; index < PAD_COUNT; ++index) {
        const bool now = (pad.buttons >> index) & 1;
        if (now != bool((m_padState.buttons >> index) & 1))
            win32_AddEvent(now ? INPUTEVENT_PRESSED : INPUTEVENT_RELEASED, uint16_t(INPUTCODE_PAD_FIRST + index), 0, 0,
                           true);
    }

    // In menus the left stick is a second d-pad. A direction whose d-pad
    // button is or was just held is left to the button's own events.
    const InputHooks& hooks = INPUT_GetHooks();
    const bool menu = hooks.isMenuOpen && hooks.isMenuOpen(false) &&
                      !(hooks.isEnterBindingMenuOpen && hooks.isEnterBindingMenuOpen());
    const bool stick[4] = {pad.leftY > win32_MENU_STICK, pad.leftY < -win32_MENU_STICK, pad.leftX < -win32_MENU_STICK,
                           pad.leftX > win32_MENU_STICK};
    if (menu) {
        for (int direction = 0; direction < 4; ++direction) {
            const uint16_t bit = uint16_t(1u << direction);
            if ((pad.buttons | m_padState.buttons) & bit)
                continue;
            if (stick[direction] != (m_padHold[direction] != 0))
                win32_AddEvent(stick[direction] ? INPUTEVENT_PRESSED : INPUTEVENT_RELEASED,
                               uint16_t(INPUTCODE_PAD_FIRST + direction), 0, 0, true);
        }
    }
    for (int index = 0; index < PAD_COUNT; ++index) {
        const bool down = ((pad.buttons >> index) & 1) || (index < 4 && menu && stick[index]);
        win32_CountHold(m_padHold[index], down, uint16_t(INPUTCODE_PAD_FIRST + index), true);
    }
    m_padState = pad;

    uint16_t left = 0, right = 0;
    if (WIN32_IsApplicationActive() && MAPSTATE_Get() == MAPSTATE_RUNNING &&
        !(hooks.replayPlaybackState && hooks.replayPlaybackState() != 0) && !GAME_IsPaused() &&
        con_gamepadvibration.GetValue() && INPUT_IsGamepadActive() && hooks.rumbleSpeeds)
        hooks.rumbleSpeeds(left, right);
    SetVibration(left, right);
}
