// What QuarnEd's journeys through real X input share: the program's own run
// in this process on the test's X server, as a fresh user; waits counted in
// turns of its event loop and ticks of its main loop; and a hand's clicks on
// its widgets and menus, sent through the X server by a second client
// (XTest), never as Qt events made in the process.
#pragma once

#include "mapfile/map_file.h"
#include "tests/journeys/editor/x_client.h"
#include "tests/journeys/harness/journey.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CMainWindow;
class CPropertySheet;
class QAbstractButton;
class QAction;
class QLineEdit;
class QMenu;
class QMessageBox;
class QTimer;
class QWidget;

// How long a wait for QuarnEd's answer lasts at most. Waits end as soon as
// the program has done what was asked, however busy the machine; this only
// ends a journey that has gone wrong.
constexpr std::chrono::milliseconds QUARNEDX_PATIENCE{60000};
// Enough ticks of the main loop for input to be read and the views redrawn.
constexpr uint32_t QUARNEDX_SOME_TICKS = 6;

// A fresh user's settings file under folder/appdata (no tip of the day, the
// build's data as the installation), with APPDATA pointed there.
void QUARNEDX_PrepareUser(const std::filesystem::path& folder);
// A copy of the built sample map E1L1 in the folder, for a mapper to open
// and change; an empty path (and the test's failure) when the build has none.
std::filesystem::path QUARNEDX_CopySampleMap(const std::filesystem::path& folder);
// What a map file holds, as the map file reader reads it.
MapFileData QUARNEDX_MapInFile(const std::filesystem::path& path);

// A box 128 units a side as a prefab file holds it: each of its six faces
// with four corners of its own around the box's middle, in the default face
// texture, light 255.
void QUARNEDX_WriteBoxPrefab(const std::filesystem::path& path);

// Runs QuarnEd as its program does; once its main window is up and started,
// the steps run from its event loop. Fails unless the steps reach their end
// without a failure (a failed journey makes QuarnEd end with status 3) and
// QuarnEd then ends with status 0.
void QUARNEDX_Run(CJourney& journey, const std::function<void()>& steps);

CMainWindow* QUARNEDX_Main();

// Turns the program until the condition holds, for at most that long; the
// main loop ticks every 16 ms, so there is always a next event.
bool QUARNEDX_Until(const std::function<bool()>& condition, std::chrono::milliseconds patience = QUARNEDX_PATIENCE);
// Turns the program until its main loop's clock has ticked that many times.
void QUARNEDX_Ticks(uint32_t ticks);

// The pointer moved onto the point of the widget and the button (1 left,
// 3 right) pressed and let go of there, once the X server shows the widget's
// window where QuarnEd has placed it and no other window over the point.
void QUARNEDX_Click(CXClient& x, QWidget* widget, QPoint at, unsigned button = 1);
// Waits until the X server has carried out what QuarnEd asked of it (its
// windows' places and sizes), so that input sent next meets them there.
void QUARNEDX_SyncProgram();

// The window's outside (with a window manager's frame round it) where the X
// server shows it, once it shows it (a failure when it does not).
QRect QUARNEDX_FrameOnScreen(CXClient& x, QWidget* window);
// Where the X server shows a widget of a window: the window's inside as it
// shows it, and the widget's place within (empty when it is not shown).
QRect QUARNEDX_WidgetOnScreen(CXClient& x, QWidget* widget);
// The window, and its OK and Cancel if it has them, inside the screen as the
// X server shows them (`what` names it in a failure).
void QUARNEDX_ExpectInsideScreen(CXClient& x, QWidget* window, const std::string& what);
// An area's size and place, for a failure's message: "800 x 600 at (0, 0)".
std::string QUARNEDX_Shown(QRect area);

// The 3D view's picture once it shows the map as it is now: two frames of
// the view swapped after this call (the first may have begun before), then
// taken from the X server once it has carried out what QuarnEd asked of it.
// A busy machine draws late; it still draws.
QImage QUARNEDX_3DViewPicture();
// The main window as the screen shows it, under its title drawn as a window
// manager draws it (the test's X server has none, so nothing else shows the
// title), kept as <journey>-<moment>.png.
void QUARNEDX_SaveTitled(CJourney& journey, const char* moment);

