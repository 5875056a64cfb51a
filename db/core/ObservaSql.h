#pragma once
// One listener may see the text of every statement the db layer prepares: the check that each
// operation touches only the tables its role may (pqxzel-cli with PQXZEL_RASTRO_SQL). Nothing
// else listens; with no listener the cost is one test of an empty function.
#include <QString>
#include <functional>

namespace pqx
{

using ObservadorSql = std::function<void(const QString &sql)>;
void Define_Observador_Sql(ObservadorSql fn);
void Observa_Sql(const QString &sql);

} // namespace pqx
