#pragma once
// Financial limit x programming: for one municipality and competence, the limit of each
// financing type beside the value programmed in the municipality's establishments.
#include "reports/core/Heading.h"

#include <memory>

namespace pqx
{

class Transaction;

// Competences that have limits, newest first.
QStringList limFinCompetencias(Transaction &tr);
// Municipalities with limits in the competence: "355030 - SAO PAULO".
QStringList limFinMunicipios(Transaction &tr, const QString &cmp);

enum class LimFinField { None, Competencia, Municipio };
// The checks of "Imprimir": the refusal message and where the focus goes, or None.
LimFinField checkLimFin(const QString &cmp, const QString &municipio, QString *message);

// The bar chart below the table: the limit and the programmed amount of each financing type side by
// side, a programmed amount over its limit in red and named so.
QVector<report::Item> Grafico_Limite_Financeiro(const report::DataSource &d, const QString &municipio,
                                                const QString &mask, double w, double h);

// The report, its query run with competence, "0", municipality, competence, municipality.
// municipioText is what the municipality box shows (its first six characters are the code).
std::unique_ptr<report::Report> buildLimFinReport(Transaction &tr, const ReportHeading &heading, const QString &cmp,
                                                  const QString &municipioText);

} // namespace pqx
