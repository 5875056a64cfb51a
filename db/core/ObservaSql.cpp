#include "db/core/ObservaSql.h"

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
    if (const ObservadorSql &fn = observador()) fn(sql);
}

} // namespace pqx
