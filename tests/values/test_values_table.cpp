// The values of a competence as the values window holds them: search with its lock and listing
// rules, the save's checks and write, the copy, the worksheet that LibreOffice reads.
#include "../imports/DbfWrite.h"
#include "../support/TestDb.h"
#include "ValuesSchema.h"
#include "base/Falha.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/FaixaTotais.h"
#include "programming/core/RecalculaProgramacao.h"
#include "programming/core/RulesCache.h"
#include "programming/core/SubstituicaoFatia.h"
#include "ui/core/Progress.h"
#include "values/core/Complement.h"
#include "values/core/ImportaVpa.h"
#include "values/core/ValoresVigentes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// gtest finds PrintTo by argument-dependent lookup, so this overload sits in the namespace QString
// lives in. These macros open that namespace when Qt is built inside one. Failure messages then
// show QString values as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace pqx;
using namespace pqx::test;

namespace
{

// Every test works in this competence unless it says otherwise. SetUp makes it both the control's
// and the session's current competence, and the first test shows another competence opens
// read-only.
const QString C = QStringLiteral("202401");

// Each test gets a fresh TestDb with the value tables created. The helpers write and read through
// its one transaction and commit after each step, so nothing is left open when the window or a
// second connection acts.
class ValuesTable : public ::testing::Test
{
protected:
    TestDb db;
    // Handed to every grava and import below that takes a progress argument.
    NullProgress progress;
    void SetUp() override
    {
        // The control row and the session both say municipal management 'M', and the kit version
        // names the same competence, "202401 - KIT".
        createValuesTables(db.tx());
        setControl(db.tx(), C, QStringLiteral("M"), QStringLiteral("355030"));
        db.session().Competencia_Atual = C;
        db.session().Competencia_Corte_Compl = QStringLiteral("201207");
        db.session().Versao_BDKWT = QStringLiteral("202401 - KIT");
        db.session().Tipo_Gestao = QStringLiteral("M");
    }
    // Registers a procedure with check digit "1", which is why the grid lists codes such as
    // "010101001-1". eletiva and tpreg decide whether a search lists it, and sa, sh and sp fill
    // its PA_SA-style columns.
    void proc(const QString &cmp, const char *id, const char *eletiva, const char *tpreg, double sa, double sh,
              double sp, const char *ctf = "06")
    {
        addProced(db.tx(), proced(cmp, QLatin1String(id), QStringLiteral("1"), QLatin1String(eletiva),
                                  QLatin1String(tpreg), sa, sh, sp, QLatin1String(ctf)));
        // Committed at once, so the window's later search reads it.
        db.tx().commit();
    }
    // Two procedures with local values, saved once as the grid writes them.
    void doisProcedimentosGravados()
    {
        // Both procedures are ambulatory (register type 01) with SA 10 and 20. Their vpa rows
        // carry own SA values 1 and 2, which later checks read back as "1,00".
        proc(C, "010101001", "N", "01", 10, 0, 0);
        proc(C, "010101002", "N", "01", 20, 0, 0);
        addVpa(db.tx(), vpa(C, QStringLiteral("010101001"), 1));
        addVpa(db.tx(), vpa(C, QStringLiteral("010101002"), 2));
        db.tx().commit();
        AppContext ctx = db.ctx();
        ValoresVigentes v(ctx);
        // A search and a save with nothing edited write both rows the way grava stores them, so
        // later steps start from rows grava itself produced.
        ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
        ASSERT_TRUE(v.grava(progress));
    }
    // A procedure's stored own SA value, formatted; empty when it has no row.
    QString sa(const char *pa)
    {
        // Reads through the fixture's transaction and commits afterwards, ending the read so a
        // later call sees commits made by a second connection.
        Query q(db.tx(), QStringLiteral("select VPA_SA_GESTOR from S_VPA where VPA_PA = :P"));
        q.bind(QStringLiteral("P"), QLatin1String(pa));
        // first() is false when the procedure has no S_VPA row, giving an empty string. Otherwise
        // Money::format renders 7 as "7,00".
        const QString r = q.first() ? q.money(QStringLiteral("VPA_SA_GESTOR")).format() : QString();
        q.close();
        db.tx().commit();
        return r;
    }
    // The values window's save of one own SA value that it must refuse: its message.
    QString recusaDaJanela(AppContext &ctx, Money valor)
    {
        // EXPECT rather than ASSERT, so a save that unexpectedly succeeds is still reported and
        // the helper still returns whatever message the window left.
        ValoresVigentes v(ctx);
        EXPECT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
        EXPECT_TRUE(v.defineValor(ColVal::ProprioSA, v.linhaDoCodigo(QStringLiteral("010101001")), valor));
        EXPECT_FALSE(v.grava(progress));
        // The message is read after desfaz, so the refusal's text must survive the undo.
        v.desfaz();
        return v.mensagem().texto;
    }
    QStringList codes(const ValoresVigentes &v)
    {
        // Column 0 of each grid row is the code with its check digit, e.g. "010101001-1".
        QStringList out;
        for (const QStringList &r : v.linhas())
            out << r[0];
        return out;
    }
    QStringList stored()
    {
        QStringList out;
        // One string per S_VPA row in code order: code|total|own SA|own SH|federal SH|federal SP.
        // Total 11 with own SA 1 gives "010101001|11,00|1,00|0,00|0,00|0,00". An empty list means
        // no row exists.
        Query q(db.tx(), QStringLiteral("select VPA_PA, VPA_TOTAL, VPA_SA_GESTOR, VPA_SH_GESTOR, VPA_SH_FEDERAL, "
                                        "VPA_SP_FEDERAL from S_VPA order by VPA_PA"));
        q.open();
        while (q.next())
            out << QStringList{q.str(QStringLiteral("VPA_PA")),
                               q.money(QStringLiteral("VPA_TOTAL")).format(),
                               q.money(QStringLiteral("VPA_SA_GESTOR")).format(),
                               q.money(QStringLiteral("VPA_SH_GESTOR")).format(),
                               q.money(QStringLiteral("VPA_SH_FEDERAL")).format(),
                               q.money(QStringLiteral("VPA_SP_FEDERAL")).format()}
                       .join(QLatin1Char('|'));
        q.close();
        // Ends the read, as sa() does.
        db.tx().commit();
        return out;
    }
};

TEST_F(ValuesTable, SearchListsByRegisterTypeAndCompetence)
{
    // The same four procedures exist in both competences, so any difference between the two
    // listings comes from the competence alone.
    for (const QString &cmp : {C, QStringLiteral("201601")}) {
        proc(cmp, "010101001", "N", "01", 10, 0, 0);   // ambulatory
        proc(cmp, "040101001", "N", "03", 0, 100, 40); // hospital, not elective
        proc(cmp, "040101002", "S", "03", 0, 100, 40); // hospital, elective
        proc(cmp, "040101000", "S", "03", 0, 100, 40); // a form of organisation, never listed
    }
    AppContext ctx = db.ctx();
    ValoresVigentes v(ctx);
    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    // At 202401 only the ambulatory procedure and the elective hospital one are listed. The
    // non-elective hospital procedure and 040101000 are left out.
    EXPECT_EQ(codes(v), (QStringList{QStringLiteral("010101001-1"), QStringLiteral("040101002-1")}));
    EXPECT_FALSE(v.somenteConsulta());
    // desfaz closes the first search before the window searches again.
    v.desfaz();
    // 201509 to 201706 list every hospital procedure, and another competence is read-only.
    ASSERT_EQ(v.procura(QStringLiteral("201601")), ValoresVigentes::Resultado::Ok);
    // Three rows: 010101001, 040101001 and 040101002. The non-elective hospital procedure now
    // appears, while 040101000 still does not.
    EXPECT_EQ(codes(v).size(), 3);
    EXPECT_TRUE(v.somenteConsulta());
    EXPECT_EQ(v.mensagem().texto, QStringLiteral("Competência diferente da atual! permite apenas consulta"));
    EXPECT_EQ(v.mensagem().tipo, MsgKind::Information);
    EXPECT_EQ(v.mensagem().titulo, QStringLiteral("Informação!"));
    v.desfaz();
    // 202402 has no registered procedures, so the search returns SemProcedimentos and the message
    // names that competence.
    EXPECT_EQ(v.procura(QStringLiteral("202402")), ValoresVigentes::Resultado::SemProcedimentos);
    EXPECT_EQ(v.mensagem().texto, QStringLiteral("Não foram encontrados procedimentos na tabela, por favor, "
                                                 "importe a base KWT da competência: 202402"));
    EXPECT_EQ(v.mensagem().tipo, MsgKind::Error);
    EXPECT_TRUE(db.dialogs().entries().isEmpty()); // the window or the command shows them
}

// The search locked the whole competence, so a second station could not save any procedure. A
// save now locks only the procedures it changes: another procedure goes through, the one another
// user is saving is refused with the lock message and stays as it was.
TEST_F(ValuesTable, SavesOfDifferentProceduresGoThroughAndTheSameIsRefused)
{
    doisProcedimentosGravados();
    AppContext ctx = db.ctx();
    ValoresVigentes v(ctx);
    // Another station's save of 010101001 in progress.
    auto other = db.secondConnection();
    // The second connection updates 010101001 without committing, holding that row as an
    // unfinished save on another station would.
    execSql(other->tx(), QStringLiteral("update S_VPA set VPA_SA_GESTOR = 5 where VPA_PA = '010101001'"));

    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    // A procedure the other connection does not hold saves and reads back as 7,00.
    ASSERT_TRUE(v.defineValor(ColVal::ProprioSA, v.linhaDoCodigo(QStringLiteral("010101002")), Money::fromUnits(7)));
    EXPECT_TRUE(v.grava(progress)) << v.mensagem().texto.toStdString();
    EXPECT_EQ(sa("010101002"), QStringLiteral("7,00"));

    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    ASSERT_TRUE(v.defineValor(ColVal::ProprioSA, v.linhaDoCodigo(QStringLiteral("010101001")), Money::fromUnits(9)));
    // Editing the held procedure makes grava return false with MSG_VALORES_BLOQUEADOS.
    EXPECT_FALSE(v.grava(progress));
    EXPECT_EQ(v.mensagem().texto, MSG_VALORES_BLOQUEADOS);
    other->tx().rollback();
    // After the rollback, 010101001 still has own SA 1: neither the other connection's 5 nor this
    // window's 9 was written. 010101002 keeps the 7 from the first save.
    EXPECT_EQ(sa("010101001"), QStringLiteral("1,00"));
    EXPECT_EQ(sa("010101002"), QStringLiteral("7,00"));
}

// With no lock from the search to the save, the save wrote every row of its grid, so a procedure
// another station saved meanwhile went back to what this window had read. A row this window did
// not change keeps the other station's values; a row both changed is refused and nothing is written.
TEST_F(ValuesTable, ASaveKeepsWhatAnotherStationSavedSinceTheSearch)
{
    doisProcedimentosGravados();
    AppContext ctx = db.ctx();
    ValoresVigentes v(ctx);
    auto other = db.secondConnection();
    // Unlike the previous test, the other station commits, so there is no lock to meet. The window
    // must still notice that a row changed after its search.
    const auto outraEstacaoGrava = [&](const char *valor) {
        execSql(
            other->tx(),
            QStringLiteral("update S_VPA set VPA_SA_GESTOR = %1 where VPA_PA = '010101001'").arg(QLatin1String(valor)));
        other->tx().commit();
    };

    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    // The other station commits 5 on 010101001 after the search, and the window then changes only
    // 010101002.
    outraEstacaoGrava("5");
    ASSERT_TRUE(v.defineValor(ColVal::ProprioSA, v.linhaDoCodigo(QStringLiteral("010101002")), Money::fromUnits(7)));
    EXPECT_TRUE(v.grava(progress)) << v.mensagem().texto.toStdString();
    // The untouched row keeps the other station's 5 instead of going back to the 1 the window had
    // read.
    EXPECT_EQ(sa("010101001"), QStringLiteral("5,00"));
    EXPECT_EQ(sa("010101002"), QStringLiteral("7,00"));

    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    // Both sides now change 010101001: the other station to 6 and the window to 9. The window also
    // changes 010101002 to 8.
    outraEstacaoGrava("6");
    ASSERT_TRUE(v.defineValor(ColVal::ProprioSA, v.linhaDoCodigo(QStringLiteral("010101001")), Money::fromUnits(9)));
    ASSERT_TRUE(v.defineValor(ColVal::ProprioSA, v.linhaDoCodigo(QStringLiteral("010101002")), Money::fromUnits(8)));
    EXPECT_FALSE(v.grava(progress));
    // The expected message is filled with the grid's code for the conflicting row, so it names
    // 010101001 with its check digit.
    EXPECT_EQ(v.mensagem().texto, MSG_VALORES_ALTERADOS.arg(
                                      v.linhas().at(v.linhaDoCodigo(QStringLiteral("010101001"))).at(ColVal::Codigo)));
    // Nothing was written. 010101001 keeps the other station's 6, and 010101002 keeps 7 rather
    // than the window's 8.
    EXPECT_EQ(sa("010101001"), QStringLiteral("6,00"));
    EXPECT_EQ(sa("010101002"), QStringLiteral("7,00"));
}

// "Gravar" deleted every value of the competence and wrote back the listed rows: a programmed
// procedure the grid does not list lost its value, and the re-pricing set its items to 0.
TEST_F(ValuesTable, SaveWritesOnlyWhatTheGridHolds)
{
    proc(C, "010101001", "N", "01", 10, 0, 0);   // listed
    proc(C, "040101001", "N", "03", 0, 100, 40); // hospital, not elective: not listed
    addVpa(db.tx(), vpa(C, QStringLiteral("010101001"), 1));
    // The unlisted procedure has own SA 0 but a total of 567,36. Its item is priced at that unit
    // value: 100 × 567,36 = 56.736,00.
    Vpa naoListado = vpa(C, QStringLiteral("040101001"), 0);
    naoListado.total = 567.36;
    addVpa(db.tx(), naoListado);
    execSql(db.tx(),
            QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, "
                           "IPU_VU_O, IPU_VL_O, IPU_STATUS) VALUES (:C, '1234567', '040101001', '2', '4', 100, "
                           "567.36, 56736, '0')"),
            {C});
    db.tx().commit();
    AppContext ctx = db.ctx();
    ValoresVigentes v(ctx);
    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    ASSERT_EQ(codes(v), QStringList{QStringLiteral("010101001-1")});
    // Saving a grid that lists only 010101001 must leave the other S_VPA row and its item's amount
    // exactly as they were.
    ASSERT_TRUE(v.grava(progress));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("010101001|11,00|1,00|0,00|0,00|0,00"),
                                     QStringLiteral("040101001|567,36|0,00|0,00|0,00|0,00")}));
    Query q(db.tx(), QStringLiteral("SELECT IPU_VL_O FROM S_IPU WHERE IPU_PA = '040101001'"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.money(QStringLiteral("IPU_VL_O")).format(), QStringLiteral("56.736,00"));
    q.close();
    db.tx().commit();
}

