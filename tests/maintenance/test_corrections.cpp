// Corrections of the stored programming: which items move to another financing type or level,
// which establishments and procedures are deleted, and that a failed or cancelled run changes
// nothing.
#include "CorrectionsFixture.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "maintenance/core/Corrections.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Progress.h"

using namespace pqx;
using pqx::test::CorrectionsDb;

namespace
{

// Calls the correction routines directly on rows that the CorrectionsDb fixture seeds per
// competence, then reads stored items back as "establishment procedure type level" strings, along
// with the reports written to the reports folder. The financing correction takes a RulesCache
// built from the same context and a Progress; the financing helper passes a local NullProgress
// unless a test supplies its own. CancelAfter reports cancellation once the routine has set a
// progress value at or above its limit. Most tests also check that another competence is left
// alone, and the failure cases check that a cancelled or locked run leaves every item as it was
// and writes no report.
class CancelAfter : public NullProgress
{
public:
    explicit CancelAfter(qint64 n) : m_n(n) {}
    void setValue(qint64 v) override { m_v = v; }
    // m_v starts at 0, so with n 3 nothing is cancelled until a value of 3 or more has been set.
    bool cancelled() const override { return m_v >= m_n; }

private:
    qint64 m_n, m_v = 0;
};

class Corrections : public CorrectionsDb
{
protected:
    ResultadoCorrecao financing(const char *cmp, Progress *p = nullptr)
    {
        AppContext ctx = t.ctx();
        RulesCache rules(ctx);
        NullProgress none;
        // p is optional: without it the run gets the local NullProgress.
        return Corrige_Tipo_Financiamento(ctx, rules, QString::fromLatin1(cmp), p ? *p : none);
    }
    // One procedure per case, each programmed by establishment 1234567 under PAB.
    void financingCases()
    {
        pa("202603", "030101001", "PRD ");                // PAB -> MAC
        pa("202603", "030101002", "PRD ");                // PAB stays: a MAC item exists
        pa("202603", "030101003", "PCA ");                // MAC -> PAB
        pa("202603", "030101004", "    ");                // no financing code: type "0"
        pa("202603", "030101005", "PRD ", "S");           // CNRAC
        pa("202603", "030101006", "PRD ", "N", "S", "2"); // elective
        pa("202603", "030101000", "PRD ");                // form of organisation, not a single procedure
        pa("202603", "1703101", "PRD ");
        // Five more procedures, 030101010 to 030101014, each with one of these rules and a type 1
        // item; the expected list keeps all five at type 1.
        const char *rules[] = {"0002", "0004", "0005", "0010", "0012"};
        for (int i = 0; i < 5; ++i) {
            const QByteArray code = QByteArray("03010101") + char('0' + i);
            pa("202603", code.constData(), "PRD ");
            regra("202603", code.constData(), rules[i]);
            ipu("202603", "1234567", code.constData(), "1");
        }
        for (const char *p : {"030101001", "030101002", "030101004", "030101005", "030101006", "030101000", "1703101"})
            ipu("202603", "1234567", p, "1");
        // 030101002 also has a type 2 item, which keeps its type 1 item in place; 030101003 starts
        // as type 2 only.
        ipu("202603", "1234567", "030101002", "2");
        ipu("202603", "1234567", "030101003", "2");
        pa("202602", "030101001", "PRD ");
        ipu("202602", "1234567", "030101001", "1"); // another competence
    }
};

} // namespace

