// The follow-up import against a database.
#include "db/core/DbError.h"
#include "exchange/core/ImportacaoAcompanhamento.h"
#include "tests/exchange/ExchangeFixture.h"
#include "ui/core/Progress.h"

using namespace pqx;
using pqx::test::ExchangeDb;

namespace
{

// Builds one follow-up item line. A 62-character head holds the competence, establishment,
// procedure, financing, a fixed '4', the quantity in 8 digits, the unit value in cents in 15 and
// the file total. Fixed produced and approved blocks of 38 characters each follow, 138 characters
// in all, and the control number computed over those 138 comes last.
QByteArray itemKwt(const QString &cmp, const QString &uid, const QString &pa, char fin, qint64 qt, qint64 vuCents,
                   const QString &totalO = QStringLiteral("000000000000000"))
{
    QString s = cmp + uid + pa + QLatin1Char(fin) + QLatin1Char('4') +
                QString::number(qt).rightJustified(8, QLatin1Char('0')) +
                QString::number(vuCents).rightJustified(15, QLatin1Char('0')) + totalO;
    // Produced: 2 x 1,00; approved: 1 x 0,50.
    s += QStringLiteral("00000002") + QStringLiteral("000000000000100") + QString(15, QLatin1Char('0'));
    s += QStringLiteral("00000001") + QStringLiteral("000000000000050") + QString(15, QLatin1Char('0'));
    // The control number is appended as unpadded decimal text.
    return (s + QString::number(Numero_Controle(s))).toLatin1();
}

class Acompanhamento : public ExchangeDb
{
protected:
    NullProgress progress;
    // Writes a version 01.10 header for competence 202603, padded with 123 spaces, then the items,
    // each line ending in CRLF. The file is always f.IMP in the temporary directory.
    QString arquivo(const QList<QByteArray> &itens)
    {
        QByteArray b = QByteArray("KWT20260301.10     ") + QByteArray(123, ' ') + "\r\n";
        for (const QByteArray &i : itens)
            b += i + "\r\n";
        write(path(QStringLiteral("f.IMP")), b);
        return path(QStringLiteral("f.IMP"));
    }
    // Stores a follow-up row with only its quantity set, always for competence 202603 and
    // procedure 030101001.
    void prd(const char *uid, const char *fin, int qt)
    {
        execSql(t.tx(),
                QStringLiteral("insert into S_PRD (PRD_CMP, PRD_UID, PRD_PA, PRD_TPFIN, PRD_QT_O) values "
                               "('202603', :U, '030101001', :F, :Q)"),
                {QString::fromLatin1(uid), QString::fromLatin1(fin), qt});
    }
    QStringList stored()
    {
        return rows(
            QStringLiteral("select PRD_CMP, PRD_UID, PRD_PA, PRD_TPFIN, PRD_NAPU, PRD_QT_O, PRD_VU_O, PRD_VL_O, "
                           "PRD_QT_P, PRD_VU_P, PRD_VL_P, PRD_QT_A, PRD_VU_A, PRD_VL_A from S_PRD "
                           "order by PRD_CMP, PRD_UID, PRD_TPFIN"));
    }
};

} // namespace

TEST_F(Acompanhamento, StoresQuantityTimesUnitValueWhateverTheFileTotalsSay)
{
    ImportacaoAcompanhamento imp(ctx);
    imp.Le_Arquivo(arquivo({itemKwt(QStringLiteral("202509"), QStringLiteral("1234567"), QStringLiteral("030101001"),
                                    '2', 3, 1050, QStringLiteral("999999999999999"))}),
                   progress);
    ASSERT_EQ(imp.linhas().size(), 1);
    // Cell 8 of a loaded line shows the file's own total, formatted: the fifteen nines appear as
    // 9.999.999.999.999,99.
    EXPECT_EQ(Celula_Acompanhamento(imp.linhas().first(), 8), QStringLiteral("9.999.999.999.999,99"));
    imp.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("MAC")});
    // Financing '2' passes the MAC filter, so the one line is imported. The stored total is 3 x
    // 10.50 = 31.5 rather than the file's nines, and the produced and approved blocks read back as
    // 2, 1, 2 and 1, 0.5, 0.5.
    ASSERT_EQ(imp.Importa(progress), 1);
    // Another competence than the working one is stored under its own.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("202509|1234567|030101001|2|4|3|10.5|31.5|2|1|2|1|0.5|0.5")});
    // Imported lines leave the loaded list.
    EXPECT_TRUE(imp.linhas().isEmpty());
}