// With an editor holding the programming, the save said "Valores gravados!" although the items
// kept their old prices: the ending names what is left, and the command then exits 1. The next
// save of the window does what was left.
TEST_F(ValuesTable, SaveWhileTheProgrammingIsHeldSaysWhatWasNotPriced)
{
    proc(C, "010101001", "N", "01", 10, 0, 0);
    addVpa(db.tx(), vpa(C, QStringLiteral("010101001"), 1));
    // The item has quantity 10 at unit value 1, amount 10.
    execSql(db.tx(),
            QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, "
                           "IPU_VU_O, IPU_VL_O, IPU_STATUS) VALUES (:C, '1234567', '010101001', '2', '4', 10, "
                           "1, 10, '0')"),
            {C});
    db.tx().commit();
    auto editor = db.secondConnection();
    // The uncommitted update holds the item row, as an open editor does.
    execSql(editor->tx(), QStringLiteral("update S_IPU set IPU_QT_O = 11 where IPU_UID = '1234567'"));
    AppContext ctx = db.ctx();
    ValoresVigentes v(ctx);
    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    // grava reports success because the values are stored. Only the re-pricing passes for local
    // values and increments are left pending, and the ending is a Warning naming both.
    ASSERT_TRUE(v.grava(progress)); // the values are stored
    EXPECT_EQ(v.recalculo().pendentes(), (std::vector<Passo>{Passo::Valores, Passo::Incrementos}));
    EXPECT_EQ(v.mensagem().tipo, MsgKind::Warning);
    EXPECT_EQ(v.mensagem().texto, QStringLiteral("Valores gravados, mas não foram aplicados na programação os valores "
                                                 "locais e os incrementos. Grave novamente para concluir."));
    // Saving again, with nothing changed, re-prices what the first save left.
    editor->tx().rollback();
    // With the hold released, a second search and save with no edits runs the pending passes.
    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    ASSERT_TRUE(v.grava(progress));
    EXPECT_TRUE(v.recalculo().ok());
    EXPECT_EQ(v.mensagem().texto, QStringLiteral("Valores gravados!"));
    Query q(db.tx(), QStringLiteral("SELECT IPU_VU_O, IPU_VL_O FROM S_IPU"));
    ASSERT_TRUE(q.first());
    // The stored total for 010101001 is 11 (reference SA 10 plus own SA 1). So the unit value
    // becomes 11,00 and the amount 10 × 11 = 110,00. The editor's quantity 11 was rolled back and
    // plays no part.
    EXPECT_EQ(q.money(QStringLiteral("IPU_VU_O")).format() + QLatin1Char('|') +
                  q.money(QStringLiteral("IPU_VL_O")).format(),
              QStringLiteral("11,00|110,00"));
    q.close();
    db.tx().commit();
}

