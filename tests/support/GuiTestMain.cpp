#include "maintenance/core/UpgradeServices.h"
#include "ui/gui/Larguras.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every pqxzel-cli a test runs stops when a statement needs more than its menu item's role.
    if (!qEnvironmentVariableIsSet("PQXZEL_VERIFICA_PAPEIS")) qputenv("PQXZEL_VERIFICA_PAPEIS", "1");
    QApplication app(argc, argv);
    // As the program does: windows as wide as their titles.
    app.installEventFilter(new pqx::TitulosInteiros(&app));
    return RUN_ALL_TESTS();
}
