// The values commands through the real executable: exit 0 only when the values file was written
// and sealed; the grid as CSV; a manager the file does not carry.
#include "tests/imports/ImportFixture.h"
#include "db/core/Query.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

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

// A digit changed after sealing was imported as "IMPORTADO COM SUCESSO" while verify named the
// line: the import names it too and goes on only with --yes, saying so in its ending.
TEST_F(ValuesCli, ABrokenSealImportsOnlyWithYes)
{
    const QString vtp = file(QStringLiteral("Valores.VTP"));
    ASSERT_EQ(run({QStringLiteral("values-export"), vtp}).rc, 0);
    QFile f(vtp);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype digito = bytes.indexOf('\n') + 1 + 31; // the last digit of line 2's SA
    ASSERT_LT(digito, bytes.size());
    bytes[digito] = bytes[digito] == '1' ? '2' : '1';
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_EQ(run({QStringLiteral("verify"), vtp}).rc, 1);

    const QString selo = QStringLiteral("O selo do arquivo ") + vtp + QStringLiteral(" não confere na linha 2");
    CliRun r = run({QStringLiteral("values-import"), vtp});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(selo) && r.err.contains(QStringLiteral("-> Não")) &&
                r.err.contains(QStringLiteral("Nada foi gravado")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("IMPORTADO COM SUCESSO"))) << r.err.toStdString();

    r = run({QStringLiteral("--yes"), QStringLiteral("values-import"), vtp});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    const qsizetype fim = r.err.lastIndexOf(QStringLiteral("IMPORTADO COM SUCESSO"));
    EXPECT_GE(fim, 0) << r.err.toStdString();
    EXPECT_GT(r.err.indexOf(selo, fim), fim) << r.err.toStdString(); // the ending says it
}

// The values window's edit of one procedure and its "Gravar": the typed value is checked, stored
// with the competence's other rows left alone, and refused with nothing stored when it is not a
// number or the cell may not be edited.
TEST_F(ValuesCli, SetOneProcedure)
{
    exec(QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL) values (:C, '099999999', 7)"), {cmp});
    auto stored = [&] {
        Query q(tx(), QStringLiteral("select VPA_TOTAL, VPA_SA_GESTOR from S_VPA where VPA_PA = '030101001'"));
        const QString s = q.first() ? q.money(QStringLiteral("VPA_TOTAL")).format() + QLatin1Char('|') +
                                          q.money(QStringLiteral("VPA_SA_GESTOR")).format()
                                    : QString();
        q.close();
        tx().commit();
        return s;
    };
    CliRun r = run(
        {QStringLiteral("values-set"), QStringLiteral("030101001-7"), QStringLiteral("--sa"), QStringLiteral("15,5")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Valores gravados!")));
    EXPECT_EQ(stored(), QStringLiteral("25,50|15,50"));
    EXPECT_EQ(count(QStringLiteral("S_VPA"), QStringLiteral("VPA_PA = '099999999'")), 1);
    // The change is in the history, with the user and the old and new own values; the rows it
    // left alone are not.
    r = run({QStringLiteral("history")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QStringList linhas = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2) << r.out.toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("| MESTRE | Valores dos procedimentos | ") + cmp))
        << r.out.toStdString();
    EXPECT_TRUE(
        linhas[1].startsWith(QStringLiteral("    030101001: Valor unitário: 22,50 → 25,50; SA: 12,50 → 15,50;")))
        << r.out.toStdString();

    // An item whose budget a new value would push past the amount columns.
    exec(QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, "
                        "IPU_VL_O, IPU_STATUS) values (:C, '1234567', '030101001', '1', '4', 99999999, 25.5, "
                        "2549999974.5, '0')"),
         {cmp});
    const struct {
        QStringList args;
        int rc;
        QString message;
    } refused[] = {
        {{QStringLiteral("--sa"), QStringLiteral("abc")}, 2, QStringLiteral("--sa: \"abc\" não é um valor válido.")},
        {{QStringLiteral("--sa"), QStringLiteral("1,001")},
         2,
         QStringLiteral("--sa: o valor 1,001 tem mais casas decimais do que o campo aceita (2).")},
        // A competence that is none was reported as locked by another user.
        {{QStringLiteral("--cmp"), QStringLiteral("12/2026"), QStringLiteral("--sa"), QStringLiteral("5")},
         2,
         QStringLiteral("Competência inválida: 12/2026")},
        {{QStringLiteral("--cmp"), QStringLiteral("9999999"), QStringLiteral("--sa"), QStringLiteral("5")},
         2,
         QStringLiteral("Competência inválida: 9999999")},
        {{QStringLiteral("--sa"), QStringLiteral("1.000.000,00")},
         1,
         QStringLiteral("O valor orçado do procedimento 030101001 do estabelecimento 1234567 passaria do limite "
                        "aceito")},
        {{QStringLiteral("--sh"), QStringLiteral("5")},
         1, // no reference SH: the window does not let it be typed
         QStringLiteral("O valor SH do procedimento 030101001-7 não pode ser alterado na competência ") + cmp},
    };
    for (const auto &c : refused) {
        r = run(QStringList{QStringLiteral("values-set"), QStringLiteral("030101001")} + c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("outro usuário"))) << r.err.toStdString();
        EXPECT_EQ(stored(), QStringLiteral("25,50|15,50"));
    }
}

