// Loads through the engine's external files: the same tables as the row statements, byte for
// byte; the road chosen and said; failures that leave neither data nor files behind.
#include "db/core/DataModule.h"
#include "db/core/EmbeddedEngine.h"
#include "db/core/ExternalLoad.h"
#include "db/core/Query.h"
#include "db/core/TableSync.h"
#include "imports/core/KitImport.h"
#include "tests/imports/ImportFixture.h"
#include "tests/imports/KitFiles.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>

using namespace pqx;
using namespace pqx::test;

namespace
{

// stored and clearTables walk this list in this order. S_PATP and S_VPA have no Kit file, but they
// are still cleared and compared.
const char *const kTables[] = {"S_PA",   "S_PROCED", "S_PACBO", "S_PASRV", "S_CDN",  "S_PATP",   "S_RUB",
                               "CADMUN", "S_DEPARA", "S_PAHA",  "S_PADET", "S_PAIN", "S_PAREGR", "S_VPA"};

// Reports a cancel from the first setText equal to the given text onward. Range and value are
// ignored.
class CancelAt : public Progress
{
public:
    explicit CancelAt(QString text) : m_text(std::move(text)) {}
    void setRange(qint64) override {}
    void setValue(qint64) override {}
    // The OR keeps the flag set after later, different texts.
    void setText(const QString &t) override { m_hit = m_hit || t == m_text; }
    bool cancelled() const override { return m_hit; }

private:
    QString m_text;
    bool m_hit = false;
};

class BulkLoadTest : public ImportTest
{
protected:
    void SetUp() override
    {
        // A load folder of this process alone, so that what it holds is this test's.
        static QTemporaryDir cache;
        // The static QTemporaryDir lives for the whole process, so every test of the run shares
        // it. With FIREBIRD set, the cache location is left alone.
        if (!qEnvironmentVariableIsSet("FIREBIRD")) qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        ImportTest::SetUp();
        exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = ?"), {QStringLiteral("202603")});
        session.Competencia_Atual = QStringLiteral("202603");
        // A minimum of zero rows lets the kit's tables of a few rows take the external-file road.
        // TearDown sets it back to 1000.
        ExternalLoad::setMinimumRows(0);
    }
    void TearDown() override
    {
        ExternalLoad::setMinimumRows(1000);
        // Unset so that one test's choice of road does not carry over to the next test.
        qunsetenv("PQXZEL_CARGA_EXTERNA");
        ImportTest::TearDown();
    }

    // ok is true only when the import returned. erro holds "cancelado" or the Falha message.
    struct Fim {
        bool ok = false;
        QString erro;
        ResultadoKit r;
    };
    Fim import(Progress *cancel = nullptr)
    {
        // The first progress is always a NullProgress. The second one is the caller's, when given,
        // so only it can cancel. Exceptions other than Cancelado and Falha propagate and fail the
        // test.
        NullProgress a, b;
        AppContext c = ctx();
        Fim f;
        try {
            f.r = Importa_Tabelas_KWT(c, dir(), {a, cancel ? *cancel : b});
            f.ok = true;
        } catch (const Cancelado &) {
            f.erro = QStringLiteral("cancelado");
        } catch (const Falha &e) {
            f.erro = e.message();
        }
        return f;
    }