// The federal complement window, opened from the values window, saves through the shared
// transaction: the values window stays able to save after it.
TEST_F(ValuesTable, ComplementSaveLeavesTheValuesWindowSaving)
{
    proc(C, "010101001", "N", "01", 10, 0, 0);
    addVpa(db.tx(), vpa(C, QStringLiteral("010101001"), 1));
    db.tx().commit();
    AppContext ctx = db.ctx();
    ValoresVigentes v(ctx);
    // The search comes first, so the complement save runs while the values window is open on the
    // same context.
    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    // The complement is saved for the current competence and municipality 355030, with an empty
    // last argument.
    ASSERT_TRUE(Grava_Complemento(ctx, ContextoCompl{C, QStringLiteral("355030")}, {}).ok);

    // The values window's own save still goes through after it.
    EXPECT_TRUE(v.grava(progress)) << v.mensagem().texto.toStdString();
}

TEST_F(ValuesTable, SaveChecksEveryRowBeforeWritingAnything)
{
    proc(QStringLiteral("202310"), "040101002", "S", "03", 0, 100, 40);
    proc(QStringLiteral("202310"), "010101001", "N", "01", 10, 0, 0);
    // The procedures, control, session competence and kit version all move to 202310 together.
    // Otherwise the search would open the grid read-only.
    setControl(db.tx(), QStringLiteral("202310"), QStringLiteral("M"), QStringLiteral("355030"));
    db.session().Competencia_Atual = QStringLiteral("202310");
    db.session().Versao_BDKWT = QStringLiteral("202310 - KIT");
    // Each case sets one cell by grid row and column. With reference SH 100, a federal SH of
    // 450,00 is refused and 350,00 accepted. 10.000.000.000.000,00 has 14 integer digits, one more
    // than NUMERIC(15,2) holds.
    struct Case {
        const char *name;
        int row, col;
        const char *text;
        const char *message; // empty: saved
    } cases[] = {
        {"federal SH 4,5x", 1, 12, "450,00", "Valor Federal Inválido para o Procedimento 040101002-1"},
        {"own SH without reference SH", 0, 8, "1,00", "Valor S.H. Próprio Inválido para o Procedimento 010101001-1"},
        {"not a number", 0, 7, "1,2x", "Valor Invalido para o Procedimento 010101001-1"},
        {"past its NUMERIC(15,2) column", 0, 7, "10.000.000.000.000,00",
         "Valor Invalido para o Procedimento 010101001-1"},
        {"federal SH 3,5x", 1, 12, "350,00", ""},
    };
    AppContext ctx = db.ctx();
    // Only the last case writes. Every refusal is checked with stored() empty, so the succeeding
    // case must stay last.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case, so no edit carries over from a refused one.
        ValoresVigentes v(ctx);
        ASSERT_EQ(v.procura(QStringLiteral("202310")), ValoresVigentes::Resultado::Ok);
        ASSERT_EQ(v.linhas().size(), 2);
        // Row 1 is 040101002, the elective hospital procedure. Its column 13 gets 140,00 in every
        // case, which the successful case stores as federal SP.
        v.linhas()[1][13] = QStringLiteral("140,00");
        v.linhas()[c.row][c.col] = QLatin1String(c.text);
        // editou takes the column before the row, the reverse of the indexing above.
        v.editou(c.col, c.row);
        const bool saved = v.grava(progress);
        EXPECT_EQ(saved, *c.message == 0);
        EXPECT_TRUE(db.dialogs().entries().isEmpty()); // the window or the command shows the ending
        if (*c.message) {
            EXPECT_EQ(v.mensagem().texto, QString::fromUtf8(c.message));
            EXPECT_EQ(v.mensagem().tipo, MsgKind::Error);
            v.desfaz();
            // desfaz follows the refusal, and stored() confirms that neither procedure got a row.
            EXPECT_TRUE(stored().isEmpty());
        } else {
            EXPECT_EQ(v.mensagem().texto, QStringLiteral("Valores gravados!"));
            EXPECT_EQ(v.mensagem().titulo, QStringLiteral("PQX-ZEL"));
            // The ambulatory row is stored with total 10,00 (its SA of 10 with no own value),
            // beside the hospital row's federal SH 350,00 and SP 140,00.
            EXPECT_EQ(stored(), (QStringList{QStringLiteral("010101001|10,00|0,00|0,00|0,00|0,00"),
                                             QStringLiteral("040101002|0,00|0,00|0,00|350,00|140,00")}));
        }
    }
}

