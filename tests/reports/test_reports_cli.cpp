// pqxzel-cli report: gated like the menu items, the three reports to PDF, CSV and text, the mirror
// text file and its name.
#include "tests/reports/ReportsFixture.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace pqx;
using pqx::test::ReportsDb;

namespace
{
// The exit code and the decoded standard output and standard error of one CLI run.
struct CliRun {
    int rc;
    QString out, err;
};
} // namespace

class ReportsCli : public ReportsDb
{
protected:
    // Output files are written here and removed together with the fixture.
    QTemporaryDir dir;
    const QString c = QStringLiteral("202603");
    // Two establishments with one item each, a MAC limit for 355030 and production in 202601:
    // enough data for all three reports.
    void SetUp() override
    {
        ReportsDb::SetUp();
        estab(c, QStringLiteral("1111111"), QStringLiteral("HOSPITAL A"));
        estab(c, QStringLiteral("2222222"), QStringLiteral("POSTO B"));
        proc(c, QStringLiteral("030101001"), QStringLiteral("CONSULTA"));
        // A MAC item of 100 that carries increment figures.
        item({c, QStringLiteral("1111111"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 10,
              10, 100, 10, 10});
        // A PAB item of 30; the status panel shows it without a limit.
        item({c, QStringLiteral("2222222"), QStringLiteral("030101001"), QStringLiteral("1"), QStringLiteral("4"), 3,
              10, 30});
        limite(c, QStringLiteral("355030"), QStringLiteral("2"), 1234.56, QStringLiteral("MAC "));
        // The only production row, two months before the competence.
        producao(QStringLiteral("202601"), QStringLiteral("1111111"), QStringLiteral("030101001"), 7, 70);
        t.tx().commit();
    }
    CliRun run(const QStringList &args, const QString &user = QStringLiteral("mestre"))
    {
        t.dm().Desconecta_Banco(); // one process at a time holds the file
        QProcess p;
        // Puts the database folder, the user, the fixed password and the report subcommand before
        // args. The user defaults to mestre.
        p.start(test::binDir() + QStringLiteral("/pqxzel-cli"),
                QStringList{QStringLiteral("--db"), t.folder(), QStringLiteral("--user"), user,
                            QStringLiteral("--password"), QStringLiteral("m"), QStringLiteral("report")} +
                    args);
        // Waits up to 120 seconds; the output is read only after the process ends.
        p.waitForFinished(120000);
        // Reconnects so the fixture can use the database again once the child process is done.
        t.dm().Conecta_Banco();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }
};

// The month's panel: steps due are no failure.
TEST_F(ReportsCli, StatusPrintsThePanel)
{
    // status is not a report subcommand, so this test starts the process itself, with the same
    // disconnect and reconnect as run().
    t.dm().Desconecta_Banco();
    QProcess p;
    p.start(test::binDir() + QStringLiteral("/pqxzel-cli"),
            {QStringLiteral("--db"), t.folder(), QStringLiteral("--user"), QStringLiteral("mestre"),
             QStringLiteral("--password"), QStringLiteral("m"), QStringLiteral("status")});
    p.waitForFinished(120000);
    t.dm().Conecta_Banco();
    const QStringList linhas =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Pending steps still give exit code 0.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Twelve lines: the heading, the eight steps and the three financing types, as in
    // Texto_Painel.
    ASSERT_EQ(linhas.size(), 12) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("Competência 03/2026 - Município 355030 - SAO PAULO"));
    // Index 5 is the fifth step. Both establishments have items, which gives "2 de 2".
    EXPECT_TRUE(
        linhas[5].startsWith(QStringLiteral("Programação: feito - 2 de 2 estabelecimentos com programação (0 sem)")))
        << linhas[5].toStdString();
    EXPECT_EQ(linhas[6],
              QStringLiteral("Consistência: pendente - não executada. Execute a consistência da programação"));
    // The PAB item of 30 has no PAB limit in this fixture.
    EXPECT_EQ(linhas[9], QStringLiteral("PAB: programado 30,00, sem limite financeiro cadastrado"));
    EXPECT_EQ(linhas[10], QStringLiteral("MAC: programado 100,00, limite 1.234,56"));
}

