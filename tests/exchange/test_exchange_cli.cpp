// export-pqx, import-pqx and import-followup run as the real executable.
#include "base/PasswordHash.h"
#include "exchange/core/ArquivoAcompanhamento.h"
#include "exchange/core/ArquivoPqx.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/RealSchema.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

using namespace pqx;
using pqx::test::CliRun;
using pqx::test::ExchangeDb;

namespace
{
class ExchangeCli : public ExchangeDb
{
protected:
    void SetUp() override
    {
        ExchangeDb::SetUp();
        test::createRealTables(t.tx(), {QStringLiteral("SYSUAF"), QStringLiteral("ACESSO")});
        execSql(t.tx(), QStringLiteral("insert into SYSUAF values ('MESTRE', :S)"),
                {hashPassword(QStringLiteral("M"))});
        execSql(t.tx(), QStringLiteral("insert into ACESSO values ('MESTRE', 'TUDO', ' ', ' ')"));
        estab(QStringLiteral("1234567"), QStringLiteral("355030"));
        procedure(QStringLiteral("030101001"));
        item(QStringLiteral("1234567"), QStringLiteral("030101001"), QStringLiteral("1"), 7, 3.0);
        commit();
    }
    CliRun run(const QStringList &args) { return t.cli(args); }
};
} // namespace

TEST_F(ExchangeCli, ExportImportAndRefusals)
{
    CliRun r = run({QStringLiteral("export-pqx"), path(QStringLiteral("a.txt")), QStringLiteral("--filtro"),
                    QStringLiteral("MUNICIPIO"), QStringLiteral("355030")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("a.PQX: 1 registros"))) << r.out.toStdString();

    execSql(t.tx(), QStringLiteral("delete from S_IPU"));
    commit();
    r = run({QStringLiteral("import-pqx"), path(QStringLiteral("a.PQX")), QStringLiteral("--todos"),
             QStringLiteral("--financ"), QStringLiteral("PAB"), QStringLiteral("--rejeicoes"),
             path(QStringLiteral("r"))});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Dados importados com sucesso"))) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("r.rej"))));
    EXPECT_EQ(rows(QStringLiteral("select IPU_UID, IPU_QT_O, IPU_VU_O from S_IPU")),
              QStringList{QStringLiteral("1234567|7|3")});

    // A refused file exits non-zero with its message, and nothing changes.
    write(path(QStringLiteral("bad.PQX")), read(path(QStringLiteral("a.PQX"))).replace("00000007", "0000000A"));
    r = run({QStringLiteral("import-pqx"), path(QStringLiteral("bad.PQX")), QStringLiteral("--todos")});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Linha 1: a Quantidade Orçada"))) << r.err.toStdString();

    write(path(QStringLiteral("f.IMP")), QByteArray("KWT20260301.08     ") + QByteArray(123, ' ') + "\r\n");
    r = run({QStringLiteral("import-followup"), path(QStringLiteral("f.IMP")), QStringLiteral("--todos")});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("VAZIO!!"))) << r.err.toStdString();

    r = run({QStringLiteral("import-pqx"), path(QStringLiteral("a.PQX"))});
    EXPECT_EQ(r.rc, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--todos ou --filtro"))) << r.err.toStdString();
}

// A line whose items no pass could price (quantity x unit value past the total column) was
// imported and broke the increments pass for the competence on every later run; the rejections
// file on a full disk was left short and announced as written.
TEST_F(ExchangeCli, UnpricedLinesAndFailedWritesAreRefused)
{
    CliRun r = run({QStringLiteral("export-pqx"), path(QStringLiteral("a.PQX")), QStringLiteral("--todos")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QByteArray line = read(path(QStringLiteral("a.PQX")));
    ASSERT_TRUE(line.contains("00000007000000000000300"));

    write(path(QStringLiteral("big.PQX")),
          QByteArray(line).replace("00000007000000000000300", "99999999999999999999999"));
    r = run({QStringLiteral("import-pqx"), path(QStringLiteral("big.PQX")), QStringLiteral("--todos")});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Linha 1: o Valor Orçado (Quantidade 99999999 x Valor Unitário "
                                              "9.999.999.999.999,99")))
        << r.err.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select IPU_QT_O, IPU_VU_O from S_IPU")), QStringList{QStringLiteral("7|3")});

    test::SmallDisk disk;
    PQXZEL_NEED_SMALL_DISK(disk);
    disk.fill();
    const QString rej = disk.path(QStringLiteral("r.rej"));
    r = run({QStringLiteral("import-pqx"), path(QStringLiteral("a.PQX")), QStringLiteral("--todos"),
             QStringLiteral("--rejeicoes"), rej});
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Erro na gravação do arquivo: ") + rej)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("gerado com sucesso"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(rej));
    r = run({QStringLiteral("export-pqx"), disk.path(QStringLiteral("b.PQX")), QStringLiteral("--todos")});
    EXPECT_NE(r.rc, 0);
    EXPECT_FALSE(QFile::exists(disk.path(QStringLiteral("b.PQX"))));
}

