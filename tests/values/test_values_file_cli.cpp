// The values commands through the real executable: exit 0 only when the values file was written
// and sealed; the grid as CSV; a manager the file does not carry.
#include "tests/imports/ImportFixture.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QProcess>

using namespace pqx;
using namespace pqx::test;

namespace
{

struct CliRun {
    int rc;
    QString out, err;
};

class ValuesCli : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        const QString c = scalar(QStringLiteral("select CTR_MVM from S_CTR"));
        cmp = c;
        exec(QStringLiteral("update S_CTR set CTR_TIPO = 'M', CTR_MN = '355030'"));
        exec(QStringLiteral("update or insert into S_CDN (CDN_TB, CDN_IT, CDN_DSCR) values ('55', '1', :D) matching "
                            "(CDN_TB, CDN_IT)"),
             {c + QStringLiteral(" - KIT")});
        exec(QStringLiteral("insert into S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_ELETIVA, PA_TPREG, PA_SA, "
                            "PA_SH, PA_SP) values (:C, '030101001', '7', 'CONSULTA', '06', 'N', '01', 10, 0, 0)"),
             {c});
        exec(QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                            "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) values (:C, "
                            "'030101001', 22.5, 0, 0, 12.5, 0, 0, 0, 0, 0)"),
             {c});
        tx().commit();
    }
    CliRun run(const QStringList &args)
    {
        dm->Desconecta_Banco(); // one process at a time holds the file
        QProcess p;
        p.start(binDir() + QStringLiteral("/pqxzel-cli"),
                QStringList{QStringLiteral("--db"), dbDir.path(), QStringLiteral("--user"), QStringLiteral("mestre"),
                            QStringLiteral("--password"), QStringLiteral("m")} +
                    args);
        p.waitForFinished(60000);
        dm->Conecta_Banco();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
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
