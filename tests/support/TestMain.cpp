#include "maintenance/core/UpgradeServices.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    pqx::Instala_Servicos_Atualizacao();
    return RUN_ALL_TESTS();
}
