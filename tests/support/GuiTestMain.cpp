#include "maintenance/core/UpgradeServices.h"
#include "ui/gui/Larguras.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: windows as wide as their titles.
    app.installEventFilter(new pqx::TitulosInteiros(&app));
    return RUN_ALL_TESTS();
}
