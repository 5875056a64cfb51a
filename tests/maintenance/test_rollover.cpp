/*
 * Tests Altera_Competencia, which moves the current competence held in S_CTR to a given year and
 * month, and TFALT_CMP, the window that calls it. The Rollover fixture creates the maintenance
 * tables on a TestDb. Its helpers seed one competence's tables, its S_IPU programming and its
 * S_VPA values, each committing its own writes so the rollover sees committed data. counts() then
 * reads every table for a competence into a Counts record, which is compared with kFull or kEmpty.
 * The tests cover forward and backward moves, the copy flag, which competence is the source,
 * refusals, rolled-back failures, session fields, backups, history and an old schema;
 * RolloverWindow adds a widget lookup that returns null instead of throwing.
 */
#include "MaintFixture.h"
#include "db/core/Catalog.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "maintenance/core/Rollover.h"
#include "maintenance/gui/TFALT_CMP.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/ConsultaHistorico.h"
#include "programming/core/Historico.h"
#include "session/core/CopiaSeguranca.h"
#include "programming/core/RulesCache.h"
#include "tests/support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

// Row counts of one competence, one per table, in the order counts() fills them; the defaulted
// operator== lets EXPECT_EQ compare whole records at once.
struct Counts {
    int pa, proced, fed, patp, pasrv, pacbo, paregr, ipu, vpa;
    bool operator==(const Counts &) const = default;
};
// gtest finds this overload through argument lookup and uses it to print a Counts in failure
// messages as nine space-separated numbers.
void PrintTo(const Counts &c, std::ostream *os)
{
    *os << c.pa << ' ' << c.proced << ' ' << c.fed << ' ' << c.patp << ' ' << c.pasrv << ' ' << c.pacbo << ' '
        << c.paregr << ' ' << c.ipu << ' ' << c.vpa;
}

class Rollover : public ::testing::Test
{
protected:
    TestDb db;
    AppContext ctx = db.ctx();
    // Every direct write in the tests goes through this transaction and is committed by hand
    // before the code under test runs.
    Transaction &tr = db.tx();

    void SetUp() override { createMaintenanceTables(tr); }

    // S_CTR is used as a one-row table: any old row is deleted first, so ctr() always reads
    // exactly the competence written here.
    void setCtr(const QString &cmp)
    {
        execSql(tr, QStringLiteral("DELETE FROM S_CTR"));
        execSql(tr, QStringLiteral("INSERT INTO S_CTR (CTR_MVM, CTR_TAB, CTR_TIPO) VALUES (?, '5.00.A', 'M')"), {cmp});
        tr.commit();
    }
    QString ctr() { return scalar(tr, QStringLiteral("SELECT CTR_MVM FROM S_CTR")).toString(); }

