// The dBASE reader: header and descriptors, block reading, and the faults that must stop an
// import with a message instead of ending the program.
#include "base/DbfTable.h"
#include "tests/imports/DbfWrite.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

QString writeTable(const QString &path, int records, int width = 10)
{
    DbfWriter w(path, {{{QStringLiteral("COD"), 4}, {QStringLiteral("nome"), width}, {QStringLiteral("COD"), 3}}});
    for (int i = 1; i <= records; ++i)
        w.add(QStringList{QString::number(i), QStringLiteral("N%1").arg(i), QStringLiteral("X%1").arg(i % 100)},
              i == 2);
    w.finish();
    return path;
}

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ImportError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(DbfTable, HeaderDescriptorsAndRawFields)
{
    QTemporaryDir dir;
    DbfTable t(writeTable(dir.filePath(QStringLiteral("t.dbf")), 5));
    EXPECT_EQ(t.version(), 3);
    EXPECT_EQ(t.lastUpdate(), QStringLiteral("20250115")); // 125 -> two-digit 25 -> 2025
    EXPECT_EQ(t.recordCount(), 5);
    EXPECT_EQ(t.recordLength(), 1 + 4 + 10 + 3);
    ASSERT_EQ(t.fieldCount(), 3);
    EXPECT_EQ(t.field(2).name, QStringLiteral("NOME"));
    EXPECT_EQ(t.field(2).offset, 5);
    EXPECT_EQ(t.field(3).offset, 15);
    // The last field of a repeated name; case does not matter; a missing one is 0.
    EXPECT_EQ(t.fieldIndex(QStringLiteral("cod")), 3);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("NADA")), 0);

    t.readRecord(2); // a deleted record is reached by its number
    EXPECT_TRUE(t.deleted());
    EXPECT_EQ(t.text(1), QStringLiteral("2   "));
    EXPECT_EQ(t.text(2), QStringLiteral("N2        "));
}

