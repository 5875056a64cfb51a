#pragma once
#include "RulesSchema.h"
#include "db/core/Query.h"
#include "programming/core/RulesCache.h"
#include "programming/core/SqlRules.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>
#include <memory>

namespace pqx::test
{

// A database with the tables the rules read and the program-wide values they look at.
class RulesDb : public ::testing::Test
{
protected:
    TestDb t;
    AppContext ctx{t.ctx()};
    void SetUp() override
    {
        createRulesTables(t.tx());
        t.session().Estado_Sistema = QStringLiteral("5.00.A");
        t.session().Competencia_Atual = QStringLiteral("202603");
        t.session().Condicao_Gestao = QStringLiteral("PA");
    }
    // Inserts one row: values in the order of the columns named.
    void row(const char *table, const char *columns, const QVariantList &values)
    {
        QStringList marks;
        for (qsizetype i = 0; i < values.size(); ++i)
            marks << QStringLiteral(":P%1").arg(i);
        execSql(t.tx(),
                QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(QLatin1String(table), QLatin1String(columns), marks.join(QStringLiteral(", "))),
                values);
    }
    void commit() { t.tx().commit(); }
};

// Runs the same case on both roads.
enum class Road { Sql, Cache };
inline std::unique_ptr<RuleSource> makeRoad(Road r, AppContext &ctx)
{
    if (r == Road::Sql) return std::make_unique<SqlRules>(ctx);
    return std::make_unique<RulesCache>(ctx);
}
inline const char *roadName(Road r) { return r == Road::Sql ? "sql" : "cache"; }

} // namespace pqx::test
