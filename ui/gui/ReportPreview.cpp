/*
 * Shows a report in Qt's modal print preview and offers printing plus PDF, CSV and text exports
 * from its toolbar. showPreview builds the report through a wrapped builder that shows any
 * std::exception as an error. It paginates the report and repaints from a fresh build every time
 * the preview asks for pages. The export buttons work on whatever report and pages the last
 * successful build left. Each export asks for a file name, adds the extension and passes a failure
 * to Dialogs.
 */
#include "ui/gui/ReportPreview.h"
#include "base/Falha.h"
#include "base/OutputFile.h"
#include "ui/paint/ReportPainter.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace pqx::report
{

namespace
{

// An empty path, meaning the dialog was cancelled, stays empty. The check ignores case, so "a.PDF"
// is kept as it is and "a" becomes "a.pdf".
QString withSuffix(QString path, const QString &suffix)
{
    if (!path.isEmpty() && !path.endsWith(suffix, Qt::CaseInsensitive)) path += suffix;
    return path;
}

// Paints every page on a printer set up by setupDevice.
void printPages(QPrinter &printer, const QVector<Page> &pages)
{
    // Full-page mode puts the painter's origin at the paper corner, matching the zero margins from
    // setupDevice. If begin fails, nothing is painted and no message is shown.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) return;
    const double dpm = printer.resolution() / 25.4;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) printer.newPage();
        paintPage(p, pages[i], dpm);
    }
    p.end();
}

// The writers' message names the file and the cause.
void failed(Dialogs &dialogs, const QString &why) { dialogs.error(why); }

} // namespace

void exportPdf(Dialogs &dialogs, const Report &report, const QVector<Page> &pages)
{
    const QString path = withSuffix(
        dialogs.saveFile(QStringLiteral("Salvar PDF"), QStringLiteral("Arquivo PDF (*.pdf)")), QStringLiteral(".pdf"));
    if (path.isEmpty()) return;
    QString why;
    try {
        // writePdf reports its own errors through why; a Cancelado thrown while writing ends the
        // export with no message.
        if (!writePdf(report, pages, path, &why)) failed(dialogs, why);
    } catch (const Cancelado &) {
        // the program is closing on a signal: the file is not written
    }
}

void exportCsv(Dialogs &dialogs, const Report &report)
{
    const QString path =
        withSuffix(dialogs.saveFile(QStringLiteral("Exportar CSV"), QStringLiteral("Arquivo CSV (*.csv)")),
                   QStringLiteral(".csv"));
    if (path.isEmpty()) return;
    try {
        // OutputError carries its own message, which is shown as it is.
        writeTextFileAnsi(path, toCsv(report));
    } catch (const OutputError &e) {
        failed(dialogs, e.message());
    }
}

void exportText(Dialogs &dialogs, const QVector<Page> &pages)
{
    const QString path =
        withSuffix(dialogs.saveFile(QStringLiteral("Exportar Texto"), QStringLiteral("Arquivo texto (*.txt)")),
                   QStringLiteral(".txt"));
    if (path.isEmpty()) return;
    try {
        writeTextFileAnsi(path, toText(pages));
    } catch (const OutputError &e) {
        failed(dialogs, e.message());
    }
}

void showPreview(QWidget *parent, Dialogs &dialogs, const ReportBuilder &rawBuild)
{
    // A failure while reading (a database error) is shown; the window stays.
    const ReportBuilder build = [&]() -> std::unique_ptr<Report> {
        try {
            std::unique_ptr<Report> r = rawBuild();
            if (r) dispoeColunas(*r);
            return r;
        } catch (const std::exception &e) {
            dialogs.error(QString::fromUtf8(e.what()));
            return nullptr;
        }
    };
    std::unique_ptr<Report> report = build();
    // If the first build fails, no preview opens.
    if (!report) return;
    QVector<Page> pages = report->paginate();

    QPrinter printer(QPrinter::HighResolution);
    setupDevice(printer, report->page);
    printer.setDocName(report->title);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("Preview"));
    dlg.setWindowTitle(report->title);
    // Each paint request rebuilds and repaginates. If the rebuild fails, the previous report and
    // pages are painted again. The lambdas capture report and pages by reference; dlg is declared
    // after them, so it is destroyed first and the lambdas never outlive those locals.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter *p) {
        if (std::unique_ptr<Report> again = build()) {
            report = std::move(again);
            pages = report->paginate();
        }
        printPages(*p, pages);
    });
    // The export actions are added only when the preview has a toolbar.
    if (QToolBar *bar = dlg.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("ExportPdf_Action"));
        pdf->setToolTip(QStringLiteral("Salvar em PDF"));
        // Reads report and pages at click time, so the export uses the latest rebuild.
        QObject::connect(pdf, &QAction::triggered, &dlg, [&] { exportPdf(dialogs, *report, pages); });
        QAction *csv = bar->addAction(QStringLiteral("CSV"));
        csv->setObjectName(QStringLiteral("ExportCsv_Action"));
        csv->setToolTip(QStringLiteral("Exportar em CSV (separado por \";\")"));
        QObject::connect(csv, &QAction::triggered, &dlg, [&] { exportCsv(dialogs, *report); });
        QAction *txt = bar->addAction(QStringLiteral("Texto"));
        txt->setObjectName(QStringLiteral("ExportText_Action"));
        txt->setToolTip(QStringLiteral("Exportar em texto"));
        QObject::connect(txt, &QAction::triggered, &dlg, [&] { exportText(dialogs, pages); });
    }
    // Qt's preview leaves its zoom, page number and page view unnamed for a screen reader.
    for (QComboBox *c : dlg.findChildren<QComboBox *>())
        c->setAccessibleName(QStringLiteral("Ampliação"));
    // The page-number line edit is the only one named; the line edit inside an editable combo box,
    // the zoom, is skipped by its parent check.
    for (QLineEdit *e : dlg.findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(e->parentWidget())) e->setAccessibleName(QStringLiteral("Página"));
    for (QGraphicsView *v : dlg.findChildren<QGraphicsView *>())
        v->setAccessibleName(QStringLiteral("Páginas do relatório"));
    dlg.resize(900, 700);
    dlg.exec();
}

} // namespace pqx::report
