#include "tests/exchange/ExchangeSchema.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "tests/programming/RulesSchema.h"

namespace pqx::test
{

void createExchangeTables(Transaction &tr, const QString &competencia)
{
    createRulesTables(tr);
    execSql(tr,
            QStringLiteral("create table S_PRD (PRD_CMP CHAR(6) NOT NULL, PRD_UID CHAR(7) NOT NULL, PRD_PA "
                           "VARCHAR(9) NOT NULL, PRD_TPFIN CHAR(1) NOT NULL, PRD_NAPU CHAR(1), PRD_QT_O INTEGER, "
                           "PRD_VU_O DOUBLE PRECISION, PRD_VL_O DOUBLE PRECISION, PRD_QT_P INTEGER, PRD_VU_P DOUBLE "
                           "PRECISION, PRD_VL_P DOUBLE PRECISION, PRD_QT_A INTEGER, PRD_VU_A DOUBLE PRECISION, "
                           "PRD_VL_A DOUBLE PRECISION, PRD_AUX CHAR(1), constraint S_PRD01 primary key (PRD_CMP, "
                           "PRD_UID, PRD_PA, PRD_TPFIN))"));
    tr.commit();
    execSql(tr, QStringLiteral("create table CADMUN (CODUF CHAR(2) NOT NULL, CODMUNIC CHAR(4) NOT NULL, NOME "
                               "VARCHAR(40), CONDIC CHAR(2), DTHABIL VARCHAR(6), AUX CHAR(1))"));
    tr.commit();
    execSql(tr, QStringLiteral("insert into S_CTR (CTR_MVM, CTR_TAB, CTR_TIPO) values (:C, '5.00.A', 'E')"),
            {competencia});
    tr.commit();
}

} // namespace pqx::test