    // Tables of the kit for a competence (two procedures each).
    void seedTables(const QString &cmp)
    {
        for (const char *pa : {"030101001", "030101002"}) {
            const QString id = QString::fromLatin1(pa);
            execSql(
                tr,
                QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL, PA_DC, PA_RUB, PA_SP, PA_SA,"
                               " PA_CPX, PA_CTF, PA_AUX, PA_CNRAC, PA_ELETIVA, PA_DOC, PA_PRINC, PA_SECUN)"
                               " VALUES (?, ?, '7', 10.5, 'CONSULTA', '0001', 1.5, 9, 'AB', 'PCA', ' ', 'S', 'S', '2',"
                               " 'S', 'N')"),
                {cmp, id});
            execSql(tr,
                    QStringLiteral("INSERT INTO S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_RUB, PA_CPX, PA_CTF,"
                                   " PA_IDADEMX, PA_IDADEMN, PA_SEXO, PA_QTDMAX, PA_ELETIVA, PA_SH, PA_SP, PA_SA,"
                                   " PA_TPREG) VALUES (?, ?, '7', 'CONSULTA', '0001', 'AB', 'PCA', 99, 1, 'I', 10, 'N',"
                                   " 0, 1.5, 9, '01;02')"),
                    {cmp, id});
            execSql(tr, QStringLiteral("INSERT INTO S_PATP VALUES (?, ?, '00', NULL)"), {cmp, id});
            execSql(tr, QStringLiteral("INSERT INTO S_PASRV VALUES (?, ?, '101', '001', NULL)"), {cmp, id});
            execSql(tr, QStringLiteral("INSERT INTO S_PACBO VALUES (?, ?, '225125', NULL)"), {cmp, id});
            execSql(tr, QStringLiteral("INSERT INTO S_PAREGR VALUES (?, ?, '0002')"), {cmp, id});
            // The S_COMPL_FEDERAL key is the procedure id followed by '7', the same digit seeded
            // as PA_DV above.
            execSql(tr,
                    QStringLiteral("INSERT INTO S_COMPL_FEDERAL VALUES (?, '355030', ?, '01', 1.25, 0, 0.5, '06',"
                                   " '000001')"),
                    {cmp, id + QStringLiteral("7")});
        }
        tr.commit();
    }
    void seedProgramming(const QString &cmp)
    {
        // The first S_IPU row fills every column; the second sets only a few, with IPU_QT_O 3. The
        // later column checks tell the two apart, and the history test deletes the second.
        execSql(tr,
                QStringLiteral("INSERT INTO S_IPU VALUES (?, '2077477', '030101001', '1', '4', 10, 10.5, 105, 8, 10.5,"
                               " 84, 7, 10.5, 73.5, ' ', 'A', 50, 52.5, 157.5)"),
                {cmp});
        execSql(tr,
                QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_STATUS)"
                               " VALUES (?, '2077477', '030100000', '2', '2', 3, '0')"),
                {cmp});
        tr.commit();
    }
    void seedValues(const QString &cmp)
    {
        // One S_VPA row, so the vpa member of kFull is 1, not 2.
        execSql(tr, QStringLiteral("INSERT INTO S_VPA VALUES (?, '030101001', 12, 2, 10, 1, 0, 0.5, 0.25, 0, 0)"),
                {cmp});
        tr.commit();
    }
    // Table and column names are pasted into the SQL with arg because they are fixed literals from
    // this file; only the competence is bound as a parameter.
    int rows(const char *table, const char *column, const QString &cmp)
    {
        return countRows(
            tr, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
            {cmp});
    }
    // The order here must match the member order of Counts, since the result is built by aggregate
    // initialisation.
    Counts counts(const QString &cmp)
    {
        return {rows("S_PA", "PA_CMP", cmp),
                rows("S_PROCED", "PA_CMP", cmp),
                rows("S_COMPL_FEDERAL", "FED_CMPT", cmp),
                rows("S_PATP", "PATP_CMP", cmp),
                rows("S_PASRV", "PASRV_CMP", cmp),
                rows("S_PACBO", "PACBO_CMP", cmp),
                rows("S_PAREGR", "REG_CMP", cmp),
                rows("S_IPU", "IPU_CMP", cmp),
                rows("S_VPA", "VPA_CMP", cmp)};
    }
    void seedMonth(const QString &cmp)
    {
        seedTables(cmp);
        seedProgramming(cmp);
        seedValues(cmp);
    }
};

