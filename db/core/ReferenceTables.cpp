#include "db/core/ReferenceTables.h"
#include "db/core/Database.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"

#include <atomic>

namespace pqx
{

namespace
{
std::atomic<quint64> g_generation{1};

void bump(Transaction &tr)
{
    Query q(tr, QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(kGeradorTabelasReferencia)));
    q.first();
}
} // namespace

void Tabelas_Referencia_Alteradas() { ++g_generation; }
quint64 Geracao_Tabelas_Referencia() { return g_generation.load(); }

void Marca_Tabelas_Referencia(Transaction &tr)
{
    try {
        bump(tr);
    } catch (const DbError &) {
        // No generator (a database not yet started by this version): readers always reload.
    }
}

void Tabelas_Referencia_Gravadas(Database &db)
{
    ++g_generation;
    if (!db.isOpen()) return;
    try {
        Transaction t(db);
        bump(t);
        t.commit();
    } catch (const DbError &) {
    } catch (const Cancelado &) {
        // A stop signal refuses the commit; the generator moved all the same (it ignores transactions).
    }
}

QString Marcador_Tabelas_Referencia(Database &db)
{
    if (!db.isOpen()) return QString();
    try {
        Transaction t(db); // short: the monitoring snapshot is not kept by a long transaction
        Query q(t, QStringLiteral("select gen_id(%1, 0), (select MON$CREATION_DATE from MON$DATABASE) "
                                  "from RDB$DATABASE")
                       .arg(QLatin1String(kGeradorTabelasReferencia)));
        if (!q.first()) return QString();
        const QString m = q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        q.close();
        t.commit();
        return m;
    } catch (const DbError &) {
        return QString();
    }
}

} // namespace pqx
