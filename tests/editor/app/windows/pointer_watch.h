// The last pointer position at which each watched window received a move:
// QTest::mouseMove moves the X server's pointer, whose motion reaches the
// program a moment later, so a click meant for that place waits for it.
#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>

#include <map>

class CPointerWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            m_last[watched] = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    }
    bool Arrived(QObject* window, QPoint at) const
    {
        auto it = m_last.find(window);
        return it != m_last.end() && it->second == at;
    }

private:
    std::map<QObject*, QPoint> m_last;
};