    // Every row of the tables as the engine stores them (doubles by their bits), in key order.
    QList<QByteArray> stored()
    {
        QList<QByteArray> out;
        for (const char *t : kTables) {
            const QString table = QLatin1String(t);
            QStringList cols;
            // Column names in position order, trimmed so they can be joined into the SELECT below.
            Query q(tx(), QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                         ":T ORDER BY RDB$FIELD_POSITION"));
            q.bind(QStringLiteral("T"), table);
            q.open();
            while (q.next())
                cols << q.str(0).trimmed();
            q.close();
            const std::vector<ColumnType> types = columnTypes(tx(), table, cols);
            // Each encoded record has this fixed width, so w bytes are copied per callback.
            const int w = encodedWidth(types);
            // The table name goes in between the records, so equal bytes under different tables
            // cannot pass for each other.
            out << table.toLatin1();
            // Ordering by every column makes the list independent of the order in which either
            // road inserted the rows.
            readEncoded(tx(),
                        QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
                            QStringLiteral(" ORDER BY ") + cols.join(QStringLiteral(", ")),
                        types, [&](const char *rec) { out << QByteArray(rec, w); });
        }
        // Ends the reading transaction so the next import starts on its own.
        tx().commit();
        return out;
    }
    void clearTables()
    {
        for (const char *t : kTables)
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        tx().commit();
    }
    QStringList loadFiles() const
    {
        // Hidden and system entries count too, so any file left in the load folder is caught.
        return QDir(Pasta_Carga_Embutida()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QStringList declaredTables()
    {
        // Work tables named PQXZEL_CARGA_ must be gone once a load ends, whether it succeeded or
        // not.
        const QStringList r = rows(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                                  "RDB$RELATION_NAME STARTING WITH 'PQXZEL_CARGA_'"));
        tx().commit();
        return r;
    }
};

// Values whose text form could lose or change a byte: Windows-1252 letters, a quote, amounts
// that are not exact in binary, the largest the kit accepts, negatives, zero, and empty fields
// (NULL where the import leaves them out).
Kit edgeKit()
{
    Kit k;
    auto &pa = k[QStringLiteral("S_PA.DBF")].rows;
    const QStringList totais{"0,10", "0,07", "9.999.999.999.999,99", "-1.234,57", "0,00", "33.333,33"};
    // The ids run from 030101010 to 030101015: nine characters each, one row per amount.
    for (int i = 0; i < totais.size(); ++i)
        pa.push_back({QStringLiteral("202603"), QStringLiteral("03010101%1").arg(i), "1",
                      QString::fromUtf8("AÇÃO D'ÁGUA Nº %1").arg(i), "0001", "N", "", "", "N", "", totais[i], "2",
                      "06"});
    // A row whose CONDIC and DTHABIL are blank.
    k[QStringLiteral("CADMUN.DBF")].rows.push_back({"53", "0010", QString::fromUtf8("SÃO JOÃO D'ALIANÇA"), "", ""});
    return k;
}

} // namespace