// Two rows per table for the two seeded procedures, two S_IPU rows from seedProgramming, and one
// S_VPA row.
const Counts kFull{2, 2, 2, 2, 2, 2, 2, 2, 1};
const Counts kEmpty{0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST_F(Rollover, ForwardCopiesEverythingColumnForColumn)
{
    setCtr(QStringLiteral("200905"));
    seedMonth(QStringLiteral("200905"));
    // CTR_TIPO is changed after seeding, and the session checks below show Tipo_Gestao read back
    // as 'E'.
    execSql(tr, QStringLiteral("UPDATE S_CTR SET CTR_TIPO = 'E'"));
    tr.commit();
    ctx.session.Estado_Sistema = QStringLiteral("5.00.A");
    // The arguments are the year as text, the month as a number and the copy flag. Success commits
    // the transaction and shows no dialog.
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2009"), 6, true), RolloverResult::Done);
    EXPECT_FALSE(tr.active()); // committed
    EXPECT_TRUE(db.dialogs().entries().isEmpty());
    EXPECT_EQ(ctr(), QStringLiteral("200906"));
    EXPECT_EQ(counts(QStringLiteral("200906")), kFull);
    // The source competence still holds all of its rows, so the rollover copies rather than moves.
    EXPECT_EQ(counts(QStringLiteral("200905")), kFull);
    EXPECT_EQ(ctx.session.Competencia_Atual, QStringLiteral("200906"));
    EXPECT_EQ(ctx.session.Mes_Atual, QStringLiteral("06"));
    EXPECT_EQ(ctx.session.Ano_Atual, QStringLiteral("2009"));
    // For June 2009 the month abbreviation and the year are combined as JUN/2009.
    EXPECT_EQ(ctx.session.AnoMes, QStringLiteral("JUN/2009"));
    // The management condition follows the new competence (state manager from 200906 on).
    EXPECT_EQ(ctx.session.Tipo_Gestao, QStringLiteral("E"));
    EXPECT_EQ(ctx.session.Condicao_Gestao, QStringLiteral("EP"));

    // Copied rows equal their source in every column but the competence (read from the catalogue,
    // so that a column added later is checked too).
    for (const auto &[table, cmpCol] : {std::pair{"S_PA", "PA_CMP"},
                                        {"S_PROCED", "PA_CMP"},
                                        {"S_COMPL_FEDERAL", "FED_CMPT"},
                                        {"S_PATP", "PATP_CMP"},
                                        {"S_PASRV", "PASRV_CMP"},
                                        {"S_PACBO", "PACBO_CMP"},
                                        {"S_PAREGR", "REG_CMP"},
                                        {"S_VPA", "VPA_CMP"}}) {
        // Without this assertion an empty column list would turn every row into an empty string,
        // and the comparison would pass however badly the rows were copied.
        const QStringList cols = tableColumns(tr, QLatin1String(table));
        ASSERT_FALSE(cols.isEmpty()) << table;
        // Each row becomes its non-competence columns joined by '|', with NULL marked as <null> so
        // that it differs from an empty string. The list is sorted, so the order in which rows are
        // read does not matter.
        auto rowsOf = [&](const QString &cmp) {
            Query q(tr,
                    QStringLiteral("select * from %1 where %2 = ?").arg(QLatin1String(table), QLatin1String(cmpCol)));
            q.bind(0, cmp);
            q.open();
            QStringList out;
            while (q.next()) {
                QStringList v;
                for (const QString &c : cols)
                    if (c != QLatin1String(cmpCol)) v << (q.isNull(c) ? QStringLiteral("<null>") : q.rawStr(c));
                out << v.join(QLatin1Char('|'));
            }
            out.sort();
            return out;
        };
        EXPECT_EQ(rowsOf(QStringLiteral("200906")), rowsOf(QStringLiteral("200905"))) << table;
    }
    // Both copied S_PA rows must keep the five flag columns seeded by seedTables.
    EXPECT_EQ(
        countRows(tr, QStringLiteral("SELECT COUNT(*) FROM S_PA WHERE PA_CMP = '200906' AND PA_CNRAC = 'S'"
                                     " AND PA_ELETIVA = 'S' AND PA_DOC = '2' AND PA_PRINC = 'S' AND PA_SECUN = 'N'")),
        2);
    // The programming: produced and approved start empty.
    const char *same[] = {
        "SELECT COUNT(*) FROM S_IPU A JOIN S_IPU B ON B.IPU_PA = A.IPU_PA AND B.IPU_CMP = '200906'"
        " WHERE A.IPU_CMP = '200905' AND B.IPU_UID = A.IPU_UID AND B.IPU_TPFIN = A.IPU_TPFIN"
        " AND B.IPU_NAPU = A.IPU_NAPU AND B.IPU_QT_O = A.IPU_QT_O AND B.IPU_STATUS = A.IPU_STATUS"
        " AND B.IPU_QT_P IS NULL AND B.IPU_VL_P IS NULL AND B.IPU_QT_A IS NULL AND B.IPU_VL_A IS NULL"
        " AND B.IPU_AUX IS NULL",
        "SELECT COUNT(*) FROM S_IPU WHERE IPU_CMP = '200906' AND IPU_VU_O = 10.5 AND IPU_VL_O = 105"
        " AND IPU_PC_INCR = 50 AND IPU_VL_INCR = 52.5 AND IPU_TT_O = 157.5",
    };
    // Matched to same[] by index.
    const int expected[] = {2, 1};
    for (size_t i = 0; i < std::size(same); ++i)
        EXPECT_EQ(countRows(tr, QString::fromLatin1(same[i])), expected[i]) << same[i];
}

// The rollover copies the database first; the history stays with the competence it was made in
// (neither copied nor dropped), and the new competence starts with none.
TEST_F(Rollover, TheNewCompetenceStartsItsOwnHistory)
{
    setCtr(QStringLiteral("200905"));
    seedMonth(QStringLiteral("200905"));
    {
        // The deletion runs in a unit of work registered as a correction for 200905, so the old
        // competence has one history entry with one item before the rollover.
        UnitOfWork uow(tr);
        ArmazemProgramacao a(tr);
        a.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, QStringLiteral("200905")));
        a.exclui(QStringLiteral("200905"),
                 {QStringLiteral("2077477"), QStringLiteral("030100000"), QStringLiteral("2")});
        uow.commit();
    }
    ctx.session.Estado_Sistema = QStringLiteral("5.00.A");
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2009"), 6, true), RolloverResult::Done);
    // Made before the rollover changed anything, naming it.
    const QList<CopiaSeguranca> copias = Lista_Copias_Seguranca(db.dm().db().name());
    ASSERT_EQ(copias.size(), 1);
    EXPECT_EQ(copias.front().operacao, OperacaoCopia::Competencia);
    ReadScope leitura(tr);
    FiltroHistorico nova, velha;
    nova.cmp = QStringLiteral("200906");
    velha.cmp = QStringLiteral("200905");
    // The new competence has no entries, while the old one keeps its single entry and that entry's
    // single item.
    EXPECT_TRUE(Le_Historico(tr, nova).empty());
    const std::vector<EntradaHistorico> e = Le_Historico(tr, velha);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(Itens_Historico(tr, e.front().id).size(), 1u);
}