TEST_F(Corrections, FinancingTypeFollowsTheTableExceptWhereTheTypeIsAChoice)
{
    financingCases();
    const ResultadoCorrecao r = financing("202603");
    ASSERT_TRUE(r.ok);
    // Three items change: 030101001 from 1 to 2, 030101003 from 2 to 1 and 030101004 from 1 to 0;
    // CNRAC, elective, the form of organisation, 1703101 and the five rule cases keep type 1.
    EXPECT_EQ(r.alterados, 3);
    EXPECT_EQ(items("202603"),
              (QStringList{QStringLiteral("1234567 030101000 1 4"), QStringLiteral("1234567 030101001 2 4"),
                           QStringLiteral("1234567 030101002 1 4"), QStringLiteral("1234567 030101002 2 4"),
                           QStringLiteral("1234567 030101003 1 4"), QStringLiteral("1234567 030101004 0 4"),
                           QStringLiteral("1234567 030101005 1 4"), QStringLiteral("1234567 030101006 1 4"),
                           QStringLiteral("1234567 030101010 1 4"), QStringLiteral("1234567 030101011 1 4"),
                           QStringLiteral("1234567 030101012 1 4"), QStringLiteral("1234567 030101013 1 4"),
                           QStringLiteral("1234567 030101014 1 4"), QStringLiteral("1234567 1703101 1 4")}));
    // The 202602 copy of 030101001 keeps type 1, since only the given competence is corrected.
    EXPECT_EQ(items("202602"), QStringList{QStringLiteral("1234567 030101001 1 4")});

    const QString rel = report(QStringLiteral("PAxIPU.TXT"));
    EXPECT_TRUE(rel.contains(QStringLiteral("Alteração na Programação: Competência: 202603 - RZOL: 1234567 - Proc: "
                                            "030101001 - Tipo de Financiamento: De: PAB para: MAC")));
    // Report lines name the types as PAB and MAC but write type 0 as its digit, and the file
    // closes with a line of 88 dashes.
    EXPECT_TRUE(rel.contains(QStringLiteral("Proc: 030101004 - Tipo de Financiamento: De: PAB para: 0")));
    EXPECT_TRUE(rel.trimmed().endsWith(QString(88, QLatin1Char('-'))));
    EXPECT_EQ(r.relatorio, reports.path() + QStringLiteral("/PAxIPU.TXT"));
    EXPECT_TRUE(r.falhaRelatorio.isEmpty());
    // The message puts two spaces on each side of the file name.
    EXPECT_EQ(msg::verifiqueRelatorio(r.relatorio),
              QStringLiteral("IMPORTANTE\n\nVerifique relatório  PAxIPU.TXT  na pasta\n") + reports.path());

    // A second run finds nothing to move and writes no report line.
    const ResultadoCorrecao outra = financing("202603");
    EXPECT_EQ(outra.alterados, 0);
    // With no changes, relatorio stays empty and no dialog is shown.
    EXPECT_TRUE(outra.relatorio.isEmpty());
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
}

TEST_F(Corrections, FinancingRunThatFailsOrIsCancelledChangesNothing)
{
    financingCases();
    const QStringList before = items("202603");
    CancelAfter cancel(3);
    // Cancelling once the progress reaches 3 throws Cancelado, and the items read afterwards match
    // those taken before the run.
    EXPECT_THROW(financing("202603", &cancel), Cancelado);
    EXPECT_EQ(items("202603"), before);

    // Another user holds an item that would move: the whole run rolls back.
    auto other = t.secondConnection();
    // The other connection's uncommitted update locks the 030101003 item that the run would move
    // to type 1.
    execSql(other->tx(), QStringLiteral("update S_IPU set IPU_QT_O = 1 where IPU_PA = '030101003'"));
    AppContext ctx = t.ctx();
    RulesCache rules(ctx);
    NullProgress p;
    ResultadoCorrecao r;
    // This overload fills r even when it throws, so the counts gathered before the failure can be
    // read.
    EXPECT_THROW(Corrige_Tipo_Financiamento(ctx, rules, QStringLiteral("202603"), p, r), DbError);
    EXPECT_FALSE(r.ok);
    EXPECT_GT(r.lidos, 0); // what was read before the stop, for the command line's counts
    EXPECT_EQ(r.alterados, 0);
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    other->tx().rollback();
    EXPECT_EQ(items("202603"), before);
    // After the lock is released the items match the start, and a failed run leaves no report.
    EXPECT_TRUE(report(QStringLiteral("PAxIPU.TXT")).isEmpty());
}

