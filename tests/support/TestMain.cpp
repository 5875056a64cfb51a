#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Every pqxzel-cli a test runs stops when a statement needs more than its menu item's role.
    if (!qEnvironmentVariableIsSet("PQXZEL_VERIFICA_PAPEIS")) qputenv("PQXZEL_VERIFICA_PAPEIS", "1");
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
