/*
 * Fills the available area of the window's screen (the primary screen when it has none), then adds
 * the maximised state to its current flags.
 */
#include "ui/gui/Janela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pqx
{

void Maximiza(QWidget &w)
{
    const QScreen *s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (s) w.setGeometry(s->availableGeometry());
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
}

} // namespace pqx
