// Local values of an old competence from the outpatient system's S_VPA.DBF.
#include "../imports/DbfWrite.h"
#include "../support/TestDb.h"
#include "ValuesSchema.h"
#include "base/Falha.h"
#include "db/core/Query.h"
#include "ui/core/Progress.h"
#include "values/core/ImportaVpa.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Declared in Qt's namespace so googletest finds it by argument-dependent lookup and prints
// QString values as quoted text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace pqx;
using namespace pqx::test;

namespace
{

class VpaDbf : public ::testing::Test
{
protected:
    TestDb db;
    QTemporaryDir dir;
    NullProgress progress;
    // The control row sets competence 201105. The one stored row, 0101001 with total 1, gives the
    // import something to overwrite and gives the failure tests a row that must survive.
    void SetUp() override
    {
        createValuesTables(db.tx());
        setControl(db.tx(), QStringLiteral("201105"), QStringLiteral("M"), QStringLiteral("355030"));
        db.session().Competencia_Atual = QStringLiteral("201105");
        execSql(db.tx(),
                QStringLiteral("INSERT INTO S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL) VALUES ('201105', '0101001', 1)"));
        db.tx().commit();
    }
    // Writes three records: a full one; one whose total is the argument (empty by default) and
    // whose SP is empty; and one of competence 201104 with only three of its five fields, which an
    // import of 201105 must skip.
    void write(const QString &name = QStringLiteral("s_vpa.dbf"), const QString &total2 = QString())
    {
        DbfWriter w(dir.filePath(name), DbfLayout{{{QStringLiteral("VPA_PA"), 9},
                                                   {QStringLiteral("VPA_CMP"), 6},
                                                   {QStringLiteral("VPA_TOTAL"), 12},
                                                   {QStringLiteral("VPA_SP"), 12},
                                                   {QStringLiteral("VPA_SA"), 12}}});
        w.add(QStringList{QStringLiteral("0101001"), QStringLiteral("201105"), QStringLiteral("12.50"),
                          QStringLiteral("2.5"), QStringLiteral("10")});
        w.add(QStringList{QStringLiteral("0101002"), QStringLiteral("201105"), total2, QString(), QStringLiteral("3")});
        w.add(QStringList{QStringLiteral("0101003"), QStringLiteral("201104"), QStringLiteral("99")});
    }
    // Amounts come back formatted with a decimal comma, so 12.5 reads "12,50".
    QStringList stored()
    {
        QStringList out;
        Query q(db.tx(), QStringLiteral("select VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA from S_VPA order by VPA_PA"));
        q.open();
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(q.str(QStringLiteral("VPA_PA")), q.money(QStringLiteral("VPA_TOTAL")).format(),
                            q.money(QStringLiteral("VPA_SP")).format(), q.money(QStringLiteral("VPA_SA")).format());
        q.close();
        db.tx().commit();
        return out;
    }
    // The sentence of the failure that stopped the import ("" when it did not fail).
    QString falha(const QString &cmp)
    {
        AppContext ctx = db.ctx();
        try {
            Importa_S_VPA(ctx, cmp, dir.path(), progress);
        } catch (const Falha &e) {
            return e.message();
        }
        return {};
    }
};

// Two records match 201105. The stored total of 1 for 0101001 becomes 12,50, and 0101002's empty
// total and SP are stored as 0,00.
TEST_F(VpaDbf, RecordsOfTheCompetenceOverTheStoredOnes)
{
    write();
    AppContext ctx = db.ctx();
    const ResultadoImportaVpa r = Importa_S_VPA(ctx, QStringLiteral("201105"), dir.path(), progress);
    EXPECT_EQ(r.registros, 2);
    EXPECT_TRUE(r.consistencia.ok);
    EXPECT_TRUE(db.dialogs().entries().isEmpty());
    EXPECT_EQ(stored(),
              (QStringList{QStringLiteral("0101001|12,50|2,50|10,00"), QStringLiteral("0101002|0,00|0,00|3,00")}));
}

// A value that is not a number was stored as 0; now it refuses the file and nothing changes.
TEST_F(VpaDbf, AnAmountThatIsNotANumberRefusesTheFile)
{
    write(QStringLiteral("s_vpa.dbf"), QStringLiteral("abc"));
    // The message names the record number, the field, and the full path built from the folder and
    // the file's own name.
    EXPECT_EQ(falha(QStringLiteral("201105")), QStringLiteral("Arquivo %1, registro 2, campo VPA_TOTAL: \"abc\" não é "
                                                              "um valor válido.")
                                                   .arg(QDir(dir.path()).filePath(QStringLiteral("s_vpa.dbf"))));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("0101001|1,00|0,00|0,00")});
}

TEST_F(VpaDbf, UnreadableOrMissingFileImportsNothing)
{
    // With no file present, the expected path uses the upper-case name S_VPA.DBF.
    EXPECT_EQ(falha(QStringLiteral("201105")), QStringLiteral("Arquivo ") +
                                                   QDir(dir.path()).filePath(QStringLiteral("S_VPA.DBF")) +
                                                   QStringLiteral(" não encontrado!"));

    write(QStringLiteral("S_VPA.DBF"));
    // The file exists but holds no record of 201103, which gives a different failure from a
    // missing file.
    EXPECT_EQ(falha(QStringLiteral("201103")),
              QStringLiteral("Não foi encontrada a competencia no arquivo selecionado!"));

    // A header that promises more records than the file holds.
    QFile f(dir.filePath(QStringLiteral("S_VPA.DBF")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Four bytes of the header are overwritten in place, and the records themselves stay as
    // written.
    f.seek(4);
    f.write(QByteArray("\x10\x27\x00\x00", 4));
    f.close();
    const QString semRegistros = falha(QStringLiteral("201105"));
    EXPECT_TRUE(semRegistros.contains(QStringLiteral("S_VPA.DBF"))) << semRegistros.toStdString();
    // Every failure comes back as a Falha naming the file. None is shown as a dialog, and the
    // stored row is unchanged.
    EXPECT_TRUE(db.dialogs().entries().isEmpty());
    EXPECT_EQ(stored(), QStringList{QStringLiteral("0101001|1,00|0,00|0,00")});
}

} // namespace
