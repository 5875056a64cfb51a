#pragma once
// A database with the control and reference tables the status bar reads, in their current form
// (a database fresh from the template has none of them before its upgrade).
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

namespace pqx::test
{

class StatusDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *ddl : {
                 "CREATE TABLE S_CTR (CTR_MVM VARCHAR(6), CTR_TAB VARCHAR(10), CTR_TIPO CHAR(1), CTR_CODUNI "
                 "VARCHAR(7), "
                 "CTR_NOME VARCHAR(40), CTR_MN VARCHAR(6), CTR_CNS_ONLINE CHAR(1), CTR_DIR_CNS VARCHAR(100))",
                 "CREATE TABLE CADMUN (CODUF CHAR(2) NOT NULL, CODMUNIC CHAR(4) NOT NULL, NOME VARCHAR(40), "
                 "CONDIC CHAR(2), DTHABIL VARCHAR(6), AUX CHAR(1), PACTO VARCHAR(1), PLENO_ORIG VARCHAR(1), "
                 "ENVIA VARCHAR(1), CIB_KJS VARCHAR(1), ENVIA_RZOL VARCHAR(1), TP_MAC VARCHAR(1), "
                 "INI_PACTO VARCHAR(6), FIM_PACTO VARCHAR(6), INICIB_KJS VARCHAR(6), FIMCIB_KJS VARCHAR(6), "
                 "CONSTRAINT CADMUN01 PRIMARY KEY (CODUF, CODMUNIC))",
                 "CREATE TABLE S_CDN (CDN_TB CHAR(2) NOT NULL, CDN_IT VARCHAR(10) NOT NULL, CDN_DSCR VARCHAR(40), "
                 "CDN_AUX CHAR(1), CONSTRAINT S_CDN01 PRIMARY KEY (CDN_TB, CDN_IT))",
                 "CREATE TABLE S_PADET (DET_CMP CHAR(6), DET_PA CHAR(9), DET_COD CHAR(3))",
                 "CREATE TABLE ACESSO (USERNAME CHAR(15) NOT NULL, MODULO CHAR(10) NOT NULL, ROTINA CHAR(10) NOT NULL, "
                 "FUNCAO CHAR(10) NOT NULL, CONSTRAINT ACESSO01 PRIMARY KEY (USERNAME, MODULO, ROTINA, FUNCAO))",
             }) {
            execSql(db.tx(), QString::fromUtf8(ddl));
            db.tx().commit();
        }
    }

    void controle(const QString &mvm, const QString &tab, const QString &tipo, const QString &mn = "350950",
                  const QString &nome = "SECRETARIA MUNICIPAL")
    {
        execSql(db.tx(), "DELETE FROM S_CTR");
        execSql(db.tx(), "INSERT INTO S_CTR (CTR_MVM, CTR_TAB, CTR_TIPO, CTR_MN, CTR_NOME) VALUES (?, ?, ?, ?, ?)",
                {mvm, tab, tipo, mn, nome});
        db.tx().commit();
    }

    void municipio(const QString &plenoOrig, const QString &pacto, const QString &tpMac, const QString &ini,
                   const QString &fim)
    {
        execSql(db.tx(), "DELETE FROM CADMUN");
        execSql(db.tx(),
                "INSERT INTO CADMUN (CODUF, CODMUNIC, NOME, PLENO_ORIG, PACTO, TP_MAC, INI_PACTO, FIM_PACTO) "
                "VALUES ('35', '0950', 'CAMPINAS', ?, ?, ?, ?, ?)",
                {plenoOrig, pacto, tpMac, ini, fim});
        db.tx().commit();
    }

    TestDb db;
};

} // namespace pqx::test