// Sequential reading passes over deleted records (record 2 here), as every dBASE reader does.
TEST(DbfTable, SequentialReadingCrossesBlocksSkipsDeletedRecordsAndRandomAccessReturns)
{
    QTemporaryDir dir;
    // 1000-byte records: 65 per block, so 200 records need four blocks.
    DbfTable t(writeTable(dir.filePath(QStringLiteral("t.dbf")), 200, 990));
    QStringList lidos;
    while (t.next()) {
        ASSERT_FALSE(t.deleted());
        ASSERT_EQ(t.text(1).trimmed(), QString::number(t.recordNumber()));
        lidos << QString::number(t.recordNumber());
    }
    EXPECT_EQ(lidos.size(), 199);
    EXPECT_EQ(lidos.mid(0, 3), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    t.readRecord(66);
    EXPECT_EQ(t.text(2).trimmed(), QStringLiteral("N66"));
    t.readRecord(1);
    EXPECT_EQ(t.text(2).trimmed(), QStringLiteral("N1"));
}

TEST(DbfTable, FaultsGiveMessagesNamingTheFile)
{
    QTemporaryDir dir;
    const QString path = writeTable(dir.filePath(QStringLiteral("S_PA.DBF")), 5);
    DbfTable t(path);
    EXPECT_EQ(errorOf([&] { t.readRecord(6); }),
              QStringLiteral("Arquivo ") + path + QStringLiteral(": número de registro inválido 6!"));
    EXPECT_EQ(errorOf([&] { t.readRecord(0); }),
              QStringLiteral("Arquivo ") + path + QStringLiteral(": número de registro inválido 0!"));
    t.readRecord(1);
    EXPECT_EQ(errorOf([&] { t.view(t.fieldIndex(QStringLiteral("PA_ELETIVA"))); }),
              QStringLiteral("Arquivo ") + path + QStringLiteral(": campo de número 0 inexistente!"));
    EXPECT_EQ(errorOf([&] { t.requireField(QStringLiteral("pa_cmp")); }),
              QStringLiteral("Arquivo ") + path + QStringLiteral(": campo PA_CMP não encontrado!"));

    const QString missing = dir.filePath(QStringLiteral("NADA.DBF"));
    EXPECT_EQ(errorOf([&] { DbfTable x(missing); }),
              QStringLiteral("Arquivo ") + missing + QStringLiteral(" não encontrado!"));

    // A copy cut in the middle of its records: refused when opened, before anything is read.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 30));
    f.close();
    EXPECT_EQ(errorOf([&] { DbfTable x(path); }),
              QStringLiteral("Arquivo ") + path +
                  QStringLiteral(" incompleto: o cabeçalho indica 5 registros, mas o arquivo termina no registro 3!"));

    QFile g(dir.filePath(QStringLiteral("lixo.dbf")));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("abc");
    g.close();
    EXPECT_TRUE(errorOf([&] { DbfTable x(g.fileName()); }).contains(QStringLiteral("não é uma tabela dBASE válida")));
}

// A header that counts fewer records than the file holds, or a field of no width, would read as a
// smaller table: refused like a cut copy.
TEST(DbfTable, HeaderThatMisdescribesTheRecordsIsRefused)
{
    QTemporaryDir dir;
    const QString path = writeTable(dir.filePath(QStringLiteral("S_PA.DBF")), 5);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(4);
    f.write(QByteArray("\x02\x00\x00\x00", 4));
    f.close();
    EXPECT_EQ(errorOf([&] { DbfTable x(path); }),
              QStringLiteral("Arquivo ") + path +
                  QStringLiteral(" inconsistente: o cabeçalho indica 2 registros, mas o arquivo traz 5!"));

    const QString zero = writeTable(dir.filePath(QStringLiteral("S_PACBO.DBF")), 3, 0);
    EXPECT_EQ(errorOf([&] { DbfTable x(zero); }),
              QStringLiteral("Arquivo ") + zero +
                  QStringLiteral(" não é uma tabela dBASE válida (campo NOME sem tamanho)!"));
}

// A control byte in a field (a NUL in a code) stops the reading at its record and field.
TEST(DbfTable, ControlBytesInAFieldAreRefused)
{
    QTemporaryDir dir;
    const QString path = writeTable(dir.filePath(QStringLiteral("S_PA.DBF")), 3);
    DbfTable ok(path);
    // "nome", 2nd byte, of record 3 and of the deleted record 2 (whose bytes no longer count).
    const qint64 posicao = ok.headerLength() + 2 * ok.recordLength() + ok.field(2).offset + 1;
    const qint64 apagado = posicao - ok.recordLength();
    ok.close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    for (qint64 p : {posicao, apagado}) {
        f.seek(p);
        f.write(QByteArray(1, '\0'));
    }
    f.close();
    DbfTable t(path);
    EXPECT_TRUE(t.next());
    EXPECT_EQ(errorOf([&] { t.next(); }),
              QStringLiteral("Arquivo ") + path +
                  QStringLiteral(": registro 3, campo NOME: caractere de controle (código 0) na posição 2!"));
}

// What a record holds is read exactly or refused, naming the file, the record and the field: a
// deletion mark other than blank or "*" (records not where the header puts them), a blank key, a
// number with more decimals than its field declares; and a folder or FIFO in the table's place is
// named for what it is instead of "não encontrado!" (and the FIFO does not hold the reader).
TEST(DbfTable, RecordsThatCannotBeReadExactlyAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("S_PAIN.DBF"));
    {
        DbfLayout l{{{QStringLiteral("PAIN_PA"), 9}, {QStringLiteral("PAIN_IN"), 8}}};
        l.numeric.insert(QStringLiteral("PAIN_IN"), 2);
        DbfWriter w(path, l);
        w.add(QStringList{QStringLiteral("030101001"), QStringLiteral("10.5")});  // fewer decimals: 10,50
        w.add(QStringList{QStringLiteral("030101002"), QStringLiteral("7")});     // none: 7,00
        w.add(QStringList{QStringLiteral("030101003"), QStringLiteral("1.255")}); // more than declared
        w.add(QStringList{QString(), QStringLiteral("1.00")});                    // no key
    }
    DbfTable t(path);
    const auto valor = [&](qint64 n) {
        t.readRecord(n);
        return t.amount(2, AmountForm::Marked, AmountRange::doublePrecision()).raw();
    };
    EXPECT_EQ(valor(1), 105000);
    EXPECT_EQ(valor(2), 70000);
    EXPECT_EQ(
        errorOf([&] { valor(3); }),
        QStringLiteral("Arquivo ") + path +
            QStringLiteral(", registro 3, campo PAIN_IN: o valor 1.255 tem mais casas decimais que as 2 do campo."));
    t.readRecord(3);
    EXPECT_EQ(t.key(1), std::string_view("030101003"));
    t.readRecord(4);
    EXPECT_EQ(errorOf([&] { t.key(1); }),
              QStringLiteral("Arquivo ") + path + QStringLiteral(": registro 4 sem PAIN_PA (campo em branco)!"));

    // A mark that is neither blank nor "*": the first byte of record 2 is a digit.
    const qint64 marca = t.headerLength() + t.recordLength();
    t.close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(marca);
    f.write("0");
    f.close();
    DbfTable u(path);
    EXPECT_TRUE(u.next());
    EXPECT_EQ(errorOf([&] { u.next(); }),
              QStringLiteral("Arquivo ") + path +
                  QStringLiteral(": registro 2 com marca de exclusão inválida (código 48)!"));

    const QString pasta = dir.filePath(QStringLiteral("S_RUB.DBF"));
    ASSERT_TRUE(QDir().mkdir(pasta));
    EXPECT_EQ(errorOf([&] { DbfTable x(pasta); }),
              QStringLiteral("Arquivo ") + pasta + QStringLiteral(" é uma pasta, não uma tabela dBASE!"));
    const QString fifo = dir.filePath(QStringLiteral("S_CDN.DBF"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(errorOf([&] { DbfTable x(fifo); }),
              QStringLiteral("Arquivo ") + fifo + QStringLiteral(" é um FIFO (pipe), não uma tabela dBASE!"));
}
