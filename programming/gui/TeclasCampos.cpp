/*
 * An event filter for the keys of a small form with one look-up field (plus its search button) and
 * a list of percentage fields. Enter in any of them, and Up in the look-up field, are turned into
 * Tab or Shift+Tab sent to the same widget. F1 in the look-up field clicks its button. Keys in a
 * percentage field pass through Tecla_Percentual, and the ones it rejects are swallowed.
 */
#include "programming/gui/TeclasCampos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace pqx
{

bool Tecla_Percentual(QKeyEvent *k)
{
    if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste)) return true;
    const QString t = k->text();
    // Keys with no printable text, such as Backspace, Delete and the arrows, are let through.
    if (t.isEmpty() || !t.at(0).isPrint()) return true;
    return t.at(0).isDigit() || t == QLatin1String(" ") || t == QLatin1String(",");
}

TeclasCampos::TeclasCampos(QObject *parent, QLineEdit *busca, QPushButton *botaoBusca,
                           const QList<QLineEdit *> &percentuais)
    : QObject(parent), m_busca(busca), m_botao(botaoBusca), m_percentuais(percentuais)
{
    // The widgets must exist before construction; the filter is attached to each of them here.
    m_busca->installEventFilter(this);
    for (QLineEdit *e : m_percentuais)
        e->installEventFilter(this);
}

bool TeclasCampos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto *k = static_cast<QKeyEvent *>(event);
    // Moving between fields goes through the widget's own Tab handling.
    auto move = [watched](bool forward) {
        QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::sendEvent(watched, &tab);
        return true;
    };
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return move(true);
    if (watched == m_busca) {
        if (k->key() == Qt::Key_Up) return move(false);
        if (k->key() == Qt::Key_F1) {
            m_botao->click();
            return true;
        }
        return false;
    }
    // Only percentage fields reach this point; returning true drops the key.
    return !Tecla_Percentual(k);
}

} // namespace pqx
