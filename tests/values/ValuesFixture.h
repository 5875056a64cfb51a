#pragma once
// The profile database plus what the limits, the complement and the copy of federal values
// read: the federal columns of S_VPA, S_COMPL_FEDERAL, S_PROCED and a few rubrics.
#include "tests/support/RealSchema.h"
#include "tests/values/ProfileFixture.h"

namespace pqx::test
{

class ValuesDb : public ProfileDb
{
protected:
    void SetUp() override
    {
        ProfileDb::SetUp();
        createRealTables(t.tx(), {QStringLiteral("S_COMPL_FEDERAL"), QStringLiteral("S_PROCED"),
                                  QStringLiteral("S_HIST"), QStringLiteral("S_HIST_ITEM")});
        for (const char *s :
             {"ALTER TABLE S_VPA ADD VPA_SA_GESTOR NUMERIC(15,2), ADD VPA_SH_GESTOR NUMERIC(15,2), "
              "ADD VPA_SP_GESTOR NUMERIC(15,2), ADD VPA_SA_FEDERAL NUMERIC(15,2), ADD VPA_SH_FEDERAL NUMERIC(15,2), "
              "ADD VPA_SP_FEDERAL NUMERIC(15,2)",
              "INSERT INTO S_RUB (RUB_ID, RUB_DC) VALUES ('0401', 'CIRURGIAS ELETIVAS')",
              "INSERT INTO S_RUB (RUB_ID, RUB_DC) VALUES ('0602', 'TERAPIA RENAL')"}) {
            execSql(t.tx(), QString::fromLatin1(s));
            t.tx().commit();
        }
    }
    // A procedure of S_PROCED: code of nine digits, check digit, elective flag, register types.
    void proced(const char *cmp, const char *id, const char *dv, const char *eletiva, const char *tpreg, double sa,
                double sh, double sp, const char *dc = "PROC")
    {
        execSql(t.tx(),
                QStringLiteral("insert into S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_RUB, PA_CTF, PA_ELETIVA, PA_SA, "
                               "PA_SH, PA_SP, PA_TPREG) values (:C, :I, :D, :N, '0401', '04', :E, :A, :H, :P, :T)"),
                {QString::fromLatin1(cmp), QString::fromLatin1(id), QString::fromLatin1(dv), QString::fromLatin1(dc),
                 QString::fromLatin1(eletiva), sa, sh, sp, QString::fromLatin1(tpreg)});
        t.tx().commit();
    }
    void setCompetencia(const QString &cmp)
    {
        execSql(t.tx(), QStringLiteral("update S_CTR set CTR_MVM = :C, CTR_MN = '350000'"), {cmp});
        t.tx().commit();
        t.session().Competencia_Atual = cmp;
    }
};

} // namespace pqx::test
