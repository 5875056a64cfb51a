#pragma once
// The modal preview of a report, with printing and the PDF, CSV and text exports.
#include "ui/core/Dialogs.h"
#include "ui/core/Report.h"

#include <functional>
#include <memory>

class QWidget;

namespace pqx::report
{

// Makes the report again from the database (its query is closed and opened again).
using ReportBuilder = std::function<std::unique_ptr<Report>()>;

// Shows the preview modally; every time the pages are produced (shown or printed) the builder
// is called again.
void showPreview(QWidget *parent, Dialogs &dialogs, const ReportBuilder &build);

// The exports offered by the preview. Each asks for a file name and reports a failure.
void exportPdf(Dialogs &dialogs, const Report &report, const QVector<Page> &pages);
void exportCsv(Dialogs &dialogs, const Report &report);
void exportText(Dialogs &dialogs, const QVector<Page> &pages);

} // namespace pqx::report
