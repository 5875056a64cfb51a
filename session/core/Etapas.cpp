/*
 * Records and reads one S_ETAPA row per competence and kind of work. Writes use update-or-insert
 * matching (ETA_CMP, ETA_TIPO), so each run replaces the last one. Both reading and writing do
 * nothing when the table is missing.
 */
#include "session/core/Etapas.h"
#include "base/Session.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"

namespace pqx
{

void Registra_Etapa(Transaction &tr, const QString &cmp, Etapa etapa, const QString &usuario, qint64 quantidade,
                    const QString &resumo)
{
    // Checked on every call, so a database without the table records nothing and raises nothing.
    if (!tableExists(tr, QStringLiteral("S_ETAPA"))) return;
    Query q(tr);
    q.add(QStringLiteral("update or insert into S_ETAPA (ETA_CMP, ETA_TIPO, ETA_DATA, ETA_USUARIO, ETA_QTD,"));
    q.add(QStringLiteral("ETA_RESUMO)"));
    q.add(QStringLiteral("values (:CMP, :TIPO, :DATA, :USUARIO, :QTD, :RESUMO) matching (ETA_CMP, ETA_TIPO)"));
    // cmp is trimmed, so padded and plain competences share a row. usuario is cut to 15 characters
    // and resumo to 200.
    q.bind(QStringLiteral("CMP"), cmp.trimmed())
        .bind(QStringLiteral("TIPO"), int(etapa))
        .bind(QStringLiteral("DATA"), QDateTime::currentDateTime())
        .bind(QStringLiteral("USUARIO"), usuario.trimmed().left(15))
        .bind(QStringLiteral("QTD"), quantidade)
        .bind(QStringLiteral("RESUMO"), resumo.left(200));
    q.exec();
}

bool Registra_Etapa(AppContext &ctx, const QString &cmp, Etapa etapa, qint64 quantidade, const QString &resumo)
{
    try {
        // Only DbError becomes false; any other exception still propagates.
        UnitOfWork uow(ctx.dm.tx());
        Registra_Etapa(ctx.dm.tx(), cmp, etapa, ctx.session.LM_USERNAME, quantidade, resumo);
        uow.commit();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

QHash<int, RegistroEtapa> Le_Etapas(Transaction &tr, const QString &cmp)
{
    QHash<int, RegistroEtapa> out;
    if (!tableExists(tr, QStringLiteral("S_ETAPA"))) return out;
    Query q(tr);
    q.add(QStringLiteral(
        "select ETA_TIPO, ETA_DATA, ETA_USUARIO, ETA_QTD, ETA_RESUMO from S_ETAPA where ETA_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp.trimmed());
    q.open();
    while (q.next())
        out.insert(int(q.integer(0)),
                   RegistroEtapa{q.value(1).toDateTime(), q.str(2).trimmed(), q.integer(3), q.str(4).trimmed()});
    q.close();
    return out;
}

} // namespace pqx
