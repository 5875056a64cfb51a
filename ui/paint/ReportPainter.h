#pragma once
// Paints the pages of a report (ui/core/Report.h) with QPainter: on a printer, in the preview
// and into a PDF file. Coordinates are millimetres from the paper's corner.
#include "ui/core/Report.h"

#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace pqx::report
{

class GlyphCache;

// Paints one page; dotsPerMm converts millimetres to the device's units. A cache kept across
// the pages of one device saves looking the glyphs up again.
void paintPage(QPainter &p, const Page &page, double dotsPerMm, GlyphCache *cache = nullptr);

// The width of a text in mm as the painter places it (the PDF's resolution; the other devices
// differ by less than a column's gap).
MedeTexto medidaDaPintura();
// Lays the report's columns out from their widest texts in the painter's fonts: every road to
// the pages (preview, print, PDF, text) calls it once after the report is made.
void dispoeColunas(Report &report);

// Sets the paper size and zero margins (the report keeps its own margins) on a device.
void setupDevice(QPagedPaintDevice &device, const PageSetup &setup);

// Writes the pages to a PDF file that appears only when complete. False with a message in *error;
// throws Cancelado, leaving no file, when cancelRequested() is set while it paints.
bool writePdf(const Report &report, const QVector<Page> &pages, const QString &path, QString *error = nullptr);
// The same, paginating as it paints: no page is kept after it is painted, so a report of tens of
// thousands of pages needs the memory of one. *pageCount gets the number of pages written.
bool writePdf(const Report &report, const QString &path, QString *error = nullptr, int *pageCount = nullptr);

} // namespace pqx::report