// With an editor holding the programming the save printed "Valores gravados!" and exited 0 though
// the items kept their old prices: it exits 1 and names the command that re-prices them.
TEST_F(ValuesCli, SetWhileTheProgrammingIsHeldNamesApplyValues)
{
    exec(QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, "
                        "IPU_VL_O, IPU_STATUS) values (:C, '1234567', '030101001', '2', '4', 2, 1, 2, '0')"),
         {cmp});
    // The editor's hold, from another process's point of view: an open change of the item.
    execSql(tx(), QStringLiteral("update S_IPU set IPU_QT_O = 2"));
    const CliRun r = runCli(dbDir.path(), {QStringLiteral("values-set"), QStringLiteral("030101001"),
                                           QStringLiteral("--sa"), QStringLiteral("15")});
    dm->rollbackOpenWork();
    EXPECT_EQ(r.rc, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("BLOQUEADA"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Valores gravados, mas não foram aplicados os valores locais e os "
                                              "incrementos na programação. Para concluir, execute pqxzel-cli "
                                              "apply-values e pqxzel-cli apply-increments.")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Valores gravados!"))) << r.err.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select VPA_SA_GESTOR from S_VPA where VPA_PA = '030101001'")),
              QStringLiteral("15"));
}

// Given the open database's path, values-export and values-csv wrote text over the database and
// reported success; on a full disk they left a short file.
TEST_F(ValuesCli, FailedWritesLeaveNoFileAndTheDatabaseWhole)
{
    const QString banco = DataModule::databaseName(dbDir.path());
    for (const QString &cmd : {QStringLiteral("values-export"), QStringLiteral("values-csv")}) {
        const CliRun r = run({cmd, banco});
        EXPECT_NE(r.rc, 0) << cmd.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Erro na gravação do arquivo: ") + banco +
                                   QStringLiteral(" (é o arquivo do banco de dados em uso)")))
            << r.err.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("S_VPA")), 1); // still a database

    test::SmallDisk disk;
    PQXZEL_NEED_SMALL_DISK(disk);
    disk.fill();
    for (const QStringList &args : {QStringList{QStringLiteral("values-export"), disk.path(QStringLiteral("v.VTP"))},
                                    QStringList{QStringLiteral("values-csv"), disk.path(QStringLiteral("g.csv"))},
                                    QStringList{QStringLiteral("backup"), disk.path(QStringLiteral("c.gdk"))}}) {
        const CliRun r = run(args);
        EXPECT_NE(r.rc, 0) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFile::exists(args.at(1))) << args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(QDir(disk.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cheio")});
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

// seal sealed the open database in place (it no longer opened) and binary files; a FIFO blocked it
// and values-import, which held the database meanwhile. Each is refused and left as it was.
TEST_F(ValuesCli, SealAndImportRefuseTheDatabaseBinariesAndFifos)
{
    const QString db = dbDir.path() + QStringLiteral("/PQXZEL.GDB");
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    CliRun r = run({QStringLiteral("seal"), db});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("é o arquivo do banco de dados em uso"))) << r.err.toStdString();
    // Still a database (attaching changes its header, so its bytes are no measure).
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_VPA where VPA_PA = '030101001'")), QStringLiteral("1"));

    const QString bin = file(QStringLiteral("programa.bin"));
    {
        QFile f(bin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("ELF\0\0\1linha\r\n", 13));
    }
    r = run({QStringLiteral("seal"), bin});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(
        r.err.contains(bin + QStringLiteral(" recusado; nada foi lido dele.\n\nLinha 1: byte nulo na posição 4")))
        << r.err.toStdString();
    EXPECT_EQ(bytes(bin), QByteArray("ELF\0\0\1linha\r\n", 13));

    const QString fifo = file(QStringLiteral("fila.VTP"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &command : {QStringLiteral("seal"), QStringLiteral("verify"), QStringLiteral("values-import")}) {
        r = run({command, fifo});
        EXPECT_EQ(r.rc, 1) << command.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("é um FIFO"))) << r.err.toStdString();
    }
}
