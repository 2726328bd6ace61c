#include "editor/app/editor_input.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cstring>
#include <vector>

static uint8_t input_held[264];
// Presses and releases while the user navigates, in the order they came:
// a key tapped between two reads is both pressed and released there.
static std::vector<InputEvent> input_queued;
static int32_t input_motionX, input_motionY;
static QPointer<QWidget> input_navigationWindow;
static CWin32Input* input_object;

struct KeyCode {
    int qt;
    uint16_t directInput;
    int virtualKey;
};

// Qt keys with their DirectInput codes and Windows virtual-key codes.
static const KeyCode input_KEYS[] = {
    {Qt::Key_Escape, 1, 27},       {Qt::Key_1, 2, '1'},           {Qt::Key_2, 3, '2'},
    {Qt::Key_3, 4, '3'},           {Qt::Key_4, 5, '4'},           {Qt::Key_5, 6, '5'},
    {Qt::Key_6, 7, '6'},           {Qt::Key_7, 8, '7'},           {Qt::Key_8, 9, '8'},
    {Qt::Key_9, 10, '9'},          {Qt::Key_0, 11, '0'},          {Qt::Key_Minus, 12, 189},
    {Qt::Key_Equal, 13, 187},      {Qt::Key_Backspace, 14, 8},    {Qt::Key_Tab, 15, 9},
    {Qt::Key_Backtab, 15, 9},      {Qt::Key_Q, 16, 'Q'},          {Qt::Key_W, 17, 'W'},
    {Qt::Key_E, 18, 'E'},          {Qt::Key_R, 19, 'R'},          {Qt::Key_T, 20, 'T'},
    {Qt::Key_Y, 21, 'Y'},          {Qt::Key_U, 22, 'U'},          {Qt::Key_I, 23, 'I'},
    {Qt::Key_O, 24, 'O'},          {Qt::Key_P, 25, 'P'},          {Qt::Key_BracketLeft, 26, 219},
    {Qt::Key_BracketRight, 27, 221}, {Qt::Key_Return, 28, 13},    {Qt::Key_Control, 29, 17},
    {Qt::Key_A, 30, 'A'},          {Qt::Key_S, 31, 'S'},          {Qt::Key_D, 32, 'D'},
    {Qt::Key_F, 33, 'F'},          {Qt::Key_G, 34, 'G'},          {Qt::Key_H, 35, 'H'},
    {Qt::Key_J, 36, 'J'},          {Qt::Key_K, 37, 'K'},          {Qt::Key_L, 38, 'L'},
    {Qt::Key_Semicolon, 39, 186},  {Qt::Key_Apostrophe, 40, 222}, {Qt::Key_QuoteLeft, 41, 192},
    {Qt::Key_Shift, 42, 16},       {Qt::Key_Backslash, 43, 220},  {Qt::Key_Z, 44, 'Z'},
    {Qt::Key_X, 45, 'X'},          {Qt::Key_C, 46, 'C'},          {Qt::Key_V, 47, 'V'},
    {Qt::Key_B, 48, 'B'},          {Qt::Key_N, 49, 'N'},          {Qt::Key_M, 50, 'M'},
    {Qt::Key_Comma, 51, 188},      {Qt::Key_Period, 52, 190},     {Qt::Key_Slash, 53, 191},
    {Qt::Key_Asterisk, 55, 106},   {Qt::Key_Alt, 56, 18},         {Qt::Key_Space, 57, 32},
    {Qt::Key_CapsLock, 58, 20},    {Qt::Key_F1, 59, 112},         {Qt::Key_F2, 60, 113},
    {Qt::Key_F3, 61, 114},         {Qt::Key_F4, 62, 115},         {Qt::Key_F5, 63, 116},
    {Qt::Key_F6, 64, 117},         {Qt::Key_F7, 65, 118},         {Qt::Key_F8, 66, 119},
    {Qt::Key_F9, 67, 120},         {Qt::Key_F10, 68, 121},        {Qt::Key_NumLock, 69, 144},
    {Qt::Key_ScrollLock, 70, 145}, {Qt::Key_F11, 87, 122},        {Qt::Key_F12, 88, 123},
    {Qt::Key_Enter, 156, 13},      {Qt::Key_Print, 183, 44},      {Qt::Key_Pause, 197, 19},
    {Qt::Key_Home, 199, 36},       {Qt::Key_Up, 200, 38},         {Qt::Key_PageUp, 201, 33},
    {Qt::Key_Left, 203, 37},       {Qt::Key_Right, 205, 39},      {Qt::Key_End, 207, 35},
    {Qt::Key_Down, 208, 40},       {Qt::Key_PageDown, 209, 34},   {Qt::Key_Insert, 210, 45},
    {Qt::Key_Delete, 211, 46},     {Qt::Key_Meta, 219, 91},       {Qt::Key_Menu, 221, 93},
};

