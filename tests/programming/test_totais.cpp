// The programming's stored totals (S_IPU_TOT) stay equal to the sums of S_IPU through every writer
// of the programming, and a unit that is rolled back leaves them as they were.
#include "EditorFixture.h"
#include "db/core/UnitOfWork.h"
#include "maintenance/core/Corrections.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/RecalculaProgramacao.h"
#include "programming/core/SubstituicaoFatia.h"
#include "schema/core/TotaisProgramacao.h"
#include "ui/core/Progress.h"

#include <functional>

using namespace pqx;
using namespace pqx::test;

namespace
{

// Competence of the fixture's items and of every case below; the rollover case copies from it into
// 202604.
const QString kCmp = QStringLiteral("202603");

// Editor database with the totals table added and a second establishment, so every case writes
// against two sets of stored totals.
class Totais : public EditorDb
{
protected:
    void SetUp() override
    {
        EditorDb::SetUp();
        t.session().LM_USERNAME = QStringLiteral("MARIA");
        // The totals table is created on top of the editor schema, as on a database the upgrade
        // has reached; the last test drops it again.
        createRealTables(t.tx(), {kTabelaTotaisProgramacao});
        // A second establishment, so that a write of one is seen to leave the other's totals.
        row("S_UPS", "UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_NMFN, UPS_TP, UPS_NH",
            {"202603", "7654321", "X2", "POSTO", "02", "01"});
        // A type "2" item with status "0", 7 at 20.00 valued 140.00, so the sums give
        // establishment 7654321 at least 140.00 of MAC.
        row("S_IPU",
            "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_PC_INCR, IPU_STATUS",
            {"202603", "7654321", "040101001", "2", "4", 7, 20.0, 140.0, 0, "0"});
        // Totals rebuilt and committed here, so every test starts with stored totals equal to the
        // rows' sums.
        sincroniza();
    }
    // As the upgrade leaves them: after raw writes of a case's set-up, too.
    void sincroniza()
    {
        RecalculoTotais(t.tx()).todas();
        commit();
    }
    // "cmp/estab n itens PAB x MAC y FAEC z", by competence and establishment.
    QStringList linhas(const QString &sql)
    {
        ReadScope r(t.tx());
        QStringList out;
        Query q(t.tx(), sql);
        q.open();
        // Codes are trimmed and money goes through Money::format, so the stored and summed lists
        // compare as text: padded codes and float noise cannot make equal totals differ.
        while (q.next())
            out << QStringLiteral("%1/%2 %3 itens PAB %4 MAC %5 FAEC %6")
                       .arg(q.str(0).trimmed(), q.str(1).trimmed())
                       .arg(q.integer(2))
                       .arg(Money::fromDouble(q.dbl(3)).format(), Money::fromDouble(q.dbl(4)).format(),
                            Money::fromDouble(q.dbl(5)).format());
        q.close();
        return out;
    }
    QStringList guardados()
    {
        // Ordered by competence, then establishment, as in somados, so the two lists compare
        // element by element.
        return linhas(QStringLiteral("select TOT_CMP, TOT_UID, TOT_ITENS, TOT_PAB, TOT_MAC, TOT_FAEC from S_IPU_TOT "
                                     "order by 1, 2"));
    }
    // Every item counted; the budget of those with status "0", by type.
    QStringList somados()
    {
        // count(*) counts every item whatever its status or type, as TOT_ITENS is expected to.
        QString sql = QStringLiteral("select IPU_CMP, IPU_UID, count(*)");
        // One column per type, "1", "2", "3" in that order, so the positions linhas reads as PAB,
        // MAC and FAEC line up; an item of another status or type adds 0.
        for (const char *tp : {"1", "2", "3"})
            sql += QStringLiteral(", sum(case when IPU_STATUS = '0' and IPU_TPFIN = '%1' then IPU_VL_O else 0 end)")
                       .arg(QLatin1String(tp));
        return linhas(sql + QStringLiteral(" from S_IPU group by 1, 2 order by 1, 2"));
    }
    ItemProgramacao novo(const char *uid, const char *pa, const char *tpfin, int qt, double vu)
    {
        // Status "0" and type as given, so the item enters the summed budget; for example 9 at
        // 20.0 gives a value of 180.00.
        ItemProgramacao it;
        it.uid = QString::fromLatin1(uid);
        it.pa = QString::fromLatin1(pa);
        it.tpfin = QString::fromLatin1(tpfin);
        it.status = QStringLiteral("0");
        it.napu = QStringLiteral("4");
        it.quantidade = qt;
        it.valorUnitario = Money::fromDouble(vu);
        it.valorOrcado = Money::fromDouble(qt * vu);
        return it;
    }
};

TEST_F(Totais, EveryWriterKeepsThemEqualToTheItemsSums)
{
    struct Caso {
        const char *nome;
        std::function<void()> prepara; // raw set-up, the totals synchronised after it
        std::function<void()> escreve;
        bool muda = true; // the totals show what it writes
    };
    // Cases run in order on one database, each starting where the previous left it; the registry
    // correction finds the establishments the imports wrote.
    const std::vector<Caso> casos{
        {"editor save",
         {},
         [&] {
             EditorPQX ed(ctx);
             load(ed);
             ed.grade(G_PAB).altera(1).quantidade = Quantidade::de(20);
             // The queued true answers the confirmation the save asks for; without it the save
             // would not go ahead.
             t.dialogs().queueAnswer(true);
             ed.Grava();
         }},
        {"editor deletion of one financing type",
         {},
         [&] {
             EditorPQX ed(ctx);
             load(ed);
             t.dialogs().queueAnswer(true);
             ASSERT_TRUE(ed.Exclui_Programacao(false, true, false));
         }},
        {".PQX import of every establishment (one an item names only)",
         {},
         [&] {
             UnitOfWork uow(t.tx());
             ArmazemProgramacao a(t.tx());
             // No establishment listed and only type "2": the slice covers every establishment's
             // MAC items, and 1111111 appears only through its item.
             a.substituicao(Fatia{kCmp, {}, {QStringLiteral("2")}})
                 ->aplica({novo("7654321", "040101001", "2", 9, 20.0), novo("1111111", "040101001", "2", 1, 20.0)});
             uow.commit();
         }},
        {".PQX import of listed establishments, an item of another among them",
         {},
         [&] {
             UnitOfWork uow(t.tx());
             ArmazemProgramacao a(t.tx());
             // The slice lists only kEstab and type "1", while one item belongs to 2222222,
             // outside the list.
             a.substituicao(Fatia{kCmp, {QString::fromLatin1(kEstab)}, {QStringLiteral("1")}})
                 ->aplica({novo(kEstab, "030101002", "1", 4, 5.0), novo("2222222", "030101001", "1", 2, 10.0)});
             uow.commit();
         }},
        {"values re-pricing",
         [&] { execSql(t.tx(), QStringLiteral("update S_VPA set VPA_TOTAL = 25 where VPA_PA = '040101001'")); },
         [&] { ASSERT_TRUE(Aplica_Valores_Locais(ctx, kCmp)); }},
        {"increments pass",
         {},
         [&] {
             PassosRecalculo p;
             // Only the increments step runs; the totals sum IPU_VL_O and count items, so no
             // change is expected and only equality with the sums is checked.
             p.valores = p.tipoFinanciamento = false;
             ASSERT_TRUE(Recalcula_Programacao(ctx, kCmp, p).ok());
         },
         false},
        {"financing type pass",
         [&] { execSql(t.tx(), QStringLiteral("update S_IPU set IPU_TPFIN = '0' where IPU_PA = '030101001'")); },
         [&] { ASSERT_TRUE(Ajusta_Tipo_Financ_No_S_IPU(ctx, kCmp)); }},
        {"correction: procedures no longer in the table",
         [&] {
             // ASSERT_EQ needs this one row, and only it, removed by the correction.
             row("S_IPU", "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS",
                 {"202603", "7654321", "0909090", "2", "4", 1, 5.0, 5.0, "0"});
         },
         [&] {
             NullProgress p;
             ASSERT_EQ(Exclui_Procedimentos_Inexistentes(ctx, p).alterados, 1);
         }},
        {"correction: establishments without registry",
         [&] { execSql(t.tx(), QStringLiteral("delete from S_UPS where UPS_ID = '7654321'")); },
         [&] {
             // With those the imports above wrote.
             const QList<EntradaSemCadastro> sem = Lista_Estab_Sem_Cadastro(ctx);
             // Deleting the registry row in prepara is what puts 7654321 in the list.
             ASSERT_TRUE(sem.contains(EntradaSemCadastro{kCmp, QStringLiteral("7654321")}));
             ASSERT_TRUE(Exclui_Programacao_Estab(ctx, sem));
         }},
        {"consistency statuses, item by item and the whole competence",
         {},
         [&] {
             UnitOfWork uow(t.tx());
             ArmazemProgramacao a(t.tx());
             // Each entry moves one item's status between "0" and "E", which moves its value into
             // or out of the summed budget while the item count stays.
             a.gravaStatus(kCmp, {{{QString::fromLatin1(kEstab), QStringLiteral("040101001"), QStringLiteral("2")},
                                   QStringLiteral("0"),
                                   QStringLiteral("E")},
                                  {{QString::fromLatin1(kEstab), QStringLiteral("050101001"), QStringLiteral("3")},
                                   QStringLiteral("E"),
                                   QStringLiteral("0")}});
             uow.commit();
             UnitOfWork outra(t.tx());
             // A second unit in the same transaction, marking the whole competence.
             ArmazemProgramacao(t.tx()).marcaStatus(kCmp, QStringLiteral("E"));
             outra.commit();
         }},
        {"rollover's copy to the new competence",
         {},
         [&] {
             UnitOfWork uow(t.tx());
             // guardados covers every competence, so the new competence needs its own totals rows
             // to match the sums.
             ArmazemProgramacao(t.tx()).copiaCompetencia(kCmp, QStringLiteral("202604"));
             uow.commit();
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.prepara) {
            c.prepara();
            // Synchronised after raw set-up, so antes already reflects it.
            sincroniza();
        }
        const QStringList antes = guardados();
        c.escreve();
        const QStringList depois = guardados();
        EXPECT_EQ(depois, somados());
        // The inequality shows the write reached the totals, so a case that wrote nothing cannot
        // pass on equality alone.
        if (c.muda) EXPECT_NE(depois, antes);
    }
}

TEST_F(Totais, AUnitRolledBackLeavesThemAsTheyWere)
{
    const QStringList antes = guardados();
    {
        // Never committed: leaving the scope undoes both the deletion and the empty replacement,
        // which would remove 7654321's items.
        UnitOfWork uow(t.tx());
        ArmazemProgramacao a(t.tx());
        a.exclui(kCmp, {QString::fromLatin1(kEstab), QStringLiteral("030101001"), QStringLiteral("1")});
        a.substituicao(Fatia{kCmp, {QStringLiteral("7654321")}, {}})->aplica({});
    }
    EXPECT_EQ(guardados(), antes);
    // The next unit of the same transaction computes what it wrote, and commits it.
    {
        UnitOfWork uow(t.tx());
        // Committing this unit must compute totals from its own write only, not from the discarded
        // one.
        ArmazemProgramacao(t.tx()).excluiEstabelecimento(kCmp, QStringLiteral("7654321"));
        uow.commit();
    }
    EXPECT_EQ(guardados(), somados());
    // The establishment's row must be gone from the totals, not left at zero.
    EXPECT_FALSE(guardados().join(QLatin1Char(' ')).contains(QStringLiteral("7654321")));
}

// A database the upgrade has not given the totals yet: the store writes as before.
TEST_F(Totais, AreLeftAloneWhereTheDatabaseHasNone)
{
    execSql(t.tx(), QStringLiteral("drop table S_IPU_TOT"));
    commit();
    UnitOfWork uow(t.tx());
    ArmazemProgramacao(t.tx()).excluiEstabelecimento(kCmp, QStringLiteral("7654321"));
    uow.commit();
    // Only kEstab's group remains in S_IPU once 7654321 is removed.
    EXPECT_EQ(somados().size(), 1);
}

} // namespace
