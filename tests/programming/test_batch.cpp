// The batch routines that rewrite the values and increments of a whole competence.
#include "RulesFixture.h"
#include "programming/core/ApplyRules.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ConsultaHistorico.h"
#include "programming/core/RecalculaProgramacao.h"
#include "schema/core/updates/ValueCodec.h"

using namespace pqx;
using namespace pqx::test;

namespace
{

// Expected texts of the two messages a blocked pass returns; they are compared exactly, spaces and
// line break included.
const QString kLock = QStringLiteral("A Programação está sendo alterada por outro usuário!\n\n               "
                                     "Enquanto isso a ficha orçamentária ficará BLOQUEADA.");
const QString kLater = QStringLiteral("  Tente executar esta rotina novamente mais tarde");

// Competences 201509 and 201510 get identical data, so any difference between them comes from the
// competence alone.
class Batch : public RulesDb
{
protected:
    // Every item starts with increment columns 7.00, 1.00 and 2.00, so an expectation that still
    // shows them proves a pass left them alone.
    void item(const char *cmp, const char *uid, const char *pa, const char *fin, int q, double vu, double vl)
    {
        row("S_IPU",
            "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS, IPU_PC_INCR, "
            "IPU_VL_INCR, IPU_TT_O",
            {cmp, uid, pa, fin, "4", q, vu, vl, "0", 7.0, 1.0, 2.0});
    }
    // "VU VL PC VI TT" of one item.
    QString stored(const char *cmp, const char *uid, const char *pa, const char *fin)
    {
        // Reads one item by its full key and formats the five money columns with two decimals, for
        // example 12.5 as 12,50.
        Query q(t.tx(),
                QStringLiteral(
                    "select * from S_IPU where IPU_CMP = :C and IPU_UID = :U and IPU_PA = :P and IPU_TPFIN = :F"));
        q.bind(QStringLiteral("C"), cmp)
            .bind(QStringLiteral("U"), uid)
            .bind(QStringLiteral("P"), pa)
            .bind(QStringLiteral("F"), fin);
        // Gives ? when the item does not exist.
        if (!q.first()) return QStringLiteral("?");
        QStringList s;
        for (const char *c : {"IPU_VU_O", "IPU_VL_O", "IPU_PC_INCR", "IPU_VL_INCR", "IPU_TT_O"})
            s << Money::fromDouble(q.dbl(QLatin1String(c))).format(2);
        // Ends the read transaction before the next call.
        t.tx().commit();
        return s.join(QLatin1Char(' '));
    }
    void SetUp() override
    {
        RulesDb::SetUp();
        for (const char *cmp : {"201509", "201510"}) {
            // 030101006 has a national total of 100 and a local value of 150.50; the expectations
            // show which one applies in each competence.
            row("S_PA", "PA_CMP, PA_ID, PA_DV, PA_TOTAL, PA_CTF", {cmp, "030101006", "0", 100.0, "REA"});
            row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL", {cmp, "030101006", 150.5});
            row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL", {cmp, "030101001", 12.5});
            row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL", {cmp, "030100000", 99.0});
            item(cmp, "1000001", "030101001", "1", 3, 10, 30);
            item(cmp, "2000001", "030101001", "2", 2, 12.5, 25); // already right
            item(cmp, "2000002", "030101001", "2", 2, 12.5, 24); // budget value wrong
            item(cmp, "1000001", "030100000", "1", 4, 50, 200);  // aggregate: its own average value
            item(cmp, "1000001", "030101006", "3", 2, 1, 2);
            // A code the PAB/MAC items select is rewritten in every financing type.
            item(cmp, "3000001", "030101001", "E", 2, 1, 2);
            // A value row without a value: the items of a code are rewritten (to 0) only when one of
            // them is really wrong; 3 x 0.10 is 0.30 even though the doubles differ.
            row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL", {cmp, "030101002", QVariant()});
            // 3 × 0.10 stored as 0.30 matches, so 030101002 keeps its values. 030101003 also has
            // an item stored at 0.40, which makes both of its items go to 0.
            item(cmp, "1000001", "030101002", "1", 3, 0.1, 0.3);
            row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL", {cmp, "030101003", QVariant()});
            item(cmp, "1000001", "030101003", "1", 3, 0.1, 0.3);
            item(cmp, "2000001", "030101003", "2", 3, 0.1, 0.4);
        }
        commit();
    }
};

TEST_F(Batch, LocalValuesRewriteUnitAndBudgetValues)
{
    // Runs the pass for each competence; a failed pass stops the test.
    for (const char *cmp : {"201509", "201510"})
        ASSERT_TRUE(Aplica_Valores_Locais(ctx, QLatin1String(cmp)));
    // The pass shows no dialog.
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    struct Case {
        const char *cmp, *uid, *pa, *fin, *expect;
    };
    // Worked example: 1000001/030101001 has quantity 3 at the local 12.50, so 37.50; 030101006 in
    // 201510 is 2 × 150.50 = 301.00.
    const Case cases[] = {
        {"201509", "1000001", "030101001", "1", "12,50 37,50 7,00 1,00 2,00"}, // increment columns untouched
        {"201509", "2000001", "030101001", "2", "12,50 25,00 7,00 1,00 2,00"},
        {"201509", "2000002", "030101001", "2", "12,50 25,00 7,00 1,00 2,00"},
        {"201509", "1000001", "030100000", "1", "50,00 200,00 7,00 1,00 2,00"},
        {"201509", "1000001", "030101006", "3", "100,00 200,00 7,00 1,00 2,00"}, // national value up to 201509
        {"201510", "1000001", "030101006", "3", "150,50 301,00 7,00 1,00 2,00"}, // local value after
        {"201510", "3000001", "030101001", "E", "12,50 25,00 7,00 1,00 2,00"},
        {"201510", "1000001", "030101002", "1", "0,10 0,30 7,00 1,00 2,00"},
        {"201510", "1000001", "030101003", "1", "0,00 0,00 7,00 1,00 2,00"},
        {"201510", "2000001", "030101003", "2", "0,00 0,00 7,00 1,00 2,00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stored(c.cmp, c.uid, c.pa, c.fin), QLatin1String(c.expect)) << c.cmp << " " << c.uid << " " << c.pa;
}

TEST_F(Batch, LockedRowsStopTheRoutineWithTheLockMessages)
{
    // The second connection updates establishment 1000001 in 201510 and holds its rows uncommitted
    // until the rollback below.
    auto other = t.secondConnection();
    execSql(other->tx(),
            QStringLiteral("update S_IPU set IPU_QT_O = 3 where IPU_UID = '1000001' and IPU_CMP = '201510'"));
    // The passes show nothing themselves: their messages come back for the caller.
    ResultadoPasso r = Aplica_Valores_Locais(ctx, QStringLiteral("201510"));
    EXPECT_EQ(r.situacao, SituacaoPasso::Bloqueado);
    EXPECT_EQ(textos(r.avisos), (QStringList{kLock, kLater}));
    r = Aplica_Incrementos(ctx, QStringLiteral("201510"));
    EXPECT_EQ(r.situacao, SituacaoPasso::Bloqueado);
    EXPECT_EQ(textos(r.avisos), (QStringList{kLock, kLater}));
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    other->tx().rollback();
    // After the rollback the FAEC item still has its first values, so the blocked passes wrote
    // nothing to it.
    EXPECT_EQ(stored("201510", "1000001", "030101006", "3"), QStringLiteral("1,00 2,00 7,00 1,00 2,00"));
    t.dialogs().clearEntries();
    // With the rows released, the same pass succeeds.
    EXPECT_TRUE(Aplica_Valores_Locais(ctx, QStringLiteral("201510")));
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
}

// What the passes did comes back, so that a caller can say which of them are left to run.
TEST_F(Batch, RecalculationTellsWhichPassesAreLeft)
{
    // Turns off the financing-type step; antes records each step just before it runs.
    PassosRecalculo passos;
    passos.tipoFinanciamento = false;
    QList<Passo> vistos;
    passos.antes = [&](Passo p) { vistos << p; };
    auto other = t.secondConnection();
    // The same held rows as in the previous test.
    execSql(other->tx(),
            QStringLiteral("update S_IPU set IPU_QT_O = 3 where IPU_UID = '1000001' and IPU_CMP = '201510'"));
    ResultadoRecalculo r = Recalcula_Programacao(ctx, QStringLiteral("201510"), passos);
    // Both requested steps are tried even though the first was blocked.
    EXPECT_EQ(vistos, (QList<Passo>{Passo::Valores, Passo::Incrementos}));
    EXPECT_EQ(r.valores.situacao, SituacaoPasso::Bloqueado);
    EXPECT_EQ(r.tipoFinanciamento.situacao, SituacaoPasso::NaoPedido);
    EXPECT_EQ(r.incrementos.situacao, SituacaoPasso::Bloqueado);
    // pendentes lists the steps that did not finish; the step not asked for is not among them.
    EXPECT_EQ(r.pendentes(), (std::vector<Passo>{Passo::Valores, Passo::Incrementos}));
    EXPECT_FALSE(r.ok());
    other->tx().rollback();

    // As the kit import runs them: the values pass's entry says the kit's new prices did it.
    passos.operacaoValores = OperacaoHistorico::PrecoKit;
    // Runs again after the rollback released the rows.
    r = Recalcula_Programacao(ctx, QStringLiteral("201510"), passos);
    EXPECT_TRUE(r.ok());
    // Every item of a selected code is rewritten: 030101001 under four types, 030101003 under
    // two, and the FAEC item.
    EXPECT_EQ(r.valores.alterados, 7);
    EXPECT_GT(r.incrementos.alterados, 0);
    {
        // Reads the history inside a read scope on the test's transaction.
        ReadScope leitura(t.tx());
        QList<OperacaoHistorico> ops;
        for (const EntradaHistorico &e : Le_Historico(t.tx(), {}))
            ops << e.operacao;
        // The values pass commits PAB/MAC and FAEC apart: an entry each.
        EXPECT_EQ(ops, (QList<OperacaoHistorico>{OperacaoHistorico::PassoIncrementos, OperacaoHistorico::PrecoKit,
                                                 OperacaoHistorico::PrecoKit}));
    }
    // A third run finds nothing left to change.
    EXPECT_EQ(Recalcula_Programacao(ctx, QStringLiteral("201510"), passos).valores.alterados, 0);
}

TEST_F(Batch, ADatabaseErrorIsReportedAndRolledBack)
{
    // A constraint that the PAB/MAC values break but the FAEC value does not.
    execSql(t.tx(), QStringLiteral("alter table S_IPU add constraint CK_TESTE check (IPU_VU_O <> 12.5)"));
    commit();
    // The 030101001 items get 12.50 and break the check; the FAEC item gets 150.50 and is written.
    ResultadoPasso r = Aplica_Valores_Locais(ctx, QStringLiteral("201510"));
    // The failure is reported through the result, not a dialog.
    EXPECT_FALSE(r);
    EXPECT_EQ(textos(r.avisos),
              QStringList{QStringLiteral("Problemas ao Aplicar a Tabela Local de Valores na PQX - PAB e MAC")});
    // The PAB item keeps 10,00 30,00 while the FAEC item has its new 150,50 301,00: only the
    // failed part was rolled back.
    EXPECT_EQ(stored("201510", "1000001", "030101001", "1"), QStringLiteral("10,00 30,00 7,00 1,00 2,00"));
    EXPECT_EQ(stored("201510", "1000001", "030101006", "3"), QStringLiteral("150,50 301,00 7,00 1,00 2,00"));

    t.dialogs().clearEntries();
    // A second check on the total makes the increments pass fail as well; the PAB item is
    // unchanged after it.
    execSql(t.tx(), QStringLiteral("alter table S_IPU add constraint CK_TESTE2 check (IPU_TT_O <> 0)"));
    commit();
    r = Aplica_Incrementos(ctx, QStringLiteral("201510"));
    EXPECT_FALSE(r);
    EXPECT_EQ(textos(r.avisos), QStringList{QStringLiteral("Problemas ao Aplicar Incrementos na PQX")});
    EXPECT_EQ(stored("201510", "1000001", "030101001", "1"), QStringLiteral("10,00 30,00 7,00 1,00 2,00"));
}

TEST_F(Batch, IncrementsOfEveryItem)
{
    const QString cmp = QStringLiteral("202603");
    // Habilitations are keyed by 100000, the first six characters of establishment 1000001.
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "2701", "200001", "999999"});
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "0201", "200001", "999999"});
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "1515", "200001", "999999"});
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "3807", "200001", "999999"});
    // The establishment increment is stored encoded with these keys; the cache below gets the same
    // four numbers so it can read it back.
    ValueCodecKeys k;
    k.oddMul = 3, k.oddAdd = 7, k.evenMul = 5, k.evenAdd = 11;
    row("S_ESTAB_INC", "CO_IBGE, CO_RZOL, NU_INCREMENTO, COMP_INI, COMP_FIM",
        {"355030", "1000001", Codifica_Valor(QStringLiteral("1000001080"), k), "202511", "999999"});
    // 030101005 is tied to habilitation 3807 and 030501001 to 1515, both held by the
    // establishment.
    row("S_PAHA", "PAHA_CMP, PAHA_PA, PAHA_GRP, PAHA_HA", {"202603", "030101005", "01", "3807"});
    row("S_PAHA", "PAHA_CMP, PAHA_PA, PAHA_GRP, PAHA_HA", {"202603", "030501001", "01", "1515"});
    // Three codes get increments of 30 under 2701 and 20 under 0201, both held by the
    // establishment.
    for (const char *pa : {"030101001", "030101004", "030101005"}) {
        row("S_PAIN", "PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN", {"202603", pa, "2701", 30.0});
        row("S_PAIN", "PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN", {"202603", pa, "0201", 20.0});
    }
    // Rule 0004 on 030101004: its MAC item ends with no increment while its PAB item gets one.
    row("S_PAREGR", "REG_CMP, REG_PA, REG_REGRA", {"202603", "030101004", "0004"});
    item("202603", "1000001", "030101001", "1", 3, 10, 30);
    item("202603", "1000001", "030101004", "2", 2, 100, 200); // MAC under rule 0004
    item("202603", "1000001", "030101004", "1", 2, 100, 200); // the same procedure in PAB
    item("202603", "1000001", "030501001", "3", 1, 50, 50);   // 10.16
    item("202603", "1000001", "030101005", "3", 1, 10, 10);   // establishment increment
    item("202603", "1000001", "030100000", "1", 4, 50, 200);  // aggregate: untouched
    // Stored without increment columns, and with a zero increment that the habilitations now raise.
    row("S_IPU", "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS",
        {"202603", "1000001", "030101002", "1", "4", 5, 10.0, 50.0, "0"});
    row("S_IPU",
        "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS, IPU_PC_INCR, "
        "IPU_VL_INCR, IPU_TT_O",
        {"202603", "1000001", "030101001", "2", "4", 3, 10.0, 30.0, "0", 0.0, 0.0, 30.0});
    commit();
    RulesCache rules(ctx);
    rules.setCodecKeys(3, 7, 5, 11);
    ASSERT_TRUE(Aplica_Incrementos(ctx, cmp, &rules));
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    // 30 × 56% = 16.80 and 30 + 16.80 = 46.80. For 030101004/1, 200 × 56% = 112, or 312 in all.
    // 10.16% of 50 is 5.08 and 80% of 10 is 8.
    EXPECT_EQ(stored("202603", "1000001", "030101001", "1"), QStringLiteral("10,00 30,00 56,00 16,80 46,80"));
    EXPECT_EQ(stored("202603", "1000001", "030101004", "2"), QStringLiteral("100,00 200,00 0,00 0,00 200,00"));
    EXPECT_EQ(stored("202603", "1000001", "030101004", "1"), QStringLiteral("100,00 200,00 56,00 112,00 312,00"));
    EXPECT_EQ(stored("202603", "1000001", "030501001", "3"), QStringLiteral("50,00 50,00 10,16 5,08 55,08"));
    EXPECT_EQ(stored("202603", "1000001", "030101005", "3"), QStringLiteral("10,00 10,00 80,00 8,00 18,00"));
    EXPECT_EQ(stored("202603", "1000001", "030100000", "1"), QStringLiteral("50,00 200,00 7,00 1,00 2,00"));
    // The item inserted without increment columns gets a 0 increment and a total equal to its
    // budget value.
    EXPECT_EQ(stored("202603", "1000001", "030101002", "1"), QStringLiteral("10,00 50,00 0,00 0,00 50,00"));
    EXPECT_EQ(stored("202603", "1000001", "030101001", "2"), QStringLiteral("10,00 30,00 56,00 16,80 46,80"));
    // One entry of the pass with the total (with increment) before and after of what it changed.
    {
        ReadScope r(t.tx());
        const std::vector<EntradaHistorico> e = Le_Historico(t.tx(), {});
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e.front().operacao, OperacaoHistorico::PassoIncrementos);
        QStringList itens;
        for (const ItemHistorico &it : Itens_Historico(t.tx(), e.front().id)) {
            const QStringList c = Colunas_Item_Historico(it);
            // Columns 1 and 2 hold code and type, 7 and 8 the total before and after, and 15 the
            // increment text, as the expected lines show.
            itens << QStringLiteral("%1/%2 %3→%4 %5").arg(c[1], c[2], c[7], c[8], c[15]);
        }
        // Sorted so the comparison ignores the order in which the items are stored.
        itens.sort();
        // The aggregate is absent because nothing on it changed; the item stored without a total
        // shows 0,00 before.
        EXPECT_EQ(itens.join(QLatin1Char('\n')).toStdString(),
                  (QStringList{QStringLiteral("030101001/1 2,00→46,80 incremento: de 7,00% para 56,00%"),
                               QStringLiteral("030101001/2 30,00→46,80 incremento: de 0,00% para 56,00%"),
                               QStringLiteral("030101002/1 0,00→50,00 sem incremento"),
                               QStringLiteral("030101004/1 2,00→312,00 incremento: de 7,00% para 56,00%"),
                               QStringLiteral("030101004/2 2,00→200,00 incremento: de 7,00% para 0,00%"),
                               QStringLiteral("030101005/3 2,00→18,00 incremento: de 7,00% para 80,00%"),
                               QStringLiteral("030501001/3 2,00→55,08 incremento: de 7,00% para 10,16%")})
                      .join(QLatin1Char('\n'))
                      .toStdString());
    }
    // Nothing programmed in the competence: nothing to do, no message.
    EXPECT_TRUE(Aplica_Incrementos(ctx, QStringLiteral("209912")));
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
}