static const KeyCode* input_Find(int qtKey)
{
    for (const KeyCode& key : input_KEYS)
        if (key.qt == qtKey)
            return &key;
    return nullptr;
}

uint16_t EDITORINPUT_DirectInputCode(int qtKey, uint32_t nativeScanCode)
{
    // X11 key codes are the kernel's key codes plus 8: right Shift, right
    // Ctrl and right Alt have codes of their own there.
    switch (nativeScanCode) {
    case 62:
        return DIK_RSHIFT;
    case 105:
        return DIK_RCONTROL;
    case 108:
        return DIK_RMENU;
    default:
        break;
    }
    const KeyCode* key = input_Find(qtKey);
    return key ? key->directInput : 0;
}

int EDITORINPUT_VirtualKey(int qtKey)
{
    const KeyCode* key = input_Find(qtKey);
    return key ? key->virtualKey : 0;
}

static int input_ButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 256;
    case Qt::RightButton:
        return 257;
    case Qt::MiddleButton:
        return 258;
    case Qt::BackButton:
        return 259;
    case Qt::ForwardButton:
        return 260;
    default:
        return -1;
    }
}

static QPoint input_NavigationCentre()
{
    return input_navigationWindow->mapToGlobal(
        QPoint(input_navigationWindow->width() / 2, input_navigationWindow->height() / 2));
}

// Takes the mouse for navigation: the pointer is grabbed, the cursor hidden
// and put back in the middle of the 3D view after every movement.
static void input_GrabMouse(bool grab)
{
    if (!input_navigationWindow)
        return;
    if (grab) {
        input_navigationWindow->grabMouse(Qt::BlankCursor);
        QCursor::setPos(input_NavigationCentre());
    } else {
        input_navigationWindow->releaseMouse();
    }
}

// Takes the keyboard for navigation: every key reaches the 3D view's camera,
// whatever window the pointer is over.
static void input_GrabKeyboard(bool grab)
{
    if (!input_navigationWindow)
        return;
    if (grab)
        input_navigationWindow->grabKeyboard();
    else
        input_navigationWindow->releaseKeyboard();
}

// A key or button goes down or up: the held table follows, and while the
// input object reads that device the change is queued for its next read.
static void input_Change(uint16_t code, bool held)
{
    if (code >= 264 || input_held[code] == held)
        return;
    input_held[code] = held;
    if (input_object && input_object->Reads(code))
        input_queued.push_back({held ? EDITORINPUT_PRESSED : EDITORINPUT_RELEASED, code, 0, 0});
}

static void input_ReleaseAll()
{
    for (uint16_t code = 0; code < 264; ++code)
        input_Change(code, false);
}

static bool input_IsModifierKey(int qtKey)
{
    return qtKey == Qt::Key_Control || qtKey == Qt::Key_Shift || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta ||
           qtKey == Qt::Key_AltGr;
}

// Every input event says which modifiers are down: a modifier whose release
// went elsewhere (to a window that a modal dialog blocked) is let go of here.
static void input_FollowModifiers(Qt::KeyboardModifiers modifiers)
{
    struct Modifier {
        Qt::KeyboardModifier held;
        uint16_t left, right;
    };
    static const Modifier MODIFIERS[] = {{Qt::ControlModifier, DIK_LCONTROL, DIK_RCONTROL},
                                         {Qt::ShiftModifier, DIK_LSHIFT, DIK_RSHIFT},
                                         {Qt::AltModifier, DIK_LMENU, DIK_RMENU}};
    for (const Modifier& modifier : MODIFIERS)
        if (!(modifiers & modifier.held)) {
            input_Change(modifier.left, false);
            input_Change(modifier.right, false);
        }
}

// A modal dialog over the 3D view's window (the Errors dialog of a step)
// needs the pointer and the keyboard while it is up; navigation takes back
// what it had once the dialog has gone.
static void input_Blocked(QObject* window, bool blocked)
{
    if (!input_object || !input_navigationWindow || window != input_navigationWindow->window())
        return;
    if (input_object->Reads(0))
        input_GrabKeyboard(!blocked);
    if (input_object->Reads(256))
        input_GrabMouse(!blocked);
}

