// The values commands through the real executable: exit 0 only when the values file was written
// and sealed; the grid as CSV; a manager the file does not carry.
#include "tests/imports/ImportFixture.h"
#include "tests/support/TestDb.h"

#include <QFile>

using namespace pqx;
using namespace pqx::test;

namespace
{

class ValuesCli : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        cmp = gestorComValores();
    }
    CliRun run(const QStringList &args) { return cli(args); }
    QString cmp;
};

TEST_F(ValuesCli, ExportSucceedsOnlyWithASealedFile)
{
    const QString vtp = file(QStringLiteral("Valores.VTP"));
    CliRun r = run({QStringLiteral("values-export"), vtp});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("ARQUVIO DE VALORES(VTP) GERADO COM SUCESSO!")));
    r = run({QStringLiteral("verify"), vtp});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();

    r = run({QStringLiteral("values-import"), vtp, QStringLiteral("--gestor"), QStringLiteral("999999")});
    EXPECT_EQ(r.rc, 2);

    QFile::remove(vtp);
    exec(QStringLiteral("update S_VPA set VPA_SA_GESTOR = 1000000"));
    tx().commit();
    r = run({QStringLiteral("values-export"), vtp});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("NÃO FOI POSSÍVEL GERAR O ARQUIVO DE VALORES (VTP).")))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(vtp));
}

TEST_F(ValuesCli, GridAsCsv)
{
    const QString csv = file(QStringLiteral("grade.csv"));
    const CliRun r = run({QStringLiteral("values-csv"), csv, QStringLiteral("--cmp"), cmp});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Código;Descrição;Financiam;Vl. Amb.")));
    EXPECT_EQ(lines[1], QStringLiteral("030101001-7;CONSULTA;MAC;10,00;0,00;0,00;0,00;12,50;0,00;0,00;0,00;0,00;0,00;"
                                       "0,00;0,00;N;"));
}

} // namespace