// The main window's menu of that title opened by a click on its title in
// the menu bar; null, with a failure, when it does not open.
QMenu* QUARNEDX_OpenMenu(CXClient& x, const QString& title);
// The open menu's entry clicked.
void QUARNEDX_ClickEntry(CXClient& x, QMenu* menu, QAction* entry);
// The menu of that title opened and the entry of the command clicked (it
// must not be grey).
void QUARNEDX_ChooseCommand(CXClient& x, const QString& title, int command);
// The menu of that title opened and its entry of that text clicked.
void QUARNEDX_ChooseMenu(CXClient& x, const QString& title, const QString& entry);
// The open menu closed with Escape.
void QUARNEDX_CloseMenu(CXClient& x, QMenu* menu);

// A key pressed with Ctrl held, as a person types a shortcut.
void QUARNEDX_CtrlKey(CXClient& x, unsigned long keysym);
// The key (with Ctrl held when asked) tapped; returns once QuarnEd has read
// its release, so that what the key does is done.
void QUARNEDX_Press(CXClient& x, unsigned long keysym, bool ctrl = false);
// The mouse button (1 left) let go of; returns once QuarnEd has read it.
void QUARNEDX_LetGo(CXClient& x, unsigned button);
// A field's text replaced as a person does it: a click into it, Ctrl+A, the
// new text typed.
void QUARNEDX_TypeInto(CXClient& x, QLineEdit* field, const std::string& text);
// The pointer over the point of a view, the view following it (it takes the
// keyboard's focus when the pointer moves over it). The main window has the
// keyboard again first, as a window manager gives it back once a dialog has
// gone (the X server has none).
void QUARNEDX_PointAt(CXClient& x, QWidget* view, QPoint at);
// Where the Top view shows a point of the world (x across, z).
QPoint QUARNEDX_OnTop(int x, int z);
// The pointer brought onto the point of the Top view from beside it, so that
// what lies under it lights up.
void QUARNEDX_HoverTop(CXClient& x, QPoint at);
// The button (1 left, 3 right) pressed and let go of on the point of the Top
// view, the pointer brought there as above.
void QUARNEDX_ClickTop(CXClient& x, QPoint at, unsigned button = 1);
// The main window's title as the X server shows it, once it has carried out
// what QuarnEd asked of it.
std::string QUARNEDX_Title(CXClient& x);
// A mode's key pressed with the pointer over a view.
void QUARNEDX_Mode(CXClient& x, unsigned long keysym, int mode);

// Waits for the keyboard to be back in the main window, as QuarnEd gives it
// back once a dialog has gone (a window manager, or QuarnEd itself where
// none runs): fails where it does not come back.
void QUARNEDX_KeyboardInMain(CXClient& x);

// A question about unsaved changes, should one come, answered with a click
// on No; any other window that comes is closed. For CWhenModal.
std::function<void(QWidget*)> QUARNEDX_AnswerNo(CXClient& x);

// A sheet's tab clicked; its page once it is built and shown. Every tab of
// the sheet is in sight, none hidden behind scroll arrows.
QWidget* QUARNEDX_ShowTab(CXClient& x, CPropertySheet* sheet, const char* title);
// A sheet's (or dialog's) OK or Cancel clicked.
void QUARNEDX_Ok(CXClient& x, QWidget* window);
void QUARNEDX_Cancel(CXClient& x, QWidget* window);
// A modal window opened by the action and worked by the answer (from the
// window's own event loop); done once the window has gone.
void QUARNEDX_RunModal(CJourney& journey, const char* name, const std::function<void()>& open,
                       const std::function<void(QWidget*)>& answer);

// Answers each message box that comes while it lives, once: its text is
// kept in `said`, then `answer` is called with the box (exposed) and returns
// the button that is clicked.
class CEachBox {
public:
    CEachBox(CXClient& x, std::function<QAbstractButton*(QMessageBox*)> answer);
    ~CEachBox();

    void Stop();

    std::vector<std::string> said;

private:
    std::vector<QPointer<QWidget>> m_answered;
    QPointer<QTimer> m_watch;
};

// The journey's last step: File > Exit, the question about unsaved changes
// (if one comes) answered No.
void QUARNEDX_Exit(CJourney& journey, CXClient& x);