TEST_F(Corrections, LevelOfSingleProceduresWithoutValue)
{
    // Arguments after the type are level and value; here levels 3 and 1 go to 5 and level 4 stays.
    ipu("202603", "1234567", "030101001", "2", "3", 0);    // -> 5
    ipu("202603", "1234567", "030101002", "2", "1", 0);    // -> 5
    ipu("202603", "1234567", "030101003", "2", "4", 0);    // level 4 stays
    ipu("202603", "1234567", "030101004", "2", "3", 0.01); // has a value
    ipu("202603", "1234567", "030101000", "2", "3", 0);    // an aggregate
    ipu("202602", "1234567", "030101001", "2", "3", 0);    // another competence
    AppContext ctx = t.ctx();
    NullProgress p;
    const ResultadoCorrecao r = Corrige_Nivel_Sem_Valor(ctx, QStringLiteral("202603"), p);
    ASSERT_TRUE(r.ok);
    // Two changes, 030101001 and 030101002: 030101004 has a value of 0.01, 030101000 is an
    // aggregate and the 202602 item belongs to another competence.
    EXPECT_EQ(r.alterados, 2);
    EXPECT_EQ(items("202603"),
              (QStringList{QStringLiteral("1234567 030101000 2 3"), QStringLiteral("1234567 030101001 2 5"),
                           QStringLiteral("1234567 030101002 2 5"), QStringLiteral("1234567 030101003 2 4"),
                           QStringLiteral("1234567 030101004 2 3")}));
    EXPECT_EQ(items("202602"), QStringList{QStringLiteral("1234567 030101001 2 3")});
    // The report line keeps the item's type and the level it had before.
    EXPECT_TRUE(report(QStringLiteral("PAxNVLZERO.TXT"))
                    .contains(QStringLiteral("Alteração na Programação: Competência: 202603 - RZOL: 1234567 - Proc: "
                                             "030101001 - Tipo de Financiamento: 2 Nivel Anterior: 3")));
}

TEST_F(Corrections, UnregisteredEstablishmentsOverEveryCompetence)
{
    // Registration is per competence: 1111111, registered for 202602, does not cover its 202603
    // items.
    ups("202602", "1111111");
    ipu("202602", "1111111", "030101001", "1");
    ipu("202603", "1111111", "030101001", "1"); // registered in 202602 only
    ipu("202603", "1111111", "030101002", "1");
    ipu("202603", "2222222", "030101001", "1");
    ups("202603", "3333333");
    ipu("202603", "3333333", "030101001", "1");
    AppContext ctx = t.ctx();
    const QList<EntradaSemCadastro> lista = Lista_Estab_Sem_Cadastro(ctx);
    // One entry per competence and establishment: 1111111's two items give one entry, 3333333 is
    // registered, and 202602 gives none.
    ASSERT_EQ(lista, (QList<EntradaSemCadastro>{{QStringLiteral("202603"), QStringLiteral("1111111")},
                                                {QStringLiteral("202603"), QStringLiteral("2222222")}}));
    EXPECT_EQ(lista.first().texto(), QStringLiteral("Competencia: 202603 - Código RZOL: 1111111"));

    // An entry text is data, never SQL: a quote deletes nothing and breaks nothing.
    ASSERT_TRUE(Exclui_Programacao_Estab(ctx, {lista.first(), {QStringLiteral("202603"), QStringLiteral("' or ''")}}));
    // An empty list returns false.
    EXPECT_FALSE(Exclui_Programacao_Estab(ctx, {}));
    EXPECT_EQ(items("202603"),
              (QStringList{QStringLiteral("2222222 030101001 1 4"), QStringLiteral("3333333 030101001 1 4")}));
    // 2222222 was not passed and stays, and the 202602 item is untouched.
    EXPECT_EQ(items("202602").size(), 1);
}

TEST_F(Corrections, MissingProceduresOfTheCurrentCompetenceAreDeleted)
{
    pa("202603", "030101001", "PRD ");
    pa("202602", "030101002", "PRD ");
    ipu("202603", "1234567", "030101001", "2");
    // 030101002 is missing from 202603's table, so this item is deleted; the 202602 item is
    // outside the current competence and stays, though its procedure is in no table.
    ipu("202603", "1234567", "030101002", "2"); // only in the table of 202602
    ipu("202602", "1234567", "030101003", "2"); // another competence
    AppContext ctx = t.ctx();
    NullProgress p;
    const ResultadoCorrecao r = Exclui_Procedimentos_Inexistentes(ctx, p);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.alterados, 1);
    EXPECT_EQ(items("202603"), QStringList{QStringLiteral("1234567 030101001 2 4")});
    EXPECT_EQ(items("202602").size(), 1);
}