// An establishment whose increment cannot be read gets none; the pass goes on and returns the
// message instead of showing it.
TEST_F(Batch, IncrementReadFailureIsReturnedAndThePassGoesOn)
{
    // The establishment holds 3807 and 2701; only 2701 carries an increment on 030101001.
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "3807", "200001", "999999"});
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "2701", "200001", "999999"});
    row("S_PAIN", "PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN", {"202603", "030101001", "2701", 30.0});
    item("202603", "1000001", "030101001", "1", 3, 10, 30);
    // Dropping the table makes reading the establishment increment fail.
    execSql(t.tx(), QStringLiteral("drop table S_ESTAB_INC"));
    commit();
    RulesCache rules(ctx);
    const ResultadoPasso r = Aplica_Incrementos(ctx, QStringLiteral("202603"), &rules);
    // The pass still succeeds and returns one error message.
    EXPECT_TRUE(r);
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_EQ(r.avisos.first().tipo, MsgKind::Error);
    EXPECT_TRUE(r.avisos.first().texto.startsWith(QStringLiteral("Erro ao verificar se tem incremento pt 8.516: ")))
        << r.avisos.first().texto.toStdString();
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    // Only the habilitation increment applies: 30 × 30% = 9, for a total of 39.
    EXPECT_EQ(stored("202603", "1000001", "030101001", "1"), QStringLiteral("10,00 30,00 30,00 9,00 39,00"));
}