TEST_F(ReportsCli, WritesTheThreeReportsAndTheMirrorTextFile)
{
    // Writes the limits report to PDF and CSV in the same run.
    CliRun r =
        run({QStringLiteral("limits"), QStringLiteral("--cmp"), c, QStringLiteral("--mun"), QStringLiteral("355030"),
             QStringLiteral("--pdf"), path("lim.pdf"), QStringLiteral("--csv"), path("lim.csv")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("lim.pdf")));
    QFile csv(path("lim.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Type 2, MAC, the 1234.56 limit and the programmed 100, with the row ending in CR LF.
    EXPECT_TRUE(csv.readAll().contains("2;MAC;1.234,56;100,00\r\n"));

    // The mirror's text file: the chosen name gets ".txt".
    r = run({QStringLiteral("mirror"), QStringLiteral("--cmp"), c, QStringLiteral("--estab"), QStringLiteral("2222222"),
             QStringLiteral("--txt"), path("espelho.doc")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    // The name "espelho.doc" is written as espelho.txt, and the success line on standard error
    // names that path.
    EXPECT_TRUE(r.err.contains(QStringLiteral("OK. Arquivo ") + path("espelho.txt") + QStringLiteral(" gerado")))
        << r.err.toStdString();
    QFile txt(path("espelho.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QByteArray body = txt.readAll();
    EXPECT_TRUE(body.contains("Estabelecimento: 2222222 - POSTO B\r\n"));
    // Only the establishment chosen with --estab appears in the file.
    EXPECT_FALSE(body.contains("1111111"));

    r = run({QStringLiteral("mirror"), QStringLiteral("--cmp"), c, QStringLiteral("--todos"), QStringLiteral("--pdf"),
             path("esp.pdf")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("esp.pdf")));

    // Three months back from 202603 starts at 202512, so the 202601 production is included.
    r = run({QStringLiteral("followup"), QStringLiteral("--meses"), QStringLiteral("3"), QStringLiteral("--todos"),
             QStringLiteral("--txt"), path("acomp.txt")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    QFile acomp(path("acomp.txt"));
    ASSERT_TRUE(acomp.open(QIODevice::ReadOnly));
    EXPECT_TRUE(acomp.readAll().contains("202601"));
}

// The command line's PDFs carry the charts below the tables, as the preview and the print do.
TEST_F(ReportsCli, PdfsCarryTheCharts)
{
    const QString pdftotext = test::peer("pdftotext");
    // The test is skipped when pdftotext cannot be found.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    const auto texto = [&](const QString &pdf) {
        QProcess p;
        // -layout keeps the page arrangement, and "-" sends the text to standard output.
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    CliRun r = run({QStringLiteral("limits"), QStringLiteral("--cmp"), c, QStringLiteral("--mun"),
                    QStringLiteral("355030"), QStringLiteral("--pdf"), path("lim.pdf")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QString lim = texto(path("lim.pdf"));
    // The position of the chart's title; every label must be found after it, that is, below the
    // tables.
    const qsizetype grafico = lim.indexOf(QStringLiteral("Limite Financeiro x Programado - 355030"));
    ASSERT_GE(grafico, 0) << lim.toStdString();
    // Each search starts at the title, so a match in the table above does not count.
    for (const char *rotulo : {"Limite financeiro", "Programado", "1.234,56", "100,00", "2 - MAC"})
        EXPECT_GT(lim.indexOf(QString::fromUtf8(rotulo), grafico), grafico) << rotulo;

    r = run({QStringLiteral("followup"), QStringLiteral("--meses"), QStringLiteral("3"), QStringLiteral("--estab"),
             QStringLiteral("1111111"), QStringLiteral("--pdf"), path("acomp.pdf")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QString acomp = texto(path("acomp.pdf"));
    const qsizetype linhas = acomp.indexOf(QStringLiteral("Quantidades por mês: produção x programação - "
                                                          "Estabelecimento 1111111"));
    ASSERT_GE(linhas, 0) << acomp.toStdString();
    // 01/2026 is the month of the fixture's only production.
    for (const char *rotulo : {"Programado", "Apresentado", "Aprovado", "01/2026"})
        EXPECT_GT(acomp.indexOf(QString::fromUtf8(rotulo), linhas), linhas) << rotulo;
}

// On a full disk the reports left a short or empty PDF and exited 0; over the open database's
// file a CSV export replaced the database with text.
TEST_F(ReportsCli, AFailedWriteLeavesNoFileAndFails)
{
    test::SmallDisk disk;
    PQXZEL_NEED_SMALL_DISK(disk);
    // Fills the small disk, so that every write to it fails.
    disk.fill();
    const QStringList limits{QStringLiteral("limits"), QStringLiteral("--cmp"), c, QStringLiteral("--mun"),
                             QStringLiteral("355030")};
    const QStringList mirror{QStringLiteral("mirror"), QStringLiteral("--cmp"), c, QStringLiteral("--todos")};
    // Each case gives the arguments, the file the error must name, and the cause that must follow
    // the name. An empty cause matches just " (" after the path.
    const struct {
        QStringList args;
        QString file, cause;
    } cases[] = {
        {mirror + QStringList{QStringLiteral("--pdf"), disk.path(QStringLiteral("esp.pdf"))},
         disk.path(QStringLiteral("esp.pdf")), QString()},
        {limits + QStringList{QStringLiteral("--pdf"), disk.path(QStringLiteral("lim.pdf"))},
         disk.path(QStringLiteral("lim.pdf")), QString()},
        {mirror + QStringList{QStringLiteral("--txt"), disk.path(QStringLiteral("esp.txt"))},
         disk.path(QStringLiteral("esp.txt")), QString()},
        {limits + QStringList{QStringLiteral("--csv"), t.dbFile()}, t.dbFile(),
         QStringLiteral("é o arquivo do banco de dados em uso")},
    };
    // Each run must fail and name the file. The existence check skips the database file, which
    // existed before the run.
    for (const auto &k : cases) {
        const CliRun r = run(k.args);
        EXPECT_NE(r.rc, 0) << k.file.toStdString();
        EXPECT_TRUE(
            r.err.contains(QStringLiteral("Erro na gravação do arquivo: ") + k.file + QStringLiteral(" (") + k.cause))
            << r.err.toStdString();
        if (k.file != t.dbFile()) {
            EXPECT_FALSE(QFile::exists(k.file)) << k.file.toStdString();
        }
    }
    // Only the filler file "cheio" is left on the disk, with no partial or hidden output.
    EXPECT_EQ(QDir(disk.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cheio")});
    // The database is still a database.
    EXPECT_EQ(run(limits + QStringList{QStringLiteral("--csv"), path("lim.csv")}).rc, 0);
}

TEST_F(ReportsCli, RefusesNothingToPrintAndUngrantedUsers)
{
    // Nothing marked; an establishment without programming; no follow-up from the start on.
    CliRun r = run({QStringLiteral("mirror"), QStringLiteral("--cmp"), c, QStringLiteral("--txt"), path("x.txt")});
    EXPECT_EQ(r.rc, 2);
    r = run({QStringLiteral("mirror"), QStringLiteral("--cmp"), c, QStringLiteral("--estab"), QStringLiteral("3333333"),
             QStringLiteral("--txt"), path("x.txt")});
    // 3333333 is not one of this fixture's establishments, so there is nothing to print and no
    // file is written.
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Para essa seleção, não há PQX Cadastrada"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("x.txt")));
    // One month back from 202603 starts at 202602, which is after the only production, in 202601.
    r = run({QStringLiteral("followup"), QStringLiteral("--meses"), QStringLiteral("1"), QStringLiteral("--todos"),
             QStringLiteral("--pdf"), path("x.pdf")});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Para essa seleção, não há Produção importada do KWT")))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("x.pdf")));
    // A number of months that is none.
    for (const QString &meses : {QStringLiteral("-5"), QStringLiteral("0"), QStringLiteral("abc")}) {
        r = run({QStringLiteral("followup"), QStringLiteral("--meses"), meses, QStringLiteral("--todos"),
                 QStringLiteral("--pdf"), path("x.pdf")});
        // An invalid month count exits with 2, the same code as a missing selection.
        EXPECT_EQ(r.rc, 2) << meses.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--meses pede um número de meses maior que zero")))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("x.pdf")));
    }

    // A user without the grant of the menu item.
    sql("insert into SYSUAF (USERNAME, SENHA) values ('OUTRO', 'M')");
    sql("insert into ACESSO values ('OUTRO', 'CON', ' ', ' ')");
    t.tx().commit();
    // Runs as "outro", while the rows above store the user as 'OUTRO'.
    r = run({QStringLiteral("limits"), QStringLiteral("--cmp"), c, QStringLiteral("--mun"), QStringLiteral("355030"),
             QStringLiteral("--pdf"), path("y.pdf")},
            QStringLiteral("outro"));
    EXPECT_NE(r.rc, 0);
    // The message names the menu item whose grant is missing.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Usuário sem permissão para LIMITE FINANCEIRO x PROGRAMAÇÃO")))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("y.pdf")));
}
