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
              "CREATE TABLE S_PROCED (PA_CMP CHAR(6) NOT NULL, PA_ID CHAR(9) NOT NULL, PA_DV CHAR(1) NOT NULL, "
              "PA_DC VARCHAR(60), PA_RUB CHAR(4), PA_CPX CHAR(4), PA_CTF CHAR(4), PA_IDADEMX INTEGER, "
              "PA_IDADEMN INTEGER, PA_SEXO CHAR(1), PA_QTDMAX INTEGER, PA_ELETIVA CHAR(1), PA_SH DOUBLE PRECISION, "
              "PA_SP DOUBLE PRECISION, PA_SA DOUBLE PRECISION, PA_TPREG VARCHAR(10))",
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