TEST_F(Rollover, UncheckedBoxCopiesOnlyTheLocalValues)
{
    setCtr(QStringLiteral("200905"));
    seedMonth(QStringLiteral("200905"));
    // The rules cache generation is read before the call, so the greater-than check shows the
    // rollover moved it on.
    const quint64 before = RulesCache::generation();
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2009"), 6, false), RolloverResult::Done);
    EXPECT_GT(RulesCache::generation(), before) << "cached rules must be dropped after a rollover";
    EXPECT_EQ(ctr(), QStringLiteral("200906"));
    // With the flag false, only the S_VPA row reaches 200906; S_IPU and the other tables stay
    // empty.
    EXPECT_EQ(counts(QStringLiteral("200906")), (Counts{0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(Rollover, CompetenceWithTablesButNoProgrammingGetsOnlyTheProgramming)
{
    setCtr(QStringLiteral("200905"));
    seedMonth(QStringLiteral("200905"));
    // The target already has one S_PA row and nothing else. Afterwards S_PA still has only that
    // row and the other tables are empty, while S_IPU and S_VPA are copied.
    execSql(tr, QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV) VALUES ('200906', '999999999', '9')"));
    tr.commit();
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2009"), 6, true), RolloverResult::Done);
    EXPECT_EQ(counts(QStringLiteral("200906")), (Counts{1, 0, 0, 0, 0, 0, 0, 2, 1}));
}

TEST_F(Rollover, SourceIsTheLatestProgrammedCompetenceNotTheCurrentOne)
{
    seedMonth(QStringLiteral("200903"));
    seedTables(QStringLiteral("200905")); // current month: tables imported, nothing programmed yet
    setCtr(QStringLiteral("200905"));
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2009"), 6, true), RolloverResult::Done);
    // 200905 has no S_IPU or S_VPA rows, so the two S_IPU rows and the S_VPA row in 200906 can
    // only come from 200903. The IPU_QT_O = 10 check confirms the fully seeded row among them.
    EXPECT_EQ(counts(QStringLiteral("200906")), kFull);
    EXPECT_EQ(countRows(tr, QStringLiteral("SELECT COUNT(*) FROM S_IPU WHERE IPU_CMP = '200906' AND IPU_QT_O = 10")),
              1);
}

TEST_F(Rollover, BackwardsToACompetenceWithDataOnlyMakesItCurrent)
{
    seedMonth(QStringLiteral("200811"));
    seedMonth(QStringLiteral("200905"));
    // The marked value is committed before the rollover; finding it on both 200811 rows afterwards
    // shows that the existing month was not overwritten.
    execSql(tr, QStringLiteral("UPDATE S_IPU SET IPU_QT_O = 77 WHERE IPU_CMP = '200811'"));
    tr.commit();
    setCtr(QStringLiteral("200905"));
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2008"), 11, true), RolloverResult::Done);
    EXPECT_EQ(ctr(), QStringLiteral("200811"));
    EXPECT_EQ(counts(QStringLiteral("200811")), kFull);
    EXPECT_EQ(countRows(tr, QStringLiteral("SELECT COUNT(*) FROM S_IPU WHERE IPU_CMP = '200811' AND IPU_QT_O = 77")),
              2);
    // The session field is checked after a backward move into 200811, where its value is 201208.
    EXPECT_EQ(ctx.session.Competencia_Corte_Compl, QStringLiteral("201208"));

    // Backwards into an empty month seeds it from the latest programming all the same.
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2007"), 1, true), RolloverResult::Done);
    EXPECT_EQ(counts(QStringLiteral("200701")), kFull);
}

TEST_F(Rollover, RefusalsWriteNothing)
{
    setCtr(QStringLiteral("200905"));
    seedMonth(QStringLiteral("200905"));
    // Both "209" and an empty year give ShortYear. Each refusal is only a result code:
    // Altera_Competencia shows no dialog, and the text comes from Texto_Recusa_Competencia.
    struct Case {
        const char *ano;
        int mes;
        RolloverResult result;
        const char *message;
    } cases[] = {
        {"2009", 5, RolloverResult::CurrentCompetence, "A Competência é a atual!"},
        {"209", 6, RolloverResult::ShortYear, "O Ano deve ter 4 digitos."},
        {"", 6, RolloverResult::ShortYear, "O Ano deve ter 4 digitos."},
    };
    for (const Case &c : cases) {
        // Dialogs are cleared on each pass, so the empty check covers only that call.
        db.dialogs().clearEntries();
        EXPECT_EQ(Altera_Competencia(ctx, QString::fromLatin1(c.ano), c.mes, true), c.result) << c.ano;
        EXPECT_EQ(Texto_Recusa_Competencia(c.result), QString::fromUtf8(c.message));
        EXPECT_TRUE(db.dialogs().entries().isEmpty());
        EXPECT_EQ(ctr(), QStringLiteral("200905"));
        // S_IPU still has only the two seeded rows after each refusal.
        EXPECT_EQ(countRows(tr, QStringLiteral("SELECT COUNT(*) FROM S_IPU")), 2);
    }
}

TEST_F(Rollover, EmptyControlTableGetsItsRowAndEmptyProgrammingCopiesNothing)
{
    // No setCtr here: S_CTR starts empty and the rollover inserts the row itself.
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2010"), 1, true), RolloverResult::Done);
    EXPECT_EQ(countRows(tr, QStringLiteral("SELECT COUNT(*) FROM S_CTR")), 1);
    EXPECT_EQ(ctr(), QStringLiteral("201001"));
    EXPECT_EQ(counts(QStringLiteral("201001")), kEmpty);
}

TEST_F(Rollover, AFailingCopyUndoesTheWholeRolloverButOccupationsMayFail)
{
    setCtr(QStringLiteral("200905"));
    seedMonth(QStringLiteral("200905"));
    // The occupations copy fails: the rest goes on.
    execSql(tr, QStringLiteral("INSERT INTO S_PACBO VALUES ('200906', '030101001', '225125', NULL)"));
    tr.commit();
    // A row already in S_PACBO for 200906 makes the occupations copy fail. The count stays at that
    // one row, yet every other table is filled and the result is still Done.
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2009"), 6, true), RolloverResult::Done);
    EXPECT_EQ(counts(QStringLiteral("200906")), (Counts{2, 2, 2, 2, 2, 1, 2, 2, 1}));

    // Any other failing copy leaves the competence and every table as they were.
    execSql(tr, QStringLiteral("INSERT INTO S_PROCED (PA_CMP, PA_ID, PA_DV) VALUES ('200907', '030101002', '7')"));
    tr.commit();
    // The seeded S_PROCED row for 200907 makes that copy throw DbError to the caller.
    EXPECT_THROW(Altera_Competencia(ctx, QStringLiteral("2009"), 7, true), DbError);
    // After the failure the transaction is not left open. The competence and the session stay at
    // 200906, and 200907 holds only the row inserted by the test.
    EXPECT_FALSE(tr.active());
    EXPECT_EQ(ctr(), QStringLiteral("200906"));
    EXPECT_EQ(counts(QStringLiteral("200907")), (Counts{0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ctx.session.Competencia_Atual, QStringLiteral("200906"));
}

// The upgrade opens the rollover on first-generation databases to reach 200801.
TEST(RolloverOldSchema, CopiesWhatTheFirstGenerationHas)
{
    TestDb db;
    AppContext ctx = db.ctx();
    Transaction &tr = db.tx();
    // The database is built as of December 2007, and only a few columns of each table are filled,
    // so the copy has to work on the columns this schema has.
    Cria_Banco(ctx, QDate(2007, 12, 1));
    execSql(tr,
            QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL) VALUES ('200712', '0101101', '1', 2.5)"));
    execSql(tr, QStringLiteral("INSERT INTO S_PATP (PATP_CMP, PATP_PA, PATP_TP) VALUES ('200712', '0101101', '00')"));
    execSql(tr, QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O) VALUES"
                               " ('200712', '2077477', '0101101', '1', 4)"));
    execSql(tr, QStringLiteral("INSERT INTO S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL) VALUES ('200712', '0101101', 3)"));
    tr.commit();
    // One row each in S_PA, S_PATP, S_IPU and S_VPA is copied into 200801, keeping its value.
    ASSERT_EQ(Altera_Competencia(ctx, QStringLiteral("2008"), 1, true), RolloverResult::Done);
    EXPECT_EQ(scalar(tr, QStringLiteral("SELECT CTR_MVM FROM S_CTR")).toString(), QStringLiteral("200801"));
    for (const char *sql : {"SELECT COUNT(*) FROM S_PA WHERE PA_CMP = '200801' AND PA_TOTAL = 2.5",
                            "SELECT COUNT(*) FROM S_PATP WHERE PATP_CMP = '200801'",
                            "SELECT COUNT(*) FROM S_IPU WHERE IPU_CMP = '200801' AND IPU_QT_O = 4",
                            "SELECT COUNT(*) FROM S_VPA WHERE VPA_CMP = '200801' AND VPA_TOTAL = 3"})
        EXPECT_EQ(countRows(tr, QString::fromLatin1(sql)), 1) << sql;
}

class RolloverWindow : public Rollover
{
protected:
    // Unlike the file-level lookups that throw, this one returns null, so the first test checks
    // all four pointers before using them.
    template <typename T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
};

TEST_F(RolloverWindow, OpensOnTheCurrentCompetenceAndRollsOver)
{
    setCtr(QStringLiteral("200912"));
    seedMonth(QStringLiteral("200912"));
    TFALT_CMP w(ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Altera Competência"));
    auto *mes = child<QComboBox>(w, "Mes_ComboBox");
    auto *ano = child<QLineEdit>(w, "Ano_Edit");
    auto *grava = child<QPushButton>(w, "Grava_BitBtn");
    auto *copia = child<QCheckBox>(w, "Copia_KWT_CheckBox");
    ASSERT_TRUE(mes && ano && grava && copia);
    // The window opens on the competence in S_CTR: twelve months with December selected, year
    // 2009, copy box checked and Grava enabled.
    EXPECT_EQ(mes->count(), 12);
    EXPECT_EQ(mes->currentText(), QStringLiteral("Dezembro"));
    EXPECT_EQ(ano->text(), QStringLiteral("2009"));
    EXPECT_TRUE(copia->isChecked());
    EXPECT_TRUE(grava->isEnabled());
    EXPECT_EQ(grava->text(), QStringLiteral("&Grava"));
    saveShot(w, QStringLiteral("TFALT_CMP"));

    // Only digits, at most four.
    EXPECT_EQ(ano->maxLength(), 4);
    ASSERT_NE(ano->validator(), nullptr);
    // validate takes a non-const QString, so each typed text is copied first. Every sample
    // contains a non-digit and must be Invalid.
    for (const char *typed : {"20a1", "2x", " 201"}) {
        QString t = QString::fromLatin1(typed);
        int pos = 0;
        EXPECT_EQ(ano->validator()->validate(t, pos), QValidator::Invalid) << typed;
    }

    // The current competence is refused and the window stays.
    ano->setText(QStringLiteral("2009"));
    // The window is shown so that isVisible can tell whether Grava closed it.
    w.show();
    db.dialogs().clearEntries();
    grava->click();
    // Choosing the current competence gives exactly one Information dialog, and the window stays
    // open with Grava still enabled.
    ASSERT_EQ(db.dialogs().entries().size(), 1);
    EXPECT_EQ(db.dialogs().entries().first().kind, MsgKind::Information);
    EXPECT_EQ(db.dialogs().lastText(), QStringLiteral("A Competência é a atual!"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(grava->isEnabled());

    ano->setText(QStringLiteral("2010"));
    // Index 0 is January. With the copy box unchecked, the result matches
    // UncheckedBoxCopiesOnlyTheLocalValues: the window is accepted and closed, and only S_VPA is
    // filled in 201001.
    mes->setCurrentIndex(0);
    copia->setChecked(false);
    grava->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(ctr(), QStringLiteral("201001"));
    EXPECT_EQ(counts(QStringLiteral("201001")), (Counts{0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(RolloverWindow, UnreadableMonthSelectsJanuaryAndNoMonthDisablesGrava)
{
    // The month part of 2009XX is not a number: January is selected and the year is still taken
    // from the first four characters.
    setCtr(QStringLiteral("2009XX"));
    TFALT_CMP w(ctx);
    EXPECT_EQ(child<QComboBox>(w, "Mes_ComboBox")->currentText(), QStringLiteral("Janeiro"));
    EXPECT_EQ(child<QLineEdit>(w, "Ano_Edit")->text(), QStringLiteral("2009"));
    // With no month selected, Grava is disabled.
    child<QComboBox>(w, "Mes_ComboBox")->setCurrentIndex(-1);
    EXPECT_FALSE(child<QPushButton>(w, "Grava_BitBtn")->isEnabled());

    execSql(tr, QStringLiteral("DELETE FROM S_CTR"));
    tr.commit();
    // With S_CTR empty, the year field is empty and Grava starts disabled.
    TFALT_CMP empty(ctx);
    EXPECT_FALSE(child<QPushButton>(empty, "Grava_BitBtn")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(empty, "Ano_Edit")->text().isEmpty());
}

TEST_F(RolloverWindow, DatabaseErrorIsShownAndTheWindowStays)
{
    setCtr(QStringLiteral("200905"));
    seedMonth(QStringLiteral("200905"));
    // A row already in S_PATP for 200906 makes the rollover fail with a database error.
    execSql(tr, QStringLiteral("INSERT INTO S_PATP VALUES ('200906', '030101001', '00', NULL)"));
    tr.commit();
    TFALT_CMP w(ctx);
    w.show();
    // Index 5 is June, counting from January at index 0.
    child<QComboBox>(w, "Mes_ComboBox")->setCurrentIndex(5);
    child<QPushButton>(w, "Grava_BitBtn")->click();
    // The failure gives exactly one Error dialog naming S_PATP. The window stays open with Grava
    // enabled, and the competence is unchanged.
    ASSERT_EQ(db.dialogs().entries().size(), 1);
    EXPECT_EQ(db.dialogs().entries().first().kind, MsgKind::Error);
    EXPECT_TRUE(db.dialogs().lastText().contains(QStringLiteral("S_PATP")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(child<QPushButton>(w, "Grava_BitBtn")->isEnabled());
    EXPECT_EQ(ctr(), QStringLiteral("200905"));
}

} // namespace
