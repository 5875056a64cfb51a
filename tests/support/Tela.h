#pragma once
// The screen the windows must fit: 1366 x 768, less a frame and a task bar.
#include <QLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace pqx::test
{

// A window that opens maximised is given the work area of that screen (the platform's own screen
// may be smaller), so that what it shows is measured at the size a user sees.
inline void naTela(QWidget &w)
{
    if (!(w.windowState() & Qt::WindowMaximized)) return;
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366 - 10, 768 - 40 - 30);
    if (w.layout()) w.layout()->activate();
}

inline void cabeNaTela(const QWidget &w)
{
    const QSize m = w.minimumSizeHint().expandedTo(w.minimumSize());
    EXPECT_LE(m.width(), 1366 - 10) << w.objectName().toStdString();
    EXPECT_LE(m.height(), 768 - 40 - 30) << w.objectName().toStdString();
    EXPECT_LE(w.width(), 1366 - 10) << w.objectName().toStdString();
}

} // namespace pqx::test
