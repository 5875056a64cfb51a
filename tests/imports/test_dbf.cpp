// The dBASE reader: header and descriptors, block reading, and the faults that must stop an
// import with a message instead of ending the program.
#include "imports/core/DbfTable.h"
#include "tests/imports/DbfWrite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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

    t.readRecord(2); // deleted records read like the others
    EXPECT_TRUE(t.deleted());
    EXPECT_EQ(t.text(1), QStringLiteral("2   "));
    EXPECT_EQ(t.text(2), QStringLiteral("N2        "));
}

TEST(DbfTable, SequentialReadingCrossesBlocksAndRandomAccessReturns)
{
    QTemporaryDir dir;
    // 1000-byte records: 65 per block, so 200 records need four blocks.
    DbfTable t(writeTable(dir.filePath(QStringLiteral("t.dbf")), 200, 990));
    int n = 0;
    while (t.next()) {
        ++n;
        ASSERT_EQ(t.text(1).trimmed(), QString::number(n));
    }
    EXPECT_EQ(n, 200);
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
    const qint64 posicao = ok.headerLength() + ok.recordLength() + ok.field(2).offset + 1; // record 2, "nome", 2nd byte
    ok.close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(posicao);
    f.write(QByteArray(1, '\0'));
    f.close();
    DbfTable t(path);
    EXPECT_TRUE(t.next());
    EXPECT_EQ(errorOf([&] { t.next(); }),
              QStringLiteral("Arquivo ") + path +
                  QStringLiteral(": registro 2, campo NOME: caractere de controle (código 0) na posição 2!"));
}
