#pragma once
// Physical-budget follow-up: programmed, presented and approved quantities and values of each
// procedure of the marked establishments, from a start competence on.
#include "reports/core/Heading.h"

#include <QSet>
#include <memory>

namespace pqx
{

class Progress;
class Transaction;

// The month count of the dialog: 0 or less, or not a number, counts as 1.
int acompMeses(const QString &text);
// The working competence moved back by n months ("202603", 6 -> "202509").
QString acompCompetenciaInicial(const QString &cmp, int meses);

// Rows of S_PRD from the start competence on (no upper bound) of the marked establishments,
// ordered by establishment, procedure and competence, with EST_NOME and PA_DESCR looked up in
// the working competence. False when cancelled.
bool loadAcomp(Transaction &tr, const QString &inicio, const QString &cmpTrabalho, const QSet<QString> &marcados,
               report::DataSource &out, Progress *progress = nullptr);

// The line chart that closes an establishment's rows (its last row is `ultima`): the quantities
// programmed, presented and approved of each month, summed over its procedures.
QVector<report::Item> Grafico_Acompanhamento(const report::DataSource &d, int ultima, double w, double h);

std::unique_ptr<report::Report> buildAcompReport(report::DataSource data, const ReportHeading &heading,
                                                 const QString &cmpTrabalho);

namespace msg
{
inline QString semProducao() { return QStringLiteral("Para essa seleção, não há Produção importada do KWT"); }
} // namespace msg

} // namespace pqx