TEST_F(ValuesTable, CopyTakesOwnAndFederalValuesOfTheSource)
{
    const QString s = QStringLiteral("202312");
    // The same elective hospital procedure exists in the source competence 202312 and the current
    // one. Only the source has an S_VPA row.
    proc(s, "040101002", "S", "0103", 10, 100, 40);
    proc(C, "040101002", "S", "0103", 10, 100, 40);
    addVpa(db.tx(), vpa(s, QStringLiteral("040101002"), 2, 3, 4, 5, 60, 30));
    db.tx().commit();
    AppContext ctx = db.ctx();
    ValoresVigentes v(ctx);
    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    // The copy asks for confirmation first, and the queued answer says yes.
    db.dialogs().queueAnswer(true);
    ASSERT_TRUE(v.copiaDe(s));
    EXPECT_EQ(v.mensagem().texto, QStringLiteral("Importação Concluida!"));
    const QStringList r = v.linhas().at(0);
    // Grid columns 7 to 14 after the copy: 2,00, 3,00 and 4,00 from the source, then 7,00 = 3,00 +
    // 4,00, then 5,00, 60,00 and 30,00, and finally 90,00 = 60,00 + 30,00.
    EXPECT_EQ(r.mid(7, 8).join(QLatin1Char(' ')), QStringLiteral("2,00 3,00 4,00 7,00 5,00 60,00 30,00 90,00"));
    // Copying from the current competence itself is refused with an ERRO message.
    EXPECT_FALSE(v.copiaDe(C));
    EXPECT_EQ(v.mensagem().texto, QStringLiteral("Informe uma competencia diferente da atual!"));
    EXPECT_EQ(v.mensagem().titulo, QStringLiteral("ERRO"));
    // Only the question reached the user: the window shows the rest.
    ASSERT_EQ(db.dialogs().entries().size(), 1);
    EXPECT_TRUE(db.dialogs().entries().first().isQuestion);
    v.desfaz();
}

