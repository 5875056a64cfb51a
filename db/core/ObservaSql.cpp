#include "db/core/ObservaSql.h"

#include <QRegularExpression>

namespace pqx
{
namespace
{
ObservadorSql &observador()
{
    static ObservadorSql fn;
    return fn;
}
} // namespace

void Define_Observador_Sql(ObservadorSql fn) { observador() = std::move(fn); }

void Observa_Sql(const QString &sql)
{
    const ObservadorSql &fn = observador();
    if (!fn) return;
    // The accounts' statements carry a password as a literal: no listener ever sees it.
    static const QRegularExpression senha(QStringLiteral("(PASSWORD\\s+)'(?:[^']|'')*'"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (sql.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive)) {
        QString oculto = sql;
        oculto.replace(senha, QStringLiteral("\\1'***'"));
        fn(oculto);
        return;
    }
    fn(sql);
}

} // namespace pqx