// With the keys file missing or other keys, every stored increment decoded to nothing and the
// pass wrote 0 over it.
TEST_F(Batch, IncrementsAreRefusedWithoutTheirKeys)
{
    const QString cmp = QStringLiteral("202603");
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "3807", "200001", "999999"});
    ValueCodecKeys k;
    k.oddMul = 3, k.oddAdd = 7, k.evenMul = 5, k.evenAdd = 11;
    row("S_ESTAB_INC", "CO_IBGE, CO_RZOL, NU_INCREMENTO, COMP_INI, COMP_FIM",
        {"355030", "1000001", Codifica_Valor(QStringLiteral("1000001080"), k), "202511", "999999"});
    row("S_PAHA", "PAHA_CMP, PAHA_PA, PAHA_GRP, PAHA_HA", {"202603", "030101005", "01", "3807"});
    row("S_IPU",
        "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS, IPU_PC_INCR, "
        "IPU_VL_INCR, IPU_TT_O",
        {"202603", "1000001", "030101005", "3", "4", 1, 10.0, 10.0, "0", 80.0, 8.0, 18.0});
    commit();
    // PQXZEL_KEYS points at a file that does not exist. Restaura unsets it when the test leaves,
    // even when a failed ASSERT returns early.
    const QString semArquivo = QStringLiteral("/nao/existe/pqxzel-keys.ini");
    qputenv("PQXZEL_KEYS", semArquivo.toLocal8Bit());
    struct Restaura {
        ~Restaura() { qunsetenv("PQXZEL_KEYS"); }
    } restaura;
    struct Case {
        const char *name;
        bool outrasChaves;
        QString motivo;
    } cases[] = {
        {"keys file missing", false, semArquivo},
        {"other keys", true, QStringLiteral("não decodificam o incremento gravado do estabelecimento 1000001")},
    };
    for (const Case &c : cases) {
        // Tags any failure below with the case name.
        SCOPED_TRACE(c.name);
        t.dialogs().clearEntries();
        // Uses a fresh cache for each case; in the second case it is given keys other than those
        // used to encode.
        RulesCache rules(ctx);
        if (c.outrasChaves) rules.setCodecKeys(1, 2, 3, 4);
        const ResultadoPasso r = Aplica_Incrementos(ctx, cmp, &rules);
        // The pass fails with one message naming the cause: the missing file's path, or the
        // establishment whose stored increment the keys cannot decode.
        EXPECT_FALSE(r);
        ASSERT_EQ(r.avisos.size(), 1);
        EXPECT_TRUE(r.avisos.first().texto.contains(c.motivo)) << r.avisos.first().texto.toStdString();
        // The stored 80% increment and its totals stay as they were in both cases.
        EXPECT_EQ(stored("202603", "1000001", "030101005", "3"), QStringLiteral("10,00 10,00 80,00 8,00 18,00"));
    }
}

} // namespace
