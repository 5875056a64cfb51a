#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace pqx::test
{

// Presses and releases one key on a widget, as the keyboard would.
inline void key(QWidget *w, int k, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Types as a user would, one key at a time, so the field's own key rules apply.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        int k = 0;
        if (c >= u'0' && c <= u'9')
            k = Qt::Key_0 + (c.unicode() - u'0');
        else if (c.toUpper() >= u'A' && c.toUpper() <= u'Z')
            k = Qt::Key_A + (c.toUpper().unicode() - u'A');
        else if (c.isLetter())
            k = Qt::Key_A; // accented letters: the text carries the character
        else if (c == u' ')
            k = Qt::Key_Space;
        else if (c == u',')
            k = Qt::Key_Comma;
        key(w, k, QString(c));
    }
}

} // namespace pqx::test
