// The profile command: the window's checks and messages, gated by the profile's menu item.
#include "tests/values/ProfileFixture.h"

using namespace pqx;
using pqx::test::CliRun;
using pqx::test::ProfileDb;

// Each test runs the command line with "profile" placed before its own arguments, so the tests
// pass only the options.
class ProfileCli : public ProfileDb
{
protected:
    CliRun run(const QStringList &args) { return t.cli(QStringList{QStringLiteral("profile")} + args); }
};

TEST_F(ProfileCli, SavesWithTheWindowChecksAndPrints)
{
    // Municipality 990000 is refused, and the stored row stays at the fixture's "||||N|", so a
    // failed check writes nothing.
    CliRun r = run({QStringLiteral("--tipo"), QStringLiteral("M"), QStringLiteral("--nome"),
                    QStringLiteral("Secretaria de Saúde"), QStringLiteral("--municipio"), QStringLiteral("990000")});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Aviso: Por Favor, Digite um Municipio válido"))) << r.err.toStdString();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("||||N|")});

    r = run({QStringLiteral("--tipo"), QStringLiteral("Q")});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Por Favor, selecione o Tipo de Gestor"))) << r.err.toStdString();

    // A lower-case "c" is taken as type C, which then requires --rzol, so the refusal is about the
    // missing code and not the type.
    r = run({QStringLiteral("--tipo"), QStringLiteral("c"), QStringLiteral("--nome"),
             QStringLiteral("Secretaria de Saúde"), QStringLiteral("--municipio"), QStringLiteral("355030")});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Código RZOL do Estabelecimento não pode ficar em branco")))
        << r.err.toStdString();

    r = run({QStringLiteral("--tipo"), QStringLiteral("c"), QStringLiteral("--rzol"), QStringLiteral("2077485"),
             QStringLiteral("--nome"), QStringLiteral("Secretaria de Saúde"), QStringLiteral("--municipio"),
             QStringLiteral("355030")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Informação: Informações Gravadas com Sucesso")));
    // The name is stored in upper case with its accent dropped: "Secretaria de Saúde" becomes
    // "SECRETARIA DE SAUDE".
    EXPECT_EQ(stored(), QStringList{QStringLiteral("C|2077485|SECRETARIA DE SAUDE|355030|N|")});

    // Only the name changes; the rest stays as stored.
    r = run({QStringLiteral("--nome"), QStringLiteral("Hospital Municipal")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("C|2077485|HOSPITAL MUNICIPAL|355030|N|")});

    // With no options the command prints the stored profile on standard output, with the
    // municipality's name looked up from its code. Save messages go to standard error instead.
    r = run({});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Tipo: C (Estabelecimento)"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Município: 355030 (SAO PAULO)"))) << r.out.toStdString();
}
