// The editor's input object: held keys become pressed and released events
// while navigating, movement comes before buttons, and Qt's keys map onto
// DirectInput codes and virtual-key codes.
#include "core/input.h"
#include "editor/app/editor_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QTest>
#include <QWidget>

#include <functional>

#include <utility>
#include <vector>

namespace {

std::vector<InputEvent> Drain()
{
    std::vector<InputEvent> events;
    InputEvent event;
    while (INPUT_GetNextEvent(event))
        events.push_back(event);
    return events;
}

class QuarnEdInput : public testing::Test {
protected:
    void SetUp() override
    {
        EDITORINPUT_ClearHeld();
        INPUT_ClearEvents();
        m_input = new CWin32Input;
        INPUT_SetInput(m_input);
    }
    void TearDown() override
    {
        INPUT_SetInput(nullptr);
        EDITORINPUT_ClearHeld();
        INPUT_ClearEvents();
    }
    CWin32Input* m_input = nullptr;
};

} // namespace

TEST_F(QuarnEdInput, AHeldKeyGivesOnePressAndOneRelease)
{
    EDITORINPUT_SetHeld(17, true);
    INPUT_Update();
    EXPECT_TRUE(Drain().empty()); // no keyboard device: nothing is read
    EXPECT_FALSE(INPUT_IsKeyDown(17));
    INPUT_CreateKeyboard();
    EXPECT_TRUE(INPUT_IsKeyboardCreated());
    EXPECT_TRUE(INPUT_IsKeyDown(17)); // held when the device was made: no press
    EDITORINPUT_SetHeld(17, false);
    EDITORINPUT_SetHeld(30, true);
    INPUT_Update();
    INPUT_Update();
    const std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, EDITORINPUT_RELEASED);
    EXPECT_EQ(events[0].code, 17);
    EXPECT_EQ(events[1].type, EDITORINPUT_PRESSED);
    EXPECT_EQ(events[1].code, 30);
    EXPECT_TRUE(INPUT_IsKeyDown(30));
    INPUT_ReleaseKeyboard();
    EXPECT_FALSE(INPUT_IsKeyboardCreated());
    EXPECT_FALSE(INPUT_IsKeyDown(30));
}

TEST_F(QuarnEdInput, MovementComesBeforeTheButtonsOfTheSameRead)
{
    INPUT_CreateMouse();
    EDITORINPUT_SetHeld(256, true);
    EDITORINPUT_AddMouseMotion(5, -3);
    INPUT_Update();
    const std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, EDITORINPUT_MOVED);
    EXPECT_EQ(events[0].value1, 5);
    EXPECT_EQ(events[0].value2, -3);
    EXPECT_EQ(events[1].type, EDITORINPUT_PRESSED);
    EXPECT_EQ(events[1].code, 256);
    // Holding left Ctrl frees the mouse: nothing is read until it is let go.
    EDITORINPUT_SetHeld(DIK_LCONTROL, true);
    INPUT_UpdateMouseAcquisition();
    EDITORINPUT_AddMouseMotion(1, 1);
    INPUT_Update();
    EXPECT_TRUE(Drain().empty());
    EDITORINPUT_SetHeld(DIK_LCONTROL, false);
    INPUT_UpdateMouseAcquisition();
    EDITORINPUT_AddMouseMotion(2, 2);
    INPUT_Update();
    EXPECT_EQ(Drain().size(), 1u);
}

// Keys and buttons tapped between two reads, through the application's
// own events: every press and release arrives, in order.
TEST_F(QuarnEdInput, TapsBetweenTwoReadsAreAllRead)
{
    EDITORINPUT_Install();
    INPUT_CreateKeyboard();
    INPUT_CreateMouse();
    QWidget view;
    auto key = [&](QEvent::Type type, int qtKey) {
        QKeyEvent event(type, qtKey, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    auto button = [&](QEvent::Type type) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    key(QEvent::KeyPress, Qt::Key_W);
    key(QEvent::KeyRelease, Qt::Key_W);
    button(QEvent::MouseButtonPress);
    button(QEvent::MouseButtonRelease);
    key(QEvent::KeyPress, Qt::Key_Escape);
    key(QEvent::KeyRelease, Qt::Key_Escape);
    INPUT_Update();
    const std::vector<InputEvent> events = Drain();
    const std::vector<std::pair<uint32_t, uint16_t>> expected = {
        {EDITORINPUT_PRESSED, 17}, {EDITORINPUT_RELEASED, 17}, {EDITORINPUT_PRESSED, 1},
        {EDITORINPUT_RELEASED, 1}, {EDITORINPUT_PRESSED, 256}, {EDITORINPUT_RELEASED, 256}};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].first) << i;
        EXPECT_EQ(events[i].code, expected[i].second) << i;
    }
    EXPECT_FALSE(INPUT_IsKeyDown(17));
    INPUT_ReleaseMouse();
    INPUT_ReleaseKeyboard();
}

