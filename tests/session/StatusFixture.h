#pragma once
// A database with the control and reference tables the status bar reads, in their current form
// (a database fresh from the template has none of them before its upgrade).
#include "db/core/Query.h"
#include "tests/support/RealSchema.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

namespace pqx::test
{

class StatusDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createRealTables(db.tx(), {QStringLiteral("S_CTR"), QStringLiteral("CADMUN"), QStringLiteral("S_CDN"),
                                   QStringLiteral("S_PADET"), QStringLiteral("ACESSO")});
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
