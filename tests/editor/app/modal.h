// Acts on the next modal dialog other than `outer` once it is up: a modal
// dialog runs its own event loop, so the test reaches its buttons from a
// timer inside that loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void TEST_OnModal(std::function<void(QWidget*)> act, QWidget* outer = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, outer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == outer)
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}