// A key let go of where the editor cannot see it (in another program, or in
// a window under a modal dialog, which gets no key events) is not counted as
// held: the windows blocked by a dialog and the application losing the
// keyboard let go of every key, and the modifiers of the next input event
// let go of a Ctrl, Shift or Alt that is up.
TEST_F(QuarnEdInput, KeysLetGoOfUnseenAreNotHeld)
{
    EDITORINPUT_Install();
    QWidget view;
    auto send = [&](QEvent&& event) { QApplication::sendEvent(&view, &event); };
    struct Case {
        const char* what;
        uint16_t held;
        std::function<void()> unseen;
        bool stillHeld;
    };
    const Case cases[] = {
        {"a window blocked by a modal dialog", 17, [&] { send(QEvent(QEvent::WindowBlocked)); }, false},
        {"the application losing the keyboard", 17, [&] { send(QEvent(QEvent::ApplicationDeactivate)); }, false},
        {"a key pressed with no modifier down", DIK_LCONTROL,
         [&] { send(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier)); }, false},
        {"a button pressed with no modifier down", DIK_LSHIFT,
         [&] {
             send(QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier));
         },
         false},
        {"a key pressed with Ctrl down", DIK_LCONTROL,
         [&] { send(QKeyEvent(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier)); }, true},
        {"Ctrl's own press, whatever modifiers it reports", DIK_LCONTROL,
         [&] { send(QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier)); }, true},
    };
    for (const Case& c : cases) {
        EDITORINPUT_ClearHeld();
        EDITORINPUT_SetHeld(c.held, true);
        c.unseen();
        EXPECT_EQ(EDITORINPUT_IsHeld(c.held), c.stillHeld) << c.what;
    }
    EDITORINPUT_ClearHeld();
}

// While the user navigates, a key that is also a shortcut (S: Deselect all,
// G: Groups mode) reaches the camera and not the shortcut.
TEST_F(QuarnEdInput, WhileNavigatingNoShortcutTakesAKey)
{
    EDITORINPUT_Install();
    QWidget window;
    int ran = 0;
    auto* shortcut = new QShortcut(QKeySequence("S"), &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&ran] { ++ran; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_S);
    EXPECT_EQ(ran, 1) << "the shortcut does not work at all";

    INPUT_CreateKeyboard();
    QTest::keyPress(&window, Qt::Key_S);
    EXPECT_TRUE(EDITORINPUT_IsHeld(31)) << "S did not reach the held keys";
    QTest::keyRelease(&window, Qt::Key_S);
    EXPECT_EQ(ran, 1) << "the shortcut took S while navigating";
    INPUT_Update();
    const std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, EDITORINPUT_PRESSED);
    EXPECT_EQ(events[0].code, 31);
    EXPECT_EQ(events[1].type, EDITORINPUT_RELEASED);
    INPUT_ReleaseKeyboard();

    QTest::keyClick(&window, Qt::Key_S);
    EXPECT_EQ(ran, 2) << "the shortcut does not work after the navigation";
}

TEST(QuarnEdKeys, QtKeysMapOntoDirectInputAndVirtualKeyCodes)
{
    struct Case {
        int qt;
        uint32_t scan;
        uint16_t directInput;
        int virtualKey;
    };
    const Case cases[] = {
        {Qt::Key_W, 0, 17, 'W'},          {Qt::Key_Escape, 0, 1, 27},    {Qt::Key_Space, 0, 57, 32},
        {Qt::Key_Shift, 0, 42, 16},       {Qt::Key_Shift, 62, 54, 16},   {Qt::Key_Control, 0, 29, 17},
        {Qt::Key_Control, 105, 157, 17},  {Qt::Key_Tab, 0, 15, 9},       {Qt::Key_Left, 0, 203, 37},
        {Qt::Key_Home, 0, 199, 36},       {Qt::Key_Delete, 0, 211, 46},  {Qt::Key_BracketLeft, 0, 26, 219},
        {Qt::Key_Return, 0, 28, 13},      {Qt::Key_Backspace, 0, 14, 8}, {Qt::Key_F5, 0, 63, 116},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EDITORINPUT_DirectInputCode(c.qt, c.scan), c.directInput) << c.qt;
        EXPECT_EQ(EDITORINPUT_VirtualKey(c.qt), c.virtualKey) << c.qt;
    }
    EXPECT_EQ(EDITORINPUT_DirectInputCode(Qt::Key_unknown, 0), 0);
}