TEST_F(BulkLoadTest, BothRoadsGiveTheSameTables)
{
    if (Pasta_Carga_Embutida().isEmpty()) GTEST_SKIP() << "the engine does not run with the program's configuration";
    edgeKit().write(dir());

    clearTables();
    // "0" forces the row-by-row road, whose message names this variable.
    qputenv("PQXZEL_CARGA_EXTERNA", "0");
    const Fim porLinhas = import();
    ASSERT_TRUE(porLinhas.ok) << porLinhas.erro.toStdString();
    EXPECT_EQ(porLinhas.r.carga,
              QStringLiteral("Carga linha a linha: a carga pelo banco foi desligada (PQXZEL_CARGA_EXTERNA=0)."));
    const QList<QByteArray> linhas = stored();

    clearTables();
    // With the variable unset and a load folder present, the import goes through the engine's
    // files.
    qunsetenv("PQXZEL_CARGA_EXTERNA");
    const Fim peloBanco = import();
    ASSERT_TRUE(peloBanco.ok) << peloBanco.erro.toStdString();
    EXPECT_EQ(peloBanco.r.carga,
              QStringLiteral("Carga pelo banco, de arquivos em ") + Pasta_Carga_Embutida() + QLatin1Char('.'));
    const QList<QByteArray> banco = stored();

    // The lists are compared as hex text so a failing row shows which byte differs.
    ASSERT_EQ(banco.size(), linhas.size());
    for (qsizetype i = 0; i < banco.size(); ++i)
        EXPECT_EQ(banco[i].toHex().toStdString(), linhas[i].toHex().toStdString()) << "row " << i;
    // More than 6 rows, so the rows edgeKit added were loaded.
    EXPECT_GT(count(QStringLiteral("S_PA")), 6);
    EXPECT_EQ(count(QStringLiteral("S_PAIN"), QStringLiteral("PAIN_AUX IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("S_DEPARA")), 2); // no key: equal rows both stay
    EXPECT_TRUE(loadFiles().isEmpty()) << loadFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(declaredTables().isEmpty()) << declaredTables().join(QLatin1Char(' ')).toStdString();
}

TEST_F(BulkLoadTest, ACancelOrABadRecordInTheMiddleLeavesNoDataAndNoFile)
{
    if (Pasta_Carga_Embutida().isEmpty()) GTEST_SKIP() << "the engine does not run with the program's configuration";
    Kit().write(dir());
    ASSERT_TRUE(import().ok);
    const QList<QByteArray> before = stored();

    // Every table before S_RUB has been loaded through a file when these stop the import.
    Kit changed;
    // Every description changes, so any committed part of a stopped import would show in stored().
    for (auto &t : changed[QStringLiteral("S_PA.DBF")].rows)
        t[3] = QStringLiteral("MUDOU");
    changed[QStringLiteral("S_PACBO.DBF")].rows.push_back({"202603", "030101002", "225125"});
    changed.write(dir());
    // The import is cancelled once it reports the text "Rubricas".
    CancelAt cancel(QStringLiteral("Rubricas"));
    EXPECT_EQ(import(&cancel).erro, QStringLiteral("cancelado"));
    EXPECT_EQ(stored(), before);

    // A blank PAHA_HA in the first S_PAHA row stops the import at record 1 of that file.
    changed[QStringLiteral("S_PAHA.DBF")].rows[0][3] = QString();
    changed.write(dir());
    // The message names the lowercased path that Kit::write made.
    EXPECT_EQ(import().erro, QStringLiteral("Arquivo ") + QDir(dir()).filePath(QStringLiteral("s_paha.dbf")) +
                                 QStringLiteral(": registro 1 sem PAHA_HA (campo em branco)!"));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(loadFiles().isEmpty()) << loadFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(declaredTables().isEmpty()) << declaredTables().join(QLatin1Char(' ')).toStdString();
}

TEST_F(BulkLoadTest, AKeyGivenTwiceKeepsItsFirstRowAndATooLongCodeIsRefused)
{
    ExternalLoad load(tx().database());
    // road() tells why the external load is off.
    if (!load.active()) GTEST_SKIP() << load.road().toStdString();
    exec(QStringLiteral("DELETE FROM S_RUB"));
    {
        // RUB_ID is the key and RUB_DC the copied column. The same key is added twice with
        // different texts, and the expected result keeps "PRIMEIRA".
        TableSync s(tx(), {QStringLiteral("S_RUB"), {QStringLiteral("RUB_ID")}, {QStringLiteral("RUB_DC")}, {}, {}, {}},
                    nullptr, &load);
        Cell a, b, c;
        a.setText(QByteArrayLiteral("0001"));
        b.setText(QByteArrayLiteral("PRIMEIRA"));
        c.setText(QByteArrayLiteral("SEGUNDA"));
        s.add({a, b});
        s.add({a, c});
        s.finish();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT RUB_ID, RUB_DC FROM S_RUB")), QStringList{QStringLiteral("0001|PRIMEIRA")});

    // A writer for RUB_ID alone. Five characters against a four-character column must throw at
    // add, naming the value, the column and its width.
    auto w = ExternalLoad::inserter(&load, tx(), QStringLiteral("S_RUB"), {QStringLiteral("RUB_ID")},
                                    columnTypes(tx(), QStringLiteral("S_RUB"), {QStringLiteral("RUB_ID")}));
    Cell longo;
    longo.setText(QByteArrayLiteral("00012"));
    try {
        w->add(Row{longo});
        FAIL() << "a code longer than its column was taken";
    } catch (const ImportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valor \"00012\" maior que o campo RUB_ID (4 caracteres)"));
    }
}