TEST_F(Acompanhamento, ReplacesOnlyTheCheckedFinancingOfTheChosenEstablishment)
{
    estab(QStringLiteral("1234567"), QStringLiteral("355030"));
    prd("1234567", "1", 10); // PAB: kept
    prd("1234567", "2", 20); // MAC: replaced
    prd("7654321", "2", 30); // another establishment: kept
    commit();
    ImportacaoAcompanhamento imp(ctx);
    imp.Le_Arquivo(
        arquivo({itemKwt(QStringLiteral("202603"), QStringLiteral("1234567"), QStringLiteral("030101001"), '1', 1, 1),
                 itemKwt(QStringLiteral("202603"), QStringLiteral("1234567"), QStringLiteral("030101002"), '2', 2, 1),
                 itemKwt(QStringLiteral("202603"), QStringLiteral("7654321"), QStringLiteral("030101001"), '2', 3, 1)}),
        progress);
    // Only 1234567 is registered under municipality 355030, and only its financing '2' line is
    // MAC, so one of the three lines stays selected.
    imp.Define_Filtro(ItemFiltro::Municipio, QStringLiteral("355030"), {QStringLiteral("MAC")});
    imp.Aplica_Filtro();
    EXPECT_EQ(imp.selecionadas(), 1);
    ASSERT_EQ(imp.Importa(progress), 1);
    // The PAB row and the other establishment's row keep their quantities. 1234567's MAC row for
    // 030101001 is gone, and the file's 030101002 line took its place.
    EXPECT_EQ(rows(QStringLiteral("select PRD_UID, PRD_PA, PRD_TPFIN, PRD_QT_O from S_PRD order by 1, 3, 2")),
              (QStringList{QStringLiteral("1234567|030101001|1|10"), QStringLiteral("1234567|030101002|2|2"),
                           QStringLiteral("7654321|030101001|2|30")}));
}

TEST_F(Acompanhamento, FailingInsertLeavesTheStoredFollowUp)
{
    prd("1234567", "2", 20);
    commit();
    const QStringList before = stored();
    const QByteArray dup =
        itemKwt(QStringLiteral("202603"), QStringLiteral("1234567"), QStringLiteral("030101009"), '2', 1, 1);
    ImportacaoAcompanhamento imp(ctx);
    // Two identical lines make the second insert fail.
    imp.Le_Arquivo(arquivo({dup, dup}), progress);
    imp.Define_Filtro(ItemFiltro::Estabelecimento, QStringLiteral("1234567"), {QStringLiteral("MAC")});
    EXPECT_THROW(imp.Importa(progress), DbError);
    // The failure also undoes the removal of the earlier follow-up, so the stored rows match those
    // read before the import.
    EXPECT_EQ(stored(), before);
    // A cancel likewise.
    cancelRequested() = true;
    EXPECT_THROW(imp.Importa(progress), Cancelado);
    cancelRequested() = false;
    EXPECT_EQ(stored(), before);
}

TEST_F(Acompanhamento, CorruptFileLoadsNothingAndKeepsRunning)
{
    QByteArray bad =
        itemKwt(QStringLiteral("202603"), QStringLiteral("1234567"), QStringLiteral("030101001"), '2', 1, 1);
    // Index 30 falls inside the 8-digit quantity, which starts at index 24.
    bad[30] = 'x';
    ImportacaoAcompanhamento imp(ctx);
    try {
        imp.Le_Arquivo(arquivo({bad}), progress);
        ADD_FAILURE() << "a corrupt file was read";
    } catch (const Falha &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Linha:                    2"))) << e.message().toStdString();
    }
    EXPECT_TRUE(imp.linhas().isEmpty());
    imp.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("MAC")});
    // With nothing loaded, the import stores nothing and raises no dialog.
    EXPECT_EQ(imp.Importa(progress), 0);
    EXPECT_TRUE(t.dialogs().texts().isEmpty());
    // The rejection report path is the chosen name with its extension replaced by .rej.
    EXPECT_EQ(imp.Grava_Rejeicoes(path(QStringLiteral("rel.txt"))), path(QStringLiteral("rel.rej")));
}
