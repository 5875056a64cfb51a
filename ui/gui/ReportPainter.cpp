/*
 * Draws laid-out report pages with QPainter and writes them to a PDF. Item positions and sizes are
 * in millimetres and are multiplied by a dots-per-millimetre factor, so one painting routine
 * serves any resolution. setupDevice gives a device the report's paper size with zero margins, so
 * page coordinates start at the paper's corner. writePdf puts these together for a whole report,
 * and a static initializer hands it to setPdfWriter when the program loads.
 */
#include "ui/gui/ReportPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace pqx::report
{

namespace
{

// Builds the QFont for a report font. The style hint picks a typewriter face for any family whose
// name contains "Courier" and a sans-serif face for every other family.
QFont qfont(const Font &f)
{
    QFont q(f.family);
    q.setPointSizeF(f.points);
    q.setBold(f.bold);
    // Arial and Courier New are not on every machine: fall back to a look-alike.
    q.setStyleHint(f.family.contains(QLatin1String("Courier")) ? QFont::TypeWriter : QFont::SansSerif);
    return q;
}

} // namespace

// Paints one page. dpm is device dots per millimetre; at 600 dpi it is 600 / 25.4 ≈ 23.62, so the
// 0.2 mm pen is about 4.7 dots wide. The painter state is saved and restored, so the caller's pen
// and font come back unchanged.
void paintPage(QPainter &p, const Page &page, double dpm)
{
    // One QFont and its metrics per font used, instead of one per item.
    struct Cached {
        QFont font;
        QFontMetricsF metrics;
    };
    // Owned here and freed by qDeleteAll before returning; currentKey avoids calling setFont again
    // when consecutive items share a font.
    QHash<QString, Cached *> fonts;
    QString currentKey;
    p.save();
    p.setPen(QPen(Qt::black, 0.2 * dpm));
    for (const PlacedBand &b : page.bands) {
        for (const Item &it : b.items) {
            if (it.kind == Element::Line) {
                // Text items change the pen colour, so each line sets the black pen again.
                p.setPen(QPen(Qt::black, 0.2 * dpm));
                p.drawLine(QPointF(it.x * dpm, it.y * dpm), QPointF((it.x + it.w) * dpm, (it.y + it.h) * dpm));
                continue;
            }
            // The key joins family, size and weight; for example Arial at 10 points, bold, gives
            // "Arial10b".
            const QString key = it.font.family + QString::number(it.font.points) + (it.font.bold ? u'b' : u'n');
            Cached *c = fonts.value(key);
            if (!c) {
                QFont f = qfont(it.font);
                c = new Cached{f, QFontMetricsF(f, p.device())};
                fonts.insert(key, c);
            }
            if (key != currentKey) {
                p.setFont(c->font);
                currentKey = key;
            }
            p.setPen(it.font.color.isEmpty() ? QColor(Qt::black) : QColor(it.font.color));
            double x = it.x * dpm;
            // Width is measured only for non-left alignment. For example, at dpm 23.62 with x 10,
            // w 50 and a text 236 dots wide, Right gives 60 × 23.62 − 236 ≈ 1181 and Center gives
            // 35 × 23.62 − 118 ≈ 709.
            if (it.align != Align::Left) {
                const double tw = c->metrics.horizontalAdvance(it.text);
                x = it.align == Align::Right ? (it.x + it.w) * dpm - tw : (it.x + it.w / 2) * dpm - tw / 2;
            }
            // drawText places the baseline at the point, so adding the ascent puts the top of the
            // text at the item's y.
            p.drawText(QPointF(x, it.y * dpm + c->metrics.ascent()), it.text);
        }
    }
    qDeleteAll(fonts);
    p.restore();
}

void setupDevice(QPagedPaintDevice &device, const PageSetup &setup)
{
    device.setPageLayout(QPageLayout(QPageSize(setup.size == PageSetup::A4 ? QPageSize::A4 : QPageSize::Letter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

// The PDF goes through QSaveFile, so the file at path is replaced only if commit succeeds. On
// failure it returns false and sets *error, which may be null.
bool writePdf(const Report &report, const QVector<Page> &pages, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(report.title);
        pdf.setCreator(QStringLiteral("pqxzel"));
        pdf.setResolution(600);
        setupDevice(pdf, report.page);
        QPainter p;
        if (!p.begin(&pdf)) {
            file.cancelWriting();
            if (error) *error = QStringLiteral("não foi possível iniciar o PDF");
            return false;
        }
        const double dpm = pdf.resolution() / 25.4;
        for (int i = 0; i < pages.size(); ++i) {
            // The writer already has a first page, so a new page is added only before the second
            // and later pages.
            if (i > 0) pdf.newPage();
            paintPage(p, pages[i], dpm);
        }
        p.end();
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace pqx::report

namespace
{
// Runs during static initialization, so the PDF writer is registered before any code in main runs.
const bool kRegistered = [] {
    pqx::report::setPdfWriter(&pqx::report::writePdf);
    return true;
}();
} // namespace
