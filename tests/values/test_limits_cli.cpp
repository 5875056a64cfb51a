// The limits and copy commands through the executable: the window's checks, the listing, and
// the copy's gate on the competence 201212.
#include "tests/values/ValuesFixture.h"

using namespace pqx;
using pqx::test::CliRun;
using pqx::test::ValuesDb;

namespace
{
class LimitsCli : public ValuesDb
{
protected:
    CliRun run(const QStringList &args) { return t.cli(args); }
};
} // namespace

TEST_F(LimitsCli, SetListAndCopyGate)
{
    execSql(t.tx(), QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_RUB, PA_CTF) values "
                                   "('202603', '0401010', '1', '0401', 'EST ')"));
    t.tx().commit();
    CliRun r =
        run({QStringLiteral("limits-set"), QStringLiteral("--cmp"), QStringLiteral("13/2026"), QStringLiteral("--mun"),
             QStringLiteral("355030"), QStringLiteral("--financ"), QStringLiteral("PAB"), QStringLiteral("10")});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Mes da Competência tem que estar entre 01 e 12")))
        << r.err.toStdString();

    r = run({QStringLiteral("limits-set"), QStringLiteral("--cmp"), QStringLiteral("03/2026"), QStringLiteral("--mun"),
             QStringLiteral("355030"), QStringLiteral("--financ"), QStringLiteral("0401"), QStringLiteral("10,5")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    r = run({QStringLiteral("limits")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(),
              QStringLiteral("03/2026 | 355030 - SAO PAULO | 01-Federal | 0401 - CIRURGIAS ELETIVAS | 10,50"));
    // A value past the column, or with more decimals than it keeps (it was stored as 0,00), is
    // refused, the command fails and the stored limit stays.
    const struct {
        const char *valor, *motivo;
    } recusados[] = {
        {"12345678901234567,89", "Valor: o valor 12345678901234567,89 está fora do limite aceito"},
        {"0,001", "Valor: o valor 0,001 tem mais casas decimais do que o campo aceita (2)."},
    };
    for (const auto &c : recusados) {
        r = run({QStringLiteral("limits-set"), QStringLiteral("--cmp"), QStringLiteral("03/2026"),
                 QStringLiteral("--mun"), QStringLiteral("355030"), QStringLiteral("--financ"), QStringLiteral("0401"),
                 QString::fromUtf8(c.valor)});
        EXPECT_NE(r.rc, 0) << c.valor;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.motivo))) << r.err.toStdString();
        EXPECT_TRUE(run({QStringLiteral("limits")}).out.contains(QStringLiteral("CIRURGIAS ELETIVAS | 10,50")));
    }

    // The copy is offered only while the competence is 201212.
    r = run({QStringLiteral("copy-federal"), QStringLiteral("201207")});
    EXPECT_NE(r.rc, 0);
    setCompetencia(QStringLiteral("201212"));
    r = run({QStringLiteral("copy-federal"), QStringLiteral("201207")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("OS VALORES FEDERAIS FORAM COPIADOS COM SUCESSO!")));
}
