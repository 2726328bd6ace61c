// The Qt programs' side of journeys (QuarnEd, sparkbench): one turn is one
// turn of the program's event loop, the screen is what the X server shows of
// its windows, and menus and modal dialogs are worked as a person works them.
#pragma once

#include "tests/journeys/harness/journey.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <string>

class QMenuBar;
class QMessageBox;
class QTimer;
class QWidget;

// What the X server shows in the area of the screen; null when nothing.
QImage QTJOURNEY_Grab(const QRect& area);

// Whether the X server shows the message box's words where it shows the box:
// its picture (of the box's inside) is not one colour throughout, and the
// area of its text holds dark strokes on a light ground, the text as it
// draws itself (what is wrong otherwise, in `why`). The picture of the box is
// kept as <picture>.png in the journeys folder.
bool QTJOURNEY_BoxShowsWords(QMessageBox* box, const std::string& picture, std::string& why);

// A Qt program on the X server. Its event loop always has a next event
// (a timer or a poll), so waiting for one never hangs.
class CQtJourneyProgram : public CJourneyProgram {
public:
    void Pump() override;
    // Every visible top-level window, menu and dialog, as one picture.
    bool Screen(JourneyImage& image) override;
};

// Runs the action on the next modal window once it is up, from inside its
// own event loop (the click that opened it returns after that). The watch
// ends with the object, so that a dialog that never came up leaves nothing
// behind to answer a later one.
class CWhenModal {
public:
    explicit CWhenModal(std::function<void(QWidget*)> action);
    ~CWhenModal();

private:
    QPointer<QTimer> m_poll;
};

// Clicks the menu bar's title, then the entry, as a person does.
void QTJOURNEY_ChooseMenu(CJourney& journey, QMenuBar* bar, const QString& title, const QString& entry);

// The answer to a file chooser (for a CWhenModal): the path typed into its
// name box and Enter pressed, as a person does, after keeping its picture as
// the moment (null: none); typed is set once it has been.
std::function<void(QWidget*)> QTJOURNEY_TypeIntoChooser(CJourney& journey, const std::string& path, const char* moment,
                                                        bool& typed);
