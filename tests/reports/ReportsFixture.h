/*
 * Builds a fresh database, replaces S_IPU, S_PRD and S_PA with their real definitions and seeds a
 * municipal profile, two municipalities and financing types "1" to "3" named PAB, MAC and FAEC.
 * The helpers insert single rows through bound parameters and leave committing to the test. Item
 * carries defaults, so a test states only the fields it checks.
 */
#pragma once
// A new database brought to the columns the reports read, with a profile, two municipalities,
// three financing types and helpers to add registry rows, procedures, limits, programming and
// follow-up rows.
#include "schema/core/CreateDatabase.h"
#include "db/core/Query.h"
#include "tests/support/RealSchema.h"
#include "tests/support/TestDb.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace pqx::test
{

class ReportsDb : public ::testing::Test
{
protected:
    TestDb t;

    void SetUp() override
    {
        AppContext ctx = t.ctx();
        Cria_Banco(ctx, QDate(2026, 3, 10)); // working competence 202603
        // The programming tables in their final form (nine-character codes, status, increments).
        for (const char *tabela : {"S_IPU", "S_PRD", "S_PA"}) {
            // Each drop is committed before the real tables are created in their place.
            execSql(t.tx(), QStringLiteral("drop table ") + QLatin1String(tabela));
            t.tx().commit();
        }
        createRealTables(t.tx(), {QStringLiteral("S_IPU"), QStringLiteral("S_PRD"), QStringLiteral("S_PA")});
        // Municipality 355030 is also the default of estab, so establishments belong to the
        // profile's municipality unless told otherwise.
        sql("update S_CTR set CTR_TIPO = 'M', CTR_NOME = 'SECRETARIA MUNICIPAL DE SAUDE', CTR_MN = '355030'");
        // CODUF and CODMUNIC together give 355030 and 350950.
        sql("insert into CADMUN (CODUF, CODMUNIC, NOME) values ('35', '5030', 'SAO PAULO')");
        sql("insert into CADMUN (CODUF, CODMUNIC, NOME) values ('35', '0950', 'CAMPINAS')");
        for (const auto &[it, d] : {std::pair{"1", "PAB"}, std::pair{"2", "MAC"}, std::pair{"3", "FAEC"}})
            sql("insert into S_CDN (CDN_TB, CDN_IT, CDN_DSCR) values ('48', :P1, :P2)",
                {QString::fromLatin1(it), QString::fromLatin1(d)});
        t.tx().commit();
        // Dialog entries from the set-up are cleared, so a test sees only those its own code
        // raises.
        t.dialogs().clearEntries();
    }

    void sql(const char *s, const QVariantList &params = {}) { execSql(t.tx(), QString::fromUtf8(s), params); }

    void estab(const QString &cmp, const QString &id, const QString &nome, const QString &mn = QStringLiteral("355030"))
    {
        sql("insert into S_UPS (UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_NMFN, UPS_MN) values (:P1, :P2, :P3, :P4, :P5)",
            {cmp, id, id, nome, mn});
    }
    void proc(const QString &cmp, const QString &id, const QString &dc)
    {
        sql("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_DC) values (:P1, :P2, '0', :P3)", {cmp, id, dc});
    }
    void limite(const QString &cmp, const QString &mn, const QString &tpfin, double valor, const QString &rub)
    {
        sql("insert into S_LF (LF_CMP, LF_MN, LF_FONTE, LF_VALOR, LF_RUBRICA, LF_TPFIN) values (:P1, :P2, '01', :P3, "
            ":P4, :P5)",
            {cmp, mn, valor, rub, tpfin});
    }
    struct Item {
        // Defaults: type "2", napu "4", one unit, status "0"; values stay 0 until set.
        QString cmp, uid, pa, tpfin = QStringLiteral("2"), napu = QStringLiteral("4");
        int qt = 1;
        double vu = 0, vl = 0, pc = 0, incr = 0;
        QString status = QStringLiteral("0");
    };
    void item(const Item &i)
    {
        // IPU_TT_O is written as value plus increment: vl 100 with incr 10 stores 110.
        sql("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O,"
            " IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O, IPU_STATUS) values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, "
            ":P10, :P11, :P12)",
            {i.cmp, i.uid, i.pa, i.tpfin, i.napu, i.qt, i.vu, i.vl, i.pc, i.incr, i.vl + i.incr, i.status});
    }
    void producao(const QString &cmp, const QString &uid, const QString &pa, int qt, double vl)
    {
        // Type "2", with one quantity and one value repeated across the _O, _P and _A columns.
        sql("insert into S_PRD (PRD_CMP, PRD_UID, PRD_PA, PRD_TPFIN, PRD_QT_O, PRD_QT_P, PRD_QT_A, PRD_VL_O, PRD_VL_P,"
            " PRD_VL_A) values (:P1, :P2, :P3, '2', :P4, :P5, :P6, :P7, :P8, :P9)",
            {cmp, uid, pa, qt, qt, qt, vl, vl, vl});
    }
};

// A program that reads our files back; empty when it is not installed.
inline QString peer(const char *name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

} // namespace pqx::test
