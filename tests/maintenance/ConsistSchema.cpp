#include "ConsistSchema.h"
#include "db/core/Database.h"
#include "db/core/Query.h"

namespace pqx::test
{

void createConsistTables(Transaction &tr)
{
    for (const char *ddl : {
             "create table S_PROCED (PA_CMP CHAR(6) NOT NULL, PA_ID CHAR(9) NOT NULL, PA_DV CHAR(1) NOT NULL,"
             " PA_DC VARCHAR(60), PA_RUB CHAR(4), PA_CPX CHAR(4), PA_CTF CHAR(4), PA_ELETIVA CHAR(1),"
             " PA_SH DOUBLE PRECISION, PA_SP DOUBLE PRECISION, PA_SA DOUBLE PRECISION, PA_TPREG VARCHAR(10),"
             " constraint S_PROCED01 primary key (PA_CMP, PA_ID))",
             "create table S_COMPL_FEDERAL (FED_CMPT CHAR(6) NOT NULL, FED_IBGE CHAR(6) NOT NULL,"
             " FED_PROC CHAR(10) NOT NULL, FED_TIPO_VALOR CHAR(2) NOT NULL, FED_SA NUMERIC(6,2),"
             " FED_SH NUMERIC(6,2), FED_SP NUMERIC(6,2), FED_FINANC CHAR(2), FED_RUBRICA CHAR(6))",
             "create table S_PORTARIAPNRF (PROCEDIMENTO CHAR(10), COMP_INI CHAR(6), COMP_FIM CHAR(6),"
             " COMPLFEDERAL VARCHAR(30), COMPLFED_SP VARCHAR(30))",
         }) {
        execSql(tr, QString::fromUtf8(ddl));
        tr.commit();
    }
}

} // namespace pqx::test
