#include "tests/journeys/harness/qt_journey.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

QImage QTJOURNEY_Grab(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (area.isEmpty() || !screen)
        return {};
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void CQtJourneyProgram::Pump()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool CQtJourneyProgram::Screen(JourneyImage& image)
{
    QRect area;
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
    QTimer* poll = m_poll;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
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
    ASSERT_TRUE(bar) << "no menu bar";
    QMenu* menu = nullptr;
    for (QAction* action : bar->actions())
        if (action->menu() && action->text() == title)
            menu = action->menu();
    ASSERT_TRUE(menu) << "no menu " << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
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
    return [&journey, path, moment, &typed](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        EXPECT_TRUE(chooser) << "the chooser is no file dialog";
        auto* name = chooser ? chooser->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        EXPECT_TRUE(name) << "the chooser has no file name box";
        if (!name) {
            modal->close();
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
        journey.Pump(2);
        if (moment)
            journey.SaveScreen(moment);
        QTest::keyClicks(name, QString::fromStdString(path));
        QTest::keyClick(name, Qt::Key_Return);
        typed = true;
    };
}