QString findSoffice()
{
    // Tries both executable names on the PATH. An empty result makes the worksheet test skip.
    for (const char *n : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QLatin1String(n));
        if (!p.isEmpty()) return p;
    }
    return {};
}

TEST_F(ValuesTable, WorksheetOpensInLibreOfficeWithTheGridsTitlesAndNumbers)
{
    QList<QStringList> rows;
    // Every cell starts as "0,00", so a column not set below exports as the number 0.
    QStringList r(ColVal::Count, QStringLiteral("0,00"));
    r[0] = QStringLiteral("040101002-1");
    r[1] = QStringLiteral("CIRURGIA AÇÃO");
    r[2] = QStringLiteral("MAC");
    r[3] = QStringLiteral("1234,56");
    r[12] = QStringLiteral("12,50");
    r[13] = QStringLiteral("abc"); // not a number: 0
    r[19] = QStringLiteral("S");
    r[23] = QStringLiteral("100");
    rows << r;
    QTemporaryDir dir;
    // Any extension becomes .xls.
    const QString written = Exporta_Excel_Valores(rows, dir.filePath(QStringLiteral("valores.txt")));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("valores.xls")));
    ASSERT_TRUE(QFile::exists(written));

    const QString soffice = findSoffice();
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.setProcessEnvironment([&] {
        auto env = QProcessEnvironment::systemEnvironment();
        // HOME points at the temporary directory, so LibreOffice keeps its user profile there
        // rather than in the real home.
        env.insert(QStringLiteral("HOME"), dir.path());
        return env;
    }());
    // The CSV filter options set the separator and text quoting seen in the expected lines, which
    // lets text cells be told from number cells.
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), QStringLiteral("--outdir"),
                      dir.path(), written});
    ASSERT_TRUE(p.waitForFinished(180000));
    // The conversion keeps the base name, so valores.xls becomes valores.csv in the output
    // directory.
    QFile csv(dir.filePath(QStringLiteral("valores.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().constData();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line and one data line.
    ASSERT_EQ(lines.size(), 2);
    // Text cells come back quoted, number cells bare.
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral(R"("Código";"Descrição";"Financiam";"Vl. Amb.";"Vl. SH";"Vl. SP";)"
                                                 R"("Tot.Hosp";"Vl. Amb.";"Vl. SH";"Vl. SP";"Tot.Hosp";"Vl. Amb.";)"
                                                 R"("Vl. SH";"Vl. SP";"Tot.Hosp";"Eletiva";"% Máximo")"));
    // Grid columns 0 to 14 come out in order, then column 19 ("S") and column 23 ("100"). The
    // decimal comma becomes a point (1234,56 as 1234.56, 12,50 as 12.5), the non-number in column
    // 13 comes out as 0, and column 23 is written as text.
    EXPECT_EQ(lines[1].trimmed(),
              QStringLiteral(R"("040101002-1";"CIRURGIA AÇÃO";"MAC";1234.56;0;0;0;0;0;0;0;0;12.5;0;0;"S";"100")"));
}

} // namespace

