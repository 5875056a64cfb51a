// export-kwt through the real executable on an upgraded database: the whole run (preparation,
// consistency check, the question about its findings, the programming and values files) and its
// exit codes.
#include "tests/imports/ImportFixture.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>

using namespace pqx;
using namespace pqx::test;

namespace
{

class KwtCli : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        const QString c = cmp = gestorComValores();
        exec(QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF) values (:C, '030101001', '7', "
                            "'CONSULTA', 'PCA')"),
             {c});
        exec(QStringLiteral("insert into S_UPS (UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_TP) values (:C, '1234567', "
                            "'1234567', '05')"),
             {c});
        // A clean basic-care item and one in error (level 9), which the file leaves out.
        for (const char *napu : {"4", "9"})
            exec(QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, "
                                "IPU_VU_O, IPU_VL_O, IPU_STATUS, IPU_PC_INCR) values (:C, '1234567', :P, '1', :N, 0, "
                                "10, 0, '0', 0)"),
                 {c,
                  QLatin1String(napu) == QLatin1String("4") ? QStringLiteral("030101001") : QStringLiteral("030101002"),
                  QString::fromLatin1(napu)});
        tx().commit();
    }
    CliRun run(const QStringList &args) { return cli(QStringList{QStringLiteral("export-kwt")} + args); }
    QString cmp;
};

TEST_F(KwtCli, ExportAnsweringTheQuestionAboutFindings)
{
    const QString imp = file(QStringLiteral("PQX01.IMP"));
    const QString vtp = file(QStringLiteral("Valores_") + cmp + QStringLiteral(".VTP"));

    // The check finds the item in error; "no" to exporting anyway ends the run with no file.
    CliRun r = run({dir(), QStringLiteral("PQX01"), QStringLiteral("--todos"), QStringLiteral("--no")});
    EXPECT_EQ(r.rc, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Deseja Exportar mesmo assim ?"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(imp));
    EXPECT_FALSE(QFile::exists(vtp));

    r = run({dir(), QStringLiteral("PQX01"), QStringLiteral("--todos"), QStringLiteral("--yes")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("PQX01.IMP: 1 itens"))) << r.out.toStdString();
    QFile f(imp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 3); // header, the clean item, and nothing after the last line end
    EXPECT_EQ(linhas[0].size(), 143);
    EXPECT_EQ(linhas[1].size(), 143);
    EXPECT_TRUE(linhas[2].isEmpty());
    EXPECT_TRUE(QFile::exists(vtp));
    EXPECT_EQ(rows(QStringLiteral("select IPU_PA, IPU_STATUS from S_IPU order by IPU_PA")),
              (QStringList{QStringLiteral("030101001|0"), QStringLiteral("030101002|E")}));
}

TEST_F(KwtCli, RefusedArgumentsWriteNothing)
{
    // A wrong command line is a usage error (2); a folder that is not there a failure (1).
    const struct {
        const char *caso;
        QStringList args;
        const char *mensagem;
        int rc;
    } casos[] = {
        {"nine-character name", {dir(), QStringLiteral("PQX202612"), QStringLiteral("--todos")}, "até 8 letras", 2},
        {"no selection", {dir(), QStringLiteral("PQX01")}, "uso:", 2},
        {"unknown filter",
         {dir(), QStringLiteral("PQX01"), QStringLiteral("--filtro"), QStringLiteral("BAIRRO"), QStringLiteral("1")},
         "filtro inválido",
         2},
        {"filter without its code",
         {dir(), QStringLiteral("PQX01"), QStringLiteral("--filtro"), QStringLiteral("ESTAB")},
         "--filtro pede",
         2},
        {"missing folder",
         {file(QStringLiteral("nada")), QStringLiteral("PQX01"), QStringLiteral("--todos")},
         "pasta não encontrada",
         1},
    };
    for (const auto &c : casos) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.caso;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.mensagem))) << c.caso << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(dir()).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select distinct IPU_STATUS from S_IPU")), QStringList{QStringLiteral("0")});
}

// consist runs the same check: one line per finding, the window's closing messages, the
// rejections file on request, and 2 for findings.
TEST_F(KwtCli, ConsistPrintsTheFindingsAndTheWindowsClosingMessages)
{
    exec(QStringLiteral("insert into S_PADET values (:C, '030101001', '053')"), {cmp}); // a kit with details
    tx().commit();
    const CliRun r = cli({QStringLiteral("consist"), QStringLiteral("--rej"), file(QStringLiteral("achados.txt"))});
    EXPECT_EQ(r.rc, 2) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("PAB;1234567;030101002;"))) << r.out.toStdString();
    const QStringList esperadas = {QStringLiteral("Informação: Consistência concluída com sucesso"),
                                   QStringLiteral("Aviso: ATENÇÃO: Programação com mensagens"),
                                   QStringLiteral("Informação: Arquivo texto gerado com sucesso")};
    qsizetype desde = 0;
    for (const QString &m : esperadas) {
        const qsizetype i = r.err.indexOf(m, desde);
        EXPECT_GE(i, desde) << m.toStdString() << " in order in: " << r.err.toStdString();
        if (i >= 0) desde = i;
    }
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("achados.rej"))));
    EXPECT_EQ(rows(QStringLiteral("select IPU_PA, IPU_STATUS from S_IPU order by IPU_PA")),
              (QStringList{QStringLiteral("030101001|0"), QStringLiteral("030101002|E")}));
}

} // namespace
