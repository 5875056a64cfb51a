#pragma once
// The five heading lines of every report (who issues it, from the manager profile) and the
// page header band they stand in.
#include "ui/core/Report.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace pqx
{

class Progress;
class Transaction;

struct ReportHeading {
    QStringList left;  // three lines
    QStringList right; // two lines
};

// From S_CTR: the manager's type and name and the state (and municipality) of the installation.
ReportHeading loadReportHeading(Transaction &tr);

// Adds the heading lines and the title (bold, 14 points, centred) to a page header band;
// returns the height they take, in mm.
double addHeading(report::Report &r, report::Band &band, const ReportHeading &h, const QString &title);

// A competence AAAAMM as "MM/AAAA".
QString competenciaMesAno(const QString &cmp);

// Money of a nullable numeric field (null is zero).
report::MoneyFn moneyField(const report::Report &r, const QString &name);

// Code -> name from a two-column query (codes and names trimmed); :CMP is bound unless cmp is null.
QHash<QString, QString> codeNames(Transaction &tr, const QString &sql, const QString &cmp = QString());

// Called once per row read: every thousand rows the gauge advances; true when the user asked to stop.
bool stopRequested(Progress *progress, qint64 &rows);

} // namespace pqx