namespace
{

// A value that makes an item's budget pass what the amount columns take (quantity 99.999.999 at
// R$ 1.000.000,00) was stored and priced silently; every road to the stored amounts refuses it
// before anything is saved, naming the procedure and the establishment.
TEST_F(ValuesTable, AmountsTheProgrammingCannotCarryAreRefusedBeforeSaving)
{
    proc(C, "010101001", "N", "01", 10, 0, 0);
    Vpa local = vpa(C, QStringLiteral("010101001"), 1);
    local.total = 11;
    addVpa(db.tx(), local);
    execSql(db.tx(),
            QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, "
                           "IPU_VU_O, IPU_VL_O, IPU_STATUS) VALUES (:C, '1234567', '010101001', '1', '4', "
                           "99999999, 11, 1099999989, '0')"),
            {C});
    db.tx().commit();
    AppContext ctx = db.ctx();
    // At this value the budget would be 99.999.999 × 1.000.000,00 = 99.999.999.000.000,00.
    const Money milhao = Money::fromUnits(1000000);
    // Reads the stored total and commits, so each case's check sees only what that case left.
    const auto valorGravado = [&] {
        Query q(db.tx(), QStringLiteral("select VPA_TOTAL from S_VPA where VPA_PA = '010101001'"));
        const QString v = q.first() ? q.money(QStringLiteral("VPA_TOTAL")).format() : QString();
        q.close();
        db.tx().commit();
        return v;
    };
    // Each case reaches the stored amounts by a different road and returns the refusal's message,
    // or an empty string when nothing refused.
    const struct {
        const char *via;
        std::function<QString()> recusa; // the refusal's message
    } casos[] = {
        {"gravar da janela de valores", [&] { return recusaDaJanela(ctx, milhao); }},
        {"passe de valores",
         [&] {
             // Aplica_Valores_Locais runs against a stored total of 1.000.000. The total goes back
             // to 11 afterwards, so the loop's checks test only that the pass wrote nothing to the
             // item.
             execSql(db.tx(), QStringLiteral("update S_VPA set VPA_TOTAL = 1000000"));
             db.tx().commit();
             const ResultadoPasso r = Aplica_Valores_Locais(ctx, C);
             execSql(db.tx(), QStringLiteral("update S_VPA set VPA_TOTAL = 11"));
             db.tx().commit();
             // A refused pass reports Falhou and carries its message as the first warning.
             EXPECT_EQ(r.situacao, SituacaoPasso::Falhou);
             return r.avisos.isEmpty() ? QString() : r.avisos.first().texto;
         }},
        {"tabela nacional do kit",
         [&] {
             UnitOfWork uow(db.tx());
             // The kit's national row prices the procedure at 1.000.000. verificaFaixaValores with
             // FonteValores::Nacional refuses by throwing Recusa.
             execSql(db.tx(),
                     QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL) values (:C, "
                                    "'010101001', '1', 1000000)"),
                     {C});
             try {
                 ArmazemProgramacao(db.tx()).verificaFaixaValores(C, FonteValores::Nacional);
             } catch (const Recusa &e) {
                 return e.message();
             }
             return QString();
         }},
        {"substituição de uma fatia",
         [&] {
             UnitOfWork uow(db.tx());
             // An item for the same establishment and procedure at the million unit value,
             // replacing the stored one inside the slice of establishment 1234567.
             ItemProgramacao it;
             it.uid = QStringLiteral("1234567");
             it.pa = QStringLiteral("010101001");
             it.tpfin = QStringLiteral("1");
             it.napu = QStringLiteral("4");
             it.status = QStringLiteral("0");
             it.quantidade = 99999999;
             it.valorUnitario = milhao;
             it.valorOrcado = milhao * it.quantidade;
             try {
                 ArmazemProgramacao(db.tx()).substituicao(Fatia{C, {it.uid}, {}})->aplica({it}, {});
             } catch (const Recusa &e) {
                 return e.message();
             }
             return QString();
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.via);
        const QString m = c.recusa();
        EXPECT_TRUE(m.contains(QLatin1String("010101001")) && m.contains(QLatin1String("1234567")) &&
                    m.contains(QLatin1String("Nada foi gravado")))
            << m.toStdString();
        EXPECT_EQ(valorGravado(), QStringLiteral("11,00"));
        Query q(db.tx(), QStringLiteral("select IPU_VU_O, IPU_VL_O from S_IPU"));
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.money(QStringLiteral("IPU_VL_O")).format(), QStringLiteral("1.099.999.989,00"));
        q.close();
        db.tx().commit();
    }
}