// A damaged file is refused whole, naming the file and the line, and the programming stays: a
// blank line used to end the reading silently and the import then replaced the slice with what
// it had read. A FIFO is refused before the database is opened (it used to block with it held).
TEST_F(ExchangeCli, DamagedFilesAreRefusedWholeAndNothingStored)
{
    CliRun r = run({QStringLiteral("export-pqx"), path(QStringLiteral("a.PQX")), QStringLiteral("--todos")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    // The same item with another quantity: importing any of it would change the stored row.
    const QByteArray l = read(path(QStringLiteral("a.PQX"))).trimmed().replace("00000007", "00000009");
    ASSERT_EQ(l.size(), kTamanhoLinhaPqx);
    QByteArray nul = l;
    nul[20] = '\0';
    const struct {
        const char *dano;
        QByteArray bytes;
        QString trecho;
    } casos[] = {
        {"blank line, then lines", l + "\r\n\r\n" + l + "\r\n" + l + "\r\n",
         QStringLiteral("Linha 2: a linha está vazia e depois dela vêm mais 2 linha(s)")},
        {"cut line", l + "\r\n" + l.left(40), QStringLiteral("Linha 2: a linha tem 40 caracteres")},
        {"over-long line", l + "\r\n" + QByteArray(300000, '1'), QStringLiteral("Linha 2: a linha tem mais de")},
        {"byte-order mark", "\xEF\xBB\xBF" + l + "\r\n",
         QStringLiteral("Linha 1: o arquivo começa com a marca de texto UTF-8")},
        {"NUL byte", l + "\r\n" + nul + "\r\n", QStringLiteral("Linha 2: byte nulo na posição 21")},
    };
    const QString file = path(QStringLiteral("dano.PQX"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.dano);
        write(file, c.bytes);
        r = run({QStringLiteral("import-pqx"), file, QStringLiteral("--todos")});
        EXPECT_EQ(r.rc, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Arquivo %1 não pode ser importado.\n\n").arg(file) + c.trecho))
            << r.err.toStdString();
        EXPECT_EQ(rows(QStringLiteral("select IPU_UID, IPU_QT_O from S_IPU")),
                  QStringList{QStringLiteral("1234567|7")});
    }
    const QString fifo = path(QStringLiteral("fila.PQX"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    r = run({QStringLiteral("import-pqx"), fifo, QStringLiteral("--todos")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(fifo + QStringLiteral(" recusado; nada foi lido dele.\n\né um FIFO")))
        << r.err.toStdString();
}

// export-pqx wrote a hidden ".PQX" into a folder, " .PQX" for a blank name and a new file beside a
// device; now each is refused and nothing is written.
TEST_F(ExchangeCli, ExportRefusesFoldersBlankNamesAndDevices)
{
    QDir().mkpath(path(QStringLiteral("pasta")));
    const struct {
        QString alvo, causa;
    } casos[] = {
        {path(QStringLiteral("pasta")), QStringLiteral("é uma pasta")},
        {path(QStringLiteral("pasta")) + QLatin1Char('/'), QStringLiteral("é uma pasta")},
        {path(QStringLiteral(" ")), QStringLiteral("o nome do arquivo está em branco")},
        {QStringLiteral("/dev/full"), QStringLiteral("não é um arquivo comum")},
    };
    for (const auto &c : casos) {
        const CliRun r = run({QStringLiteral("export-pqx"), c.alvo, QStringLiteral("--todos")});
        EXPECT_EQ(r.rc, 1) << c.alvo.toStdString();
        EXPECT_TRUE(r.err.contains(c.causa)) << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(path(QStringLiteral("pasta"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(" .PQX"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/full.PQX")));
    // A link keeps pointing at its file, which gets the bytes.
    write(path(QStringLiteral("real.PQX")), "old");
    QFile::link(path(QStringLiteral("real.PQX")), path(QStringLiteral("atalho.PQX")));
    const CliRun r = run({QStringLiteral("export-pqx"), path(QStringLiteral("atalho.PQX")), QStringLiteral("--todos")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("atalho.PQX"))).isSymLink());
    EXPECT_EQ(read(path(QStringLiteral("real.PQX"))).size(), kTamanhoLinhaPqx + 2);
}
