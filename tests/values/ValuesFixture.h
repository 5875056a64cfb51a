#pragma once
// The profile database plus what the limits, the complement and the copy of federal values
// read: the federal columns of S_VPA, S_COMPL_FEDERAL, S_PROCED and a few rubrics.
#include "tests/values/ProfileFixture.h"

namespace pqx::test
{

class ValuesDb : public ProfileDb
{
protected:
    void SetUp() override
    {
        ProfileDb::SetUp();
        for (const char *s :
             {"ALTER TABLE S_VPA ADD VPA_SA_GESTOR NUMERIC(15,2), ADD VPA_SH_GESTOR NUMERIC(15,2), "
              "ADD VPA_SP_GESTOR NUMERIC(15,2), ADD VPA_SA_FEDERAL NUMERIC(15,2), ADD VPA_SH_FEDERAL NUMERIC(15,2), "
              "ADD VPA_SP_FEDERAL NUMERIC(15,2)",
              "CREATE TABLE S_COMPL_FEDERAL (FED_CMPT CHAR(6) NOT NULL, FED_IBGE CHAR(6) NOT NULL, "
              "FED_PROC CHAR(10) NOT NULL, FED_TIPO_VALOR CHAR(2) NOT NULL, FED_SA NUMERIC(6,2), "
              "FED_SH NUMERIC(6,2), FED_SP NUMERIC(6,2), FED_FINANC CHAR(2), FED_RUBRICA CHAR(6))",
              "ALTER TABLE S_COMPL_FEDERAL ADD CONSTRAINT S_COMPL_FEDERAL01 PRIMARY KEY (FED_CMPT, FED_IBGE, "
              "FED_PROC, FED_TIPO_VALOR)",
              "INSERT INTO S_RUB (RUB_ID, RUB_DC) VALUES ('0401', 'CIRURGIAS ELETIVAS')",
              "INSERT INTO S_RUB (RUB_ID, RUB_DC) VALUES ('0602', 'TERAPIA RENAL')"}) {
            execSql(t.tx(), QString::fromLatin1(s));
            t.tx().commit();
        }
    }
    void setCompetencia(const QString &cmp)
    {
        execSql(t.tx(), QStringLiteral("update S_CTR set CTR_MVM = :C, CTR_MN = '350000'"), {cmp});
        t.tx().commit();
        t.session().Competencia_Atual = cmp;
    }
};

} // namespace pqx::test