// A value whose budget fits but whose total with the item's increment does not was kept, and only
// the increments pass after the commit refused it: the values stayed, the programming unpriced.
// Every writer of values now checks the increments before it commits.
TEST_F(ValuesTable, IncrementsTheProgrammingCannotCarryAreRefusedBeforeSaving)
{
    proc(C, "010101001", "N", "01", 10, 0, 0);
    Vpa local = vpa(C, QStringLiteral("010101001"), 1);
    local.total = 11;
    addVpa(db.tx(), local);
    execSql(db.tx(),
            QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, "
                           "IPU_VU_O, IPU_VL_O, IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O, IPU_STATUS) VALUES (:C, '1234567', "
                           "'010101001', '1', '4', 99999999, 11, 1099999989, 30, 329999996.7, 1429999985.7, '0')"),
            {C});
    // 30% for the establishment's habilitation 2701.
    execSql(db.tx(),
            QStringLiteral("INSERT INTO S_PAIN (PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN) VALUES (:C, "
                           "'010101001', '2701', 30)"),
            {C});
    // Establishment 123456 holds habilitation 2701 from 200001 to 999999, a period that covers
    // 202401.
    execSql(db.tx(), QStringLiteral("INSERT INTO S_UPSHA (UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM) VALUES "
                                    "('123456', '2701', '200001', '999999')"));
    db.tx().commit();
    AppContext ctx = db.ctx();
    // 99.999.999 x 95.010,00 fits; 30% more does not.
    const Money valor = Money::fromUnits(95000);
    // Holds the S_VPA.DBF written by the import case.
    QTemporaryDir dir;
    const struct {
        const char *via;
        std::function<QString()> recusa; // the refusal's message
    } casos[] = {
        {"gravar da janela de valores", [&] { return recusaDaJanela(ctx, valor); }},
        {"S_VPA.DBF",
         [&] {
             {
                 // The writer lives in an inner block, so it is gone before the import opens the
                 // file.
                 DbfWriter w(dir.filePath(QStringLiteral("S_VPA.DBF")), DbfLayout{{{QStringLiteral("VPA_PA"), 9},
                                                                                   {QStringLiteral("VPA_CMP"), 6},
                                                                                   {QStringLiteral("VPA_TOTAL"), 12},
                                                                                   {QStringLiteral("VPA_SP"), 12},
                                                                                   {QStringLiteral("VPA_SA"), 12}}});
                 // The DBF row gives the procedure a total and SA of 95010.00, the same total the
                 // window case reaches.
                 w.add(QStringList{QStringLiteral("010101001"), C, QStringLiteral("95010.00"), QStringLiteral("0"),
                                   QStringLiteral("95010.00")});
             }
             try {
                 Importa_S_VPA(ctx, C, dir.path(), progress);
             } catch (const Falha &e) {
                 // The import's refusal names the DBF file it read, as well as the procedure and
                 // establishment.
                 EXPECT_TRUE(e.message().contains(dir.filePath(QStringLiteral("S_VPA.DBF"))))
                     << e.message().toStdString();
                 return e.message();
             }
             return QString();
         }},
        {"tabela nacional do kit",
         [&] {
             UnitOfWork uow(db.tx());
             // The national row carries the same 95.010 total. Here the check is
             // Verifica_Faixa_Totais with a fresh RulesCache.
             execSql(db.tx(),
                     QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL) values (:C, "
                                    "'010101001', '1', 95010)"),
                     {C});
             try {
                 RulesCache regras(ctx);
                 Verifica_Faixa_Totais(db.tx(), C, regras, FonteValores::Nacional);
             } catch (const Recusa &e) {
                 return e.message();
             }
             return QString();
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.via);
        const QString m = c.recusa();
        // Each message must also name the 30,00% increment.
        EXPECT_TRUE(m.contains(QLatin1String("010101001")) && m.contains(QLatin1String("1234567")) &&
                    m.contains(QLatin1String("incremento de 30,00%")) && m.contains(QLatin1String("Nada foi gravado")))
            << m.toStdString();
        Query q(db.tx(), QStringLiteral("select VPA_TOTAL from S_VPA where VPA_PA = '010101001'"));
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.money(QStringLiteral("VPA_TOTAL")).format(), QStringLiteral("11,00"));
        q.close();
        Query i(db.tx(), QStringLiteral("select IPU_VU_O, IPU_VL_O, IPU_TT_O from S_IPU"));
        ASSERT_TRUE(i.first());
        // Unit value, amount and total of the item stay as inserted.
        EXPECT_EQ(i.money(QStringLiteral("IPU_VU_O")).format() + QLatin1Char('|') +
                      i.money(QStringLiteral("IPU_VL_O")).format() + QLatin1Char('|') +
                      i.money(QStringLiteral("IPU_TT_O")).format(),
                  QStringLiteral("11,00|1.099.999.989,00|1.429.999.985,70"));
        i.close();
        db.tx().commit();
    }

    // At a value the total carries, the save goes through and the passes price the item.
    ValoresVigentes v(ctx);
    // Own SA 70.000 gives a total of 70.010,00. 99.999.999 × 70.010,00 = 7.000.999.929.990,00, and
    // adding 30% gives the 9.101.299.908.987,00 checked below.
    ASSERT_EQ(v.procura(C), ValoresVigentes::Resultado::Ok);
    ASSERT_TRUE(
        v.defineValor(ColVal::ProprioSA, v.linhaDoCodigo(QStringLiteral("010101001")), Money::fromUnits(70000)));
    ASSERT_TRUE(v.grava(progress)) << v.mensagem().texto.toStdString();
    // Both passes ran, so nothing is left pending.
    EXPECT_TRUE(v.recalculo().ok());
    Query i(db.tx(), QStringLiteral("select IPU_TT_O from S_IPU"));
    ASSERT_TRUE(i.first());
    EXPECT_EQ(i.money(QStringLiteral("IPU_TT_O")).format(), QStringLiteral("9.101.299.908.987,00"));
    i.close();
    db.tx().commit();
}

} // namespace
