/*
 * Builds on RulesDb by adding the consistency tables and fixing the session's competence,
 * management condition and type, and installation municipality. The rules cache is then cleared so
 * that rules cached under earlier values are not reused. The helpers insert units, procedures and
 * programmed items through the inherited row, read an item's status back, and run the check with a
 * progress object. The findings come back flattened to "unit;procedure;message" strings, so tests
 * can compare whole lists.
 */
#pragma once
// A small world for the consistency check: the rule tables, the values tables, one procedure
// table and a registered establishment, with session values that skip the management table.
#include "ConsistSchema.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "maintenance/core/Consistencia.h"
#include "programming/core/RulesCache.h"
#include "tests/programming/RulesFixture.h"
#include "ui/core/Progress.h"

namespace pqx::test
{

class ConsistDb : public RulesDb
{
protected:
    void SetUp() override
    {
        // The base tables and transaction must exist before the consistency tables are created in
        // that transaction.
        RulesDb::SetUp();
        createConsistTables(t.tx());
        Session &s = t.session();
        s.Competencia_Atual = kCmp;
        s.Condicao_Gestao = QStringLiteral("EP");
        s.Tipo_Gestao = QStringLiteral("M");
        s.Municipio_Instalacao = QStringLiteral("355030");
        // The cache is cleared after the session values change, so the next rules read uses them.
        RulesCache::invalidate();
    }

    static inline const QString kCmp = QStringLiteral("202603");

    void ups(const QString &id, const QString &cmp = kCmp)
    {
        // The unit id also fills UPS_UNIDADE_ID, and the type is always "05".
        row("S_UPS", "UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_TP", {cmp, id, id, QStringLiteral("05")});
    }
    void pa(const QString &code, const QString &ctf, const QString &cmp = kCmp)
    {
        row("S_PA", "PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF",
            {cmp, code, QStringLiteral("0"), QStringLiteral("PROC ") + code, ctf});
    }
    // A programmed item with consistent totals and no increment.
    void ipu(const QString &uid, const QString &code, const QString &tpfin, const QString &napu, int qt = 1,
             double vu = 10, const QString &status = QStringLiteral("0"), const QString &cmp = kCmp)
    {
        // IPU_VL_O is qt * vu, so quantity 3 at 10 is stored as 30, which matches the totals the
        // check recomputes.
        row("S_IPU",
            "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS, IPU_PC_INCR",
            {cmp, uid, code, tpfin, napu, qt, vu, qt * vu, status, 0.0});
    }
    QString status(const QString &uid, const QString &code, const QString &tpfin)
    {
        Query q(t.tx());
        q.add(QStringLiteral("select IPU_STATUS from S_IPU where IPU_CMP = :C and IPU_UID = :U and IPU_PA = :P"
                             " and IPU_TPFIN = :F"));
        q.bind(QStringLiteral("C"), kCmp).bind(QStringLiteral("U"), uid).bind(QStringLiteral("P"), code);
        q.bind(QStringLiteral("F"), tpfin);
        // "?" stands for a missing row. The commit after close ends the read so later writes start
        // a fresh transaction.
        const QString s = q.first() ? q.str(QStringLiteral("IPU_STATUS")) : QStringLiteral("?");
        q.close();
        t.tx().commit();
        return s;
    }
    ResultadoConsistencia run()
    {
        NullProgress p;
        return Executa_Consistencia(ctx, p);
    }
    static QStringList messages(const ListaAchados &l)
    {
        QStringList out;
        for (const Achado &a : l)
            out << a.unidade + QLatin1Char(';') + a.procedimento + QLatin1Char(';') + a.mensagem;
        return out;
    }
};

} // namespace pqx::test
