// A dialog's controls found as a person finds them: a check box or a radio
// button by the words on it, a field or a list by the words beside it (on
// its row to the right of them or, where nothing stands there, under
// them). "Group/words" looks only inside the group box titled Group. Only
// what is on screen counts: a sheet's other pages are not.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include <algorithm>
#include <vector>

// The words as a person reads them: no mnemonic marks, no trailing colon.
inline QString TEST_Words(QString text)
{
    text.remove('&');
    text = text.trimmed();
    if (text.endsWith(':'))
        text.chop(1);
    return text.trimmed();
}

// Lays the window out as it is drawn, so that places compare.
inline void TEST_Settle(QWidget* window)
{
    for (int i = 0; i < 3; ++i) {
        if (window->layout())
            window->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

inline QRect TEST_Place(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Where the words are looked for: the window, or the group box titled as
// the part of words before a '/'; words keeps the rest.
inline QWidget* TEST_WordsRoot(QWidget* window, QString& words)
{
    const int slash = words.indexOf('/');
    if (slash < 0)
        return window;
    const QString title = words.left(slash);
    words = words.mid(slash + 1);
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        if (box->isVisibleTo(window) && TEST_Words(box->title()) == title)
            return box;
    return nullptr;
}

// The button (check box, radio button) that carries the words; null when
// none or more than one does.
template <class T> T* TEST_Labelled(QWidget* window, QString words)
{
    QWidget* root = TEST_WordsRoot(window, words);
    if (!root)
        return nullptr;
    T* found = nullptr;
    for (T* button : root->findChildren<T*>()) {
        if (!button->isVisibleTo(window) || TEST_Words(button->text()) != words)
            continue;
        if (found)
            return nullptr;
        found = button;
    }
    return found;
}

// The controls of type T that stand beside the words, left to right: on
// the words' row to their right or, where none stands there, the nearest
// one under them.
template <class T> std::vector<T*> TEST_Beside(QWidget* window, QString words)
{
    TEST_Settle(window);
    QWidget* root = TEST_WordsRoot(window, words);
    if (!root)
        return {};
    const QLabel* label = nullptr;
    for (const QLabel* candidate : root->findChildren<QLabel*>())
        if (candidate->isVisibleTo(window) && TEST_Words(candidate->text()) == words) {
            if (label)
                return {}; // the words twice: no telling which is meant
            label = candidate;
        }
    if (!label)
        return {};
    const QRect at = TEST_Place(label, window);
    std::vector<T*> row, under;
    // By the class itself, not its meta-object: a widget class of a dialog
    // that declares none of its own is still told apart.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        T* control = dynamic_cast<T*>(widget);
        if (!control || !control->isVisibleTo(window))
            continue;
        const QRect place = TEST_Place(control, window);
        const bool sameRow = place.top() <= at.center().y() && at.center().y() <= place.bottom();
        if (sameRow && place.left() >= at.right() - 2)
            row.push_back(control);
        else if (place.top() >= at.bottom() - 2 && place.left() < at.right() && at.left() < place.right())
            under.push_back(control);
    }
    std::sort(row.begin(), row.end(), [window](T* a, T* b) {
        return TEST_Place(a, window).left() < TEST_Place(b, window).left();
    });
    if (!row.empty())
        return row;
    std::sort(under.begin(), under.end(), [window](T* a, T* b) {
        return TEST_Place(a, window).top() < TEST_Place(b, window).top();
    });
    if (under.size() > 1)
        under.resize(1);
    return under;
}
