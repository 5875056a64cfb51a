/*
 * Gives each test a fresh database with the rule tables and a competence of 202603. It also points
 * PQXZEL_REPORT_DIR at a temporary folder that is deleted along with the fixture. Each insert
 * helper commits at once, so the rows are visible to the second connection that items reads
 * through. That reading therefore shows only what the code under test has committed. report reads
 * a file written into the test's folder and decodes it with fromAnsi.
 */
#pragma once
// The rule tables in their final form, small helpers to fill them, and a report folder of the
// test's own.
#include "RulesSchema.h"
#include "base/Encoding.h"
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pqx::test
{

class CorrectionsDb : public ::testing::Test
{
protected:
    TestDb t;
    // QTemporaryDir creates its folder on construction and removes it, with any reports, when the
    // fixture is destroyed.
    QTemporaryDir reports;
    void SetUp() override
    {
        createRulesTables(t.tx());
        qputenv("PQXZEL_REPORT_DIR", reports.path().toLocal8Bit());
        t.session().Competencia_Atual = QStringLiteral("202603");
    }
    // The variable is unset so code running after this test does not write reports into the
    // deleted folder.
    void TearDown() override { qunsetenv("PQXZEL_REPORT_DIR"); }

    // The defaults give a non-CNRAC, non-elective procedure with total 10, rule 0001 and
    // complexity MC; only cmp, id and ctf vary in most tests.
    void pa(const char *cmp, const char *id, const char *ctf, const char *cnrac = "N", const char *eletiva = "N",
            const char *doc = "", double total = 10, const char *dc = "PROC", const char *rub = "0001",
            const char *cpx = "MC")
    {
        execSql(t.tx(),
                QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL, PA_DC, PA_RUB, PA_CPX, PA_CTF, "
                               "PA_CNRAC, PA_ELETIVA, PA_DOC) values (:C, :I, '0', :T, :D, :R, :X, :F, :N, :E, :O)"),
                {QString::fromLatin1(cmp), QString::fromLatin1(id), total, QString::fromLatin1(dc),
                 QString::fromLatin1(rub), QString::fromLatin1(cpx), QString::fromLatin1(ctf),
                 QString::fromLatin1(cnrac), QString::fromLatin1(eletiva), QString::fromLatin1(doc)});
        t.tx().commit();
    }
    void ipu(const char *cmp, const char *uid, const char *pa, const char *tpfin, const char *napu = "4", double vu = 1)
    {
        execSql(t.tx(),
                QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_VU_O) "
                               "values (:C, :U, :P, :T, :N, :V)"),
                {QString::fromLatin1(cmp), QString::fromLatin1(uid), QString::fromLatin1(pa),
                 QString::fromLatin1(tpfin), QString::fromLatin1(napu), vu});
        t.tx().commit();
    }
    void regra(const char *cmp, const char *pa, const char *r)
    {
        // No column list is given, so the values must follow the table's column order: competence,
        // procedure, rule.
        execSql(t.tx(), QStringLiteral("insert into S_PAREGR values (:C, :P, :R)"),
                {QString::fromLatin1(cmp), QString::fromLatin1(pa), QString::fromLatin1(r)});
        t.tx().commit();
    }
    void ups(const char *cmp, const char *id)
    {
        execSql(t.tx(), QStringLiteral("insert into S_UPS (UPS_CMP, UPS_ID, UPS_UNIDADE_ID) values (:C, :I, :I)"),
                {QString::fromLatin1(cmp), QString::fromLatin1(id)});
        t.tx().commit();
    }
    // "UID PA TPFIN NAPU" of every item of a competence, as another connection sees them.
    QStringList items(const char *cmp)
    {
        // A separate connection only sees committed rows, so uncommitted work in t.tx() does not
        // show up here.
        auto other = t.secondConnection();
        Query q(other->tx(), QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU from S_IPU where "
                                            "IPU_CMP = :C order by IPU_UID, IPU_PA, IPU_TPFIN"));
        q.bind(0, QString::fromLatin1(cmp));
        QStringList out;
        q.open();
        while (q.next())
            out << QStringList{q.str(QStringLiteral("IPU_UID")), q.str(QStringLiteral("IPU_PA")),
                               q.str(QStringLiteral("IPU_TPFIN")), q.str(QStringLiteral("IPU_NAPU"))}
                       .join(QLatin1Char(' '));
        return out;
    }
    QString report(const QString &name)
    {
        QFile f(reports.filePath(name));
        // A missing or unreadable report yields an empty string.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return fromAnsi(f.readAll());
    }
};

} // namespace pqx::test
