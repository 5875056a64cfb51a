// The history of the values: each write of the values store leaves one entry per competence it
// changed, with the old and new amounts of what changed and nothing of what it wrote as it was.
#include "db/core/UnitOfWork.h"
#include "programming/core/ConsultaHistorico.h"
#include "programming/core/Historico.h"
#include "tests/values/ValuesFixture.h"
#include "values/core/ArmazemValores.h"

#include <functional>

using namespace pqx;
using pqx::test::ValuesDb;

namespace
{

// Seeds competence 201212 with two procedure rows and one federal complement row, and renders the
// stored history as text so a test can compare it to expected lines.
class ValuesHistory : public ValuesDb
{
protected:
    void SetUp() override
    {
        ValuesDb::SetUp();
        // The expected entries show MARIA as the user, so the history takes its user from the
        // session set here.
        t.session().LM_USERNAME = QStringLiteral("MARIA");
        for (const char *s :
             {"insert into S_VPA values ('201212', '0301010', 10, 0, 10, 2, 0, 0, 1, 2, 3)",
              "insert into S_VPA values ('201212', '0301020', 5, 0, 5, 0, 0, 0, 0, 0, 0)",
              "insert into S_COMPL_FEDERAL values ('201212', '355030', '0401010010', '01', 0, 5, 6, '06', '0401')"}) {
            execSql(t.tx(), QString::fromLatin1(s));
            t.tx().commit();
        }
    }
    // Every entry, oldest first: "operation cmp USER: item | item", an item as
    // "estab/code sa→sa sh→sh sp→sp value→value detail".
    QStringList entradas()
    {
        // The history is read inside a read scope on the same transaction that the writes under
        // test commit to.
        ReadScope r(t.tx());
        QStringList out;
        const std::vector<EntradaHistorico> es = Le_Historico(t.tx(), {});
        // The list is walked from its end so that the entries come out oldest first, in the same
        // order the test adds its expected lines.
        for (auto e = es.rbegin(); e != es.rend(); ++e) {
            QStringList itens;
            for (const ItemHistorico &it : Itens_Historico(t.tx(), e->id)) {
                const QStringList c = Colunas_Item_Historico(it);
                // Joins column i and column i+1 as old→new: "10,00" and "14,00" give
                // "10,00→14,00". An empty side shows that there was no old or no new value, as in
                // "→7,00" for a new procedure.
                const auto de = [&c](int i) { return c[i] + QStringLiteral("→") + c[i + 1]; };
                // Columns 9, 11, 13 and 5 give the sa, sh, sp and value pairs, and column 15 gives
                // the detail. When the detail is empty, trimmed drops the trailing space.
                itens << QStringList{c[0] + QLatin1Char('/') + c[1], de(9), de(11), de(13), de(5), c[15]}
                             .join(QLatin1Char(' '))
                             .trimmed();
            }
            // The count stored on the entry must match the items read back for it.
            EXPECT_EQ(e->itens, itens.size());
            out << QStringLiteral("%1 %2 %3: %4")
                       .arg(int(e->operacao))
                       .arg(e->cmp, e->usuario, itens.join(QStringLiteral(" | ")));
        }
        return out;
    }
};

// Only the total and the manager's part are given, and the rest of sa is derived from them:
// valores(14, 4, 3) gives sa 10, saGestor 4 and spFederal 3.
ValoresLocais valores(double total, double saGestor, double federalSp)
{
    ValoresLocais v;
    v.total = Money::fromDouble(total);
    v.sa = Money::fromDouble(total - saGestor);
    v.saGestor = Money::fromDouble(saGestor);
    v.spFederal = Money::fromDouble(federalSp);
    return v;
}

TEST_F(ValuesHistory, EachWriteLeavesAnEntryPerCompetenceWithWhatChanged)
{
    using O = OperacaoHistorico;
    // One case holds the operation it registers, the writes it makes and the entries those writes
    // add.
    struct Case {
        const char *nome;
        OperacaoHistorico op;
        std::function<void(ArmazemValores &)> faz;
        QStringList entradas;
    };
    const QString c = QStringLiteral("201212");
    // The cases run in order on the same data, and each one builds on the rows that the earlier
    // ones stored. For example, the copy to past competences takes the federal parts of 0301010
    // that the values file set.
    const std::vector<Case> casos{
        {"values window: the procedure written as it was leaves nothing",
         O::ValoresProcedimento,
         [&](ArmazemValores &a) { a.gravaProcedimento(c, QStringLiteral("0301020"), valores(5, 0, 0)); },
         {}},
        {"values window: own and federal parts",
         O::ValoresProcedimento,
         [&](ArmazemValores &a) {
             ValoresLocais v = valores(14, 4, 3);
             v.saFederal = Money::fromUnits(1);
             v.shFederal = Money::fromUnits(2);
             a.gravaProcedimento(c, QStringLiteral("0301010"), v);
         },
         {QStringLiteral("5 201212 MARIA: /0301010 2,00→4,00 0,00→0,00 0,00→0,00 10,00→14,00")}},
        {"values file: the competence replaced, one procedure gone, one new",
         O::ImportacaoValores,
         [&](ArmazemValores &a) {
             // 0301010 is deleted and then included again with the same amounts, so it leaves no
             // item. 0301020 is deleted and not included again, so its items keep only the old
             // sides.
             a.excluiValoresLocais(c);
             ValoresLocais v = valores(14, 4, 3);
             v.saFederal = Money::fromUnits(1);
             v.shFederal = Money::fromUnits(2);
             a.incluiProcedimento(c, QStringLiteral("0301010"), v); // as it is now
             a.incluiProcedimento(c, QStringLiteral("0301030"), valores(7, 7, 0));
             a.excluiComplementoMunicipio(c, QStringLiteral("355030"));
         },
         {QStringLiteral("6 201212 MARIA: /0301020 0,00→ 0,00→ 0,00→ 5,00→ excluído | "
                         "/0301020 5,00→ → 0,00→ → referência, excluído | /0301030 →7,00 →0,00 →0,00 →7,00 | "
                         "355030/0401010010 0,00→ 5,00→ 6,00→ → complemento federal, excluído")}},
        {"federal values copied to two past competences",
         O::CopiaFederal,
         [&](ArmazemValores &a) {
             // Two target competences give two entries, one for each competence.
             for (const char *alvo : {"201207", "201208"})
                 a.copiaFederal(c, QString::fromLatin1(alvo));
         },
         {QStringLiteral("11 201207 MARIA: /0301010 →1,00 →2,00 →3,00 → federal"),
          QStringLiteral("11 201208 MARIA: /0301010 →1,00 →2,00 →3,00 → federal")}},
        {"complement grid of the state",
         O::ComplementoFederal,
         [&](ArmazemValores &a) {
             a.substituiComplementoUf(
                 c, QStringLiteral("35"),
                 {{c, QStringLiteral("355030"), QStringLiteral("0401010020"), QStringLiteral("01"), Money(),
                   Money::fromUnits(8), Money(), QStringLiteral("04"), QStringLiteral("040051")}});
         },
         {QStringLiteral("12 201212 MARIA: 355030/0401010020 →0,00 →8,00 →0,00 → complemento federal")}},
        {"consistency against the national table",
         O::ConsistenciaValores,
         [&](ArmazemValores &a) {
             a.alteraReferencia(c, QStringLiteral("0301030"), 9, 1, 8);
             a.incluiReferencia(c, QStringLiteral("0301040"), 3.5, 0, 3.5, true);
             a.excluiProcedimento(c, QStringLiteral("0301010"));
         },
         {QStringLiteral(
             "13 201212 MARIA: /0301010 4,00→ 0,00→ 0,00→ 14,00→ excluído | "
             "/0301010 1,00→ 2,00→ 3,00→ → federal, excluído | "
             "/0301010 10,00→ → 0,00→ → referência, excluído | "
             "/0301030 7,00→7,00 0,00→0,00 0,00→0,00 7,00→9,00 | /0301030 0,00→8,00 → 0,00→1,00 → referência | "
             "/0301040 →0,00 →0,00 →0,00 →3,50 | /0301040 →3,50 → →0,00 → referência")}},
    };
    QStringList todas;
    for (const Case &k : casos) {
        SCOPED_TRACE(k.nome);
        {
            // Each case runs in its own unit of work. registraComo names the operation and the
            // competence, the case makes its writes, and conclui finishes them before the commit.
            UnitOfWork uow(t.tx());
            ArmazemValores a(t.tx());
            a.registraComo(Origem_Usuario(t.ctx(), k.op, c));
            k.faz(a);
            a.conclui();
            uow.commit();
        }
        // The expected list grows by each case's lines, because the history keeps everything
        // written so far.
        todas += k.entradas;
        // The whole history is compared as one joined text, so a mismatch shows every entry at
        // once.
        EXPECT_EQ(entradas().join(QLatin1Char('\n')).toStdString(), todas.join(QLatin1Char('\n')).toStdString());
    }

    // The rollover's copy is no user's change, and a write not concluded (rolled back) leaves nothing.
    {
        UnitOfWork uow(t.tx());
        ArmazemValores a(t.tx());
        // No registraComo is called here.
        a.copiaCompetencia(c, QStringLiteral("202001"));
        a.conclui();
        uow.commit();
    }
    {
        // This unit of work is never committed, so its deletion ends with the scope.
        UnitOfWork uow(t.tx());
        ArmazemValores a(t.tx());
        a.registraComo(Origem_Usuario(t.ctx(), O::ValoresProcedimento, c));
        a.excluiValoresLocais(c);
        a.conclui();
    }
    // The count is unchanged from the cases above, so neither of the last two writes added an
    // entry.
    EXPECT_EQ(entradas().size(), todas.size());
}

} // namespace