namespace {

class HeldKeysFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // While the user navigates, the keyboard is the camera's: no
            // shortcut takes a key (S, G) before it is read.
            if (input_object && input_object->IsKeyboardCreated()) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!input_IsModifierKey(key->key()))
                input_FollowModifiers(key->modifiers());
            if (!key->isAutoRepeat())
                if (const uint16_t code = EDITORINPUT_DirectInputCode(key->key(), key->nativeScanCode()))
                    input_Change(code, event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            input_FollowModifiers(mouse->modifiers());
            const int code = input_ButtonCode(mouse->button());
            if (code >= 0)
                input_Change(uint16_t(code), event->type() == QEvent::MouseButtonPress);
            break;
        }
        case QEvent::MouseMove:
            input_FollowModifiers(static_cast<QMouseEvent*>(event)->modifiers());
            if (watched == input_navigationWindow && input_object && QWidget::mouseGrabber() == input_navigationWindow) {
                const QPoint centre = input_NavigationCentre();
                const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                if (at != centre) {
                    input_motionX += at.x() - centre.x();
                    input_motionY += at.y() - centre.y();
                    QCursor::setPos(centre);
                }
            }
            break;
        case QEvent::WindowBlocked:
            input_Blocked(watched, true);
            [[fallthrough]];
        case QEvent::ApplicationDeactivate:
            // Keys let go of while another program or a modal dialog has
            // the keyboard are never seen (a window under a modal dialog
            // gets no key events): count none as held.
            input_ReleaseAll();
            break;
        case QEvent::WindowUnblocked:
            input_Blocked(watched, false);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void EDITORINPUT_Install()
{
    static HeldKeysFilter* filter = nullptr;
    if (!filter && qApp) {
        filter = new HeldKeysFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

void EDITORINPUT_SetNavigationWindow(QWidget* window)
{
    input_navigationWindow = window;
}

bool EDITORINPUT_IsHeld(uint16_t code)
{
    return code < 264 && input_held[code];
}

void EDITORINPUT_SetHeld(uint16_t code, bool held)
{
    input_Change(code, held);
}

void EDITORINPUT_ClearHeld()
{
    memset(input_held, 0, sizeof(input_held));
    input_queued.clear();
    input_motionX = input_motionY = 0;
}


void EDITORINPUT_AddMouseMotion(int32_t dx, int32_t dy)
{
    input_motionX += dx;
    input_motionY += dy;
}

CWin32Input::CWin32Input()
{
    input_object = this;
}

CWin32Input::~CWin32Input()
{
    ReleaseKeyboard();
    ReleaseMouse();
    if (input_object == this)
        input_object = nullptr;
}

void CWin32Input::UpdateMouseAcquisition()
{
    if (!m_mouse)
        return;
    const bool held = EDITORINPUT_IsHeld(DIK_LCONTROL);
    if (held == m_controlHeld)
        return;
    m_controlHeld = held;
    m_mouseAcquired = !held;
    input_GrabMouse(m_mouseAcquired);
    // Buttons pressed or let go of while the mouse was free are read as
    // changes now.
    if (m_mouseAcquired)
        for (uint16_t button = 0; button < 8; ++button)
            if (input_held[256 + button] != m_buttons[button])
                input_queued.push_back({input_held[256 + button] ? EDITORINPUT_PRESSED : EDITORINPUT_RELEASED,
                                        uint16_t(256 + button), 0, 0});
}

bool CWin32Input::Reads(uint16_t code) const
{
    return code < 256 ? m_keyboard : code < 264 && m_mouse && m_mouseAcquired;
}

void CWin32Input::Update()
{
    // The keyboard's changes in their order, then the mouse's movement, then
    // its buttons in their order.
    std::vector<InputEvent> buttons;
    for (const InputEvent& event : input_queued) {
        if (!Reads(event.code))
            continue;
        const uint8_t held = event.type == EDITORINPUT_PRESSED;
        if (event.code < 256) {
            INPUT_AddEvent(event, false);
            m_keys[event.code] = held;
        } else {
            buttons.push_back(event);
            m_buttons[event.code - 256] = held;
        }
    }
    input_queued.clear();
    if (m_mouse && m_mouseAcquired) {
        if (input_motionX || input_motionY)
            INPUT_AddEvent({EDITORINPUT_MOVED, 0, input_motionX, input_motionY}, false);
        input_motionX = input_motionY = 0;
        for (const InputEvent& event : buttons)
            INPUT_AddEvent(event, false);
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

void CWin32Input::CreateKeyboard()
{
    if (m_keyboard)
        return;
    m_keyboard = true;
    // The keys held when navigation starts (Enter) count as already read.
    memcpy(m_keys, input_held, sizeof(m_keys));
    input_GrabKeyboard(true);
}

bool CWin32Input::IsKeyboardCreated()
{
    return m_keyboard;
}

void CWin32Input::ReleaseKeyboard()
{
    if (m_keyboard)
        input_GrabKeyboard(false);
    m_keyboard = false;
    memset(m_keys, 0, sizeof(m_keys));
}

void CWin32Input::CreateMouse()
{
    if (m_mouse)
        return;
    m_mouse = true;
    m_mouseAcquired = true;
    m_controlHeld = false;
    memcpy(m_buttons, input_held + 256, sizeof(m_buttons));
    input_motionX = input_motionY = 0;
    input_GrabMouse(true);
}

void CWin32Input::ReleaseMouse()
{
    if (m_mouse && m_mouseAcquired)
        input_GrabMouse(false);
    m_mouse = false;
    m_mouseAcquired = false;
    memset(m_buttons, 0, sizeof(m_buttons));
}
