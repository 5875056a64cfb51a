#pragma once
// The screen the windows must fit: 1366 x 768, less a frame and a task bar.
#include <QWidget>
#include <gtest/gtest.h>

namespace pqx::test
{

inline void cabeNaTela(const QWidget &w)
{
    const QSize m = w.minimumSizeHint().expandedTo(w.minimumSize());
    EXPECT_LE(m.width(), 1366 - 10) << w.objectName().toStdString();
    EXPECT_LE(m.height(), 768 - 40 - 30) << w.objectName().toStdString();
    EXPECT_LE(w.width(), 1366 - 10) << w.objectName().toStdString();
}

} // namespace pqx::test
