/*
 * Reads and writes the control record S_CTR in the transaction the object was given. le and
 * registro take the first row the select returns and trim each field. define updates every row and
 * inserts one only when the update touched none. Competencia_Trabalho wraps le in a ReadScope on
 * the shared transaction and turns any DbError into an empty string.
 */
#include "schema/core/CompetenciaTrabalho.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"

namespace pqx
{

QString CompetenciaTrabalho::le()
{
    Query q(m_tr, QStringLiteral("select CTR_MVM from S_CTR"));
    // With no row, first() is false and the result is an empty string.
    const QString cmp = q.first() ? q.str(QStringLiteral("CTR_MVM")).trimmed() : QString();
    q.close();
    return cmp;
}

void CompetenciaTrabalho::define(const QString &cmp)
{
    Query q(m_tr, QStringLiteral("update S_CTR set CTR_MVM = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    q.exec();
    // The update has no where clause, so it sets every row. Zero affected rows means the table is
    // empty, and only then is the control row inserted.
    if (q.rowsAffected() > 0) return;
    Query i(m_tr, QStringLiteral("insert into S_CTR (CTR_MVM) values (:CMP)"));
    i.bind(QStringLiteral("CMP"), cmp);
    i.exec();
}

std::optional<RegistroControle> CompetenciaTrabalho::registro()
{
    Query q(m_tr, QStringLiteral("select CTR_MVM, CTR_MN, CTR_TIPO, CTR_TAB, CTR_NOME from S_CTR"));
    // An empty S_CTR gives nullopt; otherwise only the first row is read.
    if (!q.first()) return std::nullopt;
    RegistroControle r;
    r.competencia = q.str(QStringLiteral("CTR_MVM")).trimmed();
    r.municipio = q.str(QStringLiteral("CTR_MN")).trimmed();
    r.tipo = q.str(QStringLiteral("CTR_TIPO")).trimmed();
    r.versaoTabela = q.str(QStringLiteral("CTR_TAB")).trimmed();
    r.nomeGestor = q.str(QStringLiteral("CTR_NOME")).trimmed();
    q.close();
    return r;
}

QString Competencia_Trabalho(AppContext &ctx)
{
    QString cmp;
    try {
        ReadScope leitura(ctx.dm.tx());
        cmp = CompetenciaTrabalho(leitura.tx()).le();
    } catch (const DbError &) {
    }
    return cmp;
}

} // namespace pqx
