/*
 * Works Qt programs for journeys by looking at what the screen shows and by driving input as a
 * person would. Screen pictures come from grabbing screen areas. A message box is judged by
 * comparing its grabbed text area with the label's own drawing of itself. One pump is one blocking
 * turn of the event loop. CWhenModal polls for a modal window and answers it once.
 * QTJOURNEY_TypeIntoChooser builds that answer for file choosers, and QTJOURNEY_ChooseMenu clicks
 * a menu title and then its entry.
 */
#include "tests/journeys/harness/qt_journey.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

QImage QTJOURNEY_Grab(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (area.isEmpty() || !screen)
        return {};
    // The area is in screen coordinates, and converting to RGB32 makes each pixel a 0xAARRGGBB
    // word, as JourneyImage takes it.
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool QTJOURNEY_BoxShowsWords(QMessageBox* box, const std::string& picture, std::string& why)
{
    // The box's inside, where its words are (a window manager's frame round
    // it is the window manager's).
    const QRect inside(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QImage shown = QTJOURNEY_Grab(inside);
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    if (shown.isNull() || !label) {
        why = shown.isNull() ? "the screen shows nothing where the box is" : "the box has no text";
        return false;
    }
    // The picture is saved before any judgement, so a box that fails still leaves its picture
    // behind.
    shown.save(QString::fromStdString((JOURNEY_Folder() / (JOURNEY_FileName(picture) + ".png")).string()));
    // The loop stops at the first pixel that differs from the top-left one.
    bool oneColour = true;
    for (int y = 0; y < shown.height() && oneColour; ++y)
        for (int x = 0; x < shown.width() && oneColour; ++x)
            oneColour = shown.pixel(x, y) == shown.pixel(0, 0);
    // Where the screen shows the text: black strokes on the dialogs' light
    // grey, as the text draws itself (its own drawing, made apart from the
    // screen); a window left undrawn shows what lay under it instead.
    const QRect text(label->mapToGlobal(QPoint(0, 0)) - inside.topLeft(), label->size());
    const QImage drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int dark = 0, light = 0, unlike = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            const QPoint at = text.topLeft() + QPoint(x, y);
            // A text pixel that falls outside the grabbed picture counts as black.
            const QRgb pixel = shown.rect().contains(at) ? shown.pixel(at) : 0;
            dark += qGray(pixel) < 100;
            light += qGray(pixel) > 170;
            const QRgb own = x < drawn.width() && y < drawn.height() ? drawn.pixel(x, y) : ~pixel;
            unlike += std::abs(qRed(pixel) - qRed(own)) > 48 || std::abs(qGreen(pixel) - qGreen(own)) > 48 ||
                      std::abs(qBlue(pixel) - qBlue(own)) > 48;
        }
    const int area = std::max(1, text.width() * text.height());
    const auto of = [area](int count, const char* what) {
        return " (" + std::to_string(count) + " " + what + " pixels of " + std::to_string(area) + ")";
    };
    // With a text area of 10000 pixels, the box passes only with at least 5000 light pixels, at
    // least 50 dark ones and at most 100 that differ from the label's own drawing.
    if (oneColour)
        why = "the box is one colour throughout";
    else if (light * 2 < area)
        why = "the text's ground is not light" + of(light, "light");
    else if (dark * 200 < area)
        why = "the text's area shows no strokes" + of(dark, "dark");
    else if (unlike * 100 > area)
        why = "the text's area is not the text as it draws itself" + of(unlike, "other");
    else
        why.clear();
    return why.empty();
}

void CQtJourneyProgram::Pump()
{
    // This blocks until an event arrives, so a pump depends on the program's timers to return.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool CQtJourneyProgram::Screen(JourneyImage& image)
{
    QRect area;
    // The bounding rectangle of every visible frame; gaps between windows show whatever lies under
    // them, and with no visible window the rectangle is empty and Screen returns false.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            area |= window->frameGeometry();
    const QImage shot = QTJOURNEY_Grab(area);
    if (shot.isNull())
        return false;
    image.width = uint32_t(shot.width());
    image.height = uint32_t(shot.height());
    image.pixels.resize(size_t(image.width) * image.height);
    for (int y = 0; y < shot.height(); ++y)
        memcpy(&image.pixels[size_t(y) * image.width], shot.constScanLine(y), size_t(image.width) * 4);
    return true;
}

CWhenModal::CWhenModal(std::function<void(QWidget*)> action) : m_poll(new QTimer)
{
    // The timer has no parent; the destructor deletes it, and the QPointer reads null if something
    // else destroyed it first.
    QTimer* poll = m_poll;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The poll stops before the action runs, because the action may pump the event loop and
        // would otherwise be entered again by the next timeout.
        poll->stop();
        action(modal);
    });
    poll->start();
}

CWhenModal::~CWhenModal()
{
    delete m_poll.data();
}

void QTJOURNEY_ChooseMenu(CJourney& journey, QMenuBar* bar, const QString& title, const QString& entry)
{
    // A failed ASSERT leaves only this function, and the step it runs in fails.
    ASSERT_TRUE(bar) << "no menu bar";
    QMenu* menu = nullptr;
    for (QAction* action : bar->actions())
        if (action->menu() && action->text() == title)
            menu = action->menu();
    ASSERT_TRUE(menu) << "no menu " << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    // The menu gets up to 500 turns to appear after the click.
    for (int turn = 0; turn < 500 && !menu->isVisible(); ++turn)
        journey.Pump();
    ASSERT_TRUE(menu->isVisible()) << title.toStdString() << " does not open";
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == entry)
            item = action;
    ASSERT_TRUE(item) << "no entry " << entry.toStdString();
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
}

std::function<void(QWidget*)> QTJOURNEY_TypeIntoChooser(CJourney& journey, const std::string& path, const char* moment,
                                                        bool& typed)
{
    // journey and typed are held by reference, so both must outlive the CWhenModal that runs this
    // action; path is copied.
    return [&journey, path, moment, &typed](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        EXPECT_TRUE(chooser) << "the chooser is no file dialog";
        auto* name = chooser ? chooser->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        EXPECT_TRUE(name) << "the chooser has no file name box";
        // Closing the modal ends its event loop, so the click that opened it can return.
        if (!name) {
            modal->close();
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
        // Two turns let the chooser draw before its picture is kept.
        journey.Pump(2);
        if (moment)
            journey.SaveScreen(moment);
        QTest::keyClicks(name, QString::fromStdString(path));
        QTest::keyClick(name, Qt::Key_Return);
        typed = true;
    };
}
