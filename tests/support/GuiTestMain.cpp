#include "maintenance/core/UpgradeServices.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pqx::Instala_Servicos_Atualizacao();
    return RUN_ALL_TESTS();
}
