#include "ui/paint/ReportPainter.h"
#include "base/Falha.h"
#include "base/OutputFile.h"
#include "ui/core/Progress.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <memory>

namespace pqx::report
{

namespace
{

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

// Fonts and glyphs of the report, kept across its pages: report texts are plain runs of
// characters, so each character's glyph and advance is looked up once instead of shaping every
// text again (a national mirror has hundreds of thousands of them).
class GlyphCache
{
public:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        QRawFont raw;
        QHash<char16_t, QPair<quint32, double>> glyphs; // glyph index, advance
    };

    GlyphCache(QPaintDevice *device, double dpm) : m_device(device), m_dpm(dpm) {}
    ~GlyphCache() { qDeleteAll(m_faces); }

    Face &face(const Font &f)
    {
        // Most items use the font of the one before.
        if (m_last && m_lastFont.points == f.points && m_lastFont.bold == f.bold && m_lastFont.family == f.family)
            return *m_last;
        const QString key = f.family + QString::number(f.points) + (f.bold ? u'b' : u'n');
        Face *c = m_faces.value(key);
        if (!c) {
            const QFont q = qfont(f);
            c = new Face{q, QFontMetricsF(q, m_device), QRawFont::fromFont(q), {}};
            if (c->raw.isValid()) c->raw.setPixelSize(f.points * m_dpm * 25.4 / 72);
            m_faces.insert(key, c);
        }
        m_last = c;
        m_lastFont = f;
        return *c;
    }

    // Appends the glyphs of a text placed at (x, y) to a run being built; its width in *width.
    // False (nothing appended) when a character has no glyph in the font.
    bool append(Face &f, const QString &text, QList<quint32> &indexes, QList<QPointF> &positions, double *width)
    {
        if (!f.raw.isValid()) return false;
        m_indexes.clear();
        m_advances.clear();
        double w = 0;
        for (QChar qc : text) {
            const char16_t ch = qc.unicode();
            auto it = f.glyphs.constFind(ch);
            if (it == f.glyphs.constEnd()) {
                const QList<quint32> g = f.raw.glyphIndexesForString(QString(qc));
                if (g.size() != 1 || g[0] == 0) return false;
                const QList<QPointF> adv = f.raw.advancesForGlyphIndexes(g);
                it = f.glyphs.insert(ch, {g[0], adv.value(0).x()});
            }
            m_indexes.push_back(it->first);
            m_advances.push_back(it->second);
            w += it->second;
        }
        *width = w;
        indexes += m_indexes;
        return true;
    }

    // Positions of the glyphs appended last, starting at (x, y).
    void place(QList<QPointF> &positions, double x, double y)
    {
        for (double a : m_advances) {
            positions.push_back(QPointF(x, y));
            x += a;
        }
    }

private:
    QPaintDevice *m_device;
    double m_dpm;
    QHash<QString, Face *> m_faces;
    Face *m_last = nullptr;
    Font m_lastFont;
    QList<quint32> m_indexes;
    QList<double> m_advances;
};

void paintPage(QPainter &p, const Page &page, double dpm, GlyphCache *cache)
{
    std::unique_ptr<GlyphCache> own;
    if (!cache) {
        own = std::make_unique<GlyphCache>(p.device(), dpm);
        cache = own.get();
    }
    p.save();
    const QPen line(Qt::black, 0.2 * dpm);
    // The texts of a page that share a font and colour go out as one glyph run: far fewer text
    // objects for the PDF writer than one per field. Nothing on a report page overlaps, so the
    // order of painting does not show.
    struct Run {
        GlyphCache::Face *face;
        QColor color;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    QList<Run> runs;
    auto flush = [&] {
        for (const Run &r : runs) {
            if (r.indexes.isEmpty()) continue;
            QGlyphRun g;
            g.setRawFont(r.face->raw);
            g.setGlyphIndexes(r.indexes);
            g.setPositions(r.positions);
            p.setPen(r.color);
            p.drawGlyphRun(QPointF(0, 0), g);
        }
        runs.clear();
    };
    for (const PlacedBand &b : page.bands) {
        for (const Item &it : b.items) {
            if (it.kind == Element::Line) {
                if (it.pen > 0 || !it.font.color.isEmpty())
                    p.setPen(QPen(it.font.color.isEmpty() ? QColor(Qt::black) : QColor(it.font.color),
                                  (it.pen > 0 ? it.pen : 0.2) * dpm, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                else
                    p.setPen(line);
                p.drawLine(QPointF(it.x * dpm, it.y * dpm), QPointF((it.x + it.w) * dpm, (it.y + it.h) * dpm));
                continue;
            }
            if (it.kind == Element::Rect) {
                p.fillRect(QRectF(it.x * dpm, it.y * dpm, it.w * dpm, it.h * dpm),
                           it.font.color.isEmpty() ? QColor(Qt::black) : QColor(it.font.color));
                continue;
            }
            GlyphCache::Face &f = cache->face(it.font);
            const QColor color = it.font.color.isEmpty() ? QColor(Qt::black) : QColor(it.font.color);
            Run *run = nullptr;
            for (Run &r : runs)
                if (r.face == &f && r.color == color) run = &r;
            if (!run) {
                runs.push_back({&f, color, {}, {}});
                run = &runs.last();
            }
            const qsizetype mark = run->indexes.size();
            QString text = it.text;
            double width = 0;
            bool fast = cache->append(f, text, run->indexes, run->positions, &width);
            if (!fast) width = f.metrics.horizontalAdvance(text);
            // A text wider than its place ends in an ellipsis instead of running into the next
            // column (in the preview, the PDF and the print alike).
            const double room = it.w * dpm;
            if (room > 0 && width > room + 0.5) {
                run->indexes.resize(mark);
                text = f.metrics.elidedText(it.text, Qt::ElideRight, int(room));
                fast = cache->append(f, text, run->indexes, run->positions, &width);
                if (!fast) width = f.metrics.horizontalAdvance(text);
            }
            double x = it.x * dpm;
            if (it.align == Align::Right) x = (it.x + it.w) * dpm - width;
            if (it.align == Align::Center) x = (it.x + it.w / 2) * dpm - width / 2;
            const double y = it.y * dpm + f.metrics.ascent();
            if (fast) {
                cache->place(run->positions, x, y);
            } else {
                p.setPen(color);
                p.setFont(f.font);
                p.drawText(QPointF(x, y), text);
            }
        }
    }
    flush();
    p.restore();
}

MedeTexto medidaDaPintura()
{
    // Measured at the PDF's resolution with the glyph advances the painter places.
    constexpr double dpi = 600;
    auto regua = std::make_shared<QImage>(1, 1, QImage::Format_ARGB32);
    regua->setDotsPerMeterX(int(dpi / 0.0254));
    regua->setDotsPerMeterY(int(dpi / 0.0254));
    auto cache = std::make_shared<GlyphCache>(regua.get(), dpi / 25.4);
    return [regua, cache](const Font &f, const QString &text) {
        GlyphCache::Face &face = cache->face(f);
        QList<quint32> indexes;
        QList<QPointF> positions;
        double w = 0;
        if (!cache->append(face, text, indexes, positions, &w)) w = face.metrics.horizontalAdvance(text);
        return w / (dpi / 25.4);
    };
}

void dispoeColunas(Report &report) { report.dispoeColunas(medidaDaPintura()); }

void setupDevice(QPagedPaintDevice &device, const PageSetup &setup)
{
    device.setPageLayout(QPageLayout(QPageSize(setup.size == PageSetup::A4 ? QPageSize::A4 : QPageSize::Letter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

namespace
{
// Paints the pages that `produce` hands over, each as it comes, into a PDF at path.
bool pintaPdf(const Report &report, const QString &path, QString *error,
              const std::function<void(const std::function<void(const Page &)> &)> &produce)
{
    try {
        OutputFile file(path);
        file.create();
        {
            QPdfWriter pdf(&file);
            pdf.setTitle(report.title);
            pdf.setCreator(QStringLiteral("pqxzel"));
            pdf.setResolution(600);
            setupDevice(pdf, report.page);
            QPainter p;
            if (!p.begin(&pdf)) {
                if (error)
                    *error = QStringLiteral("Erro na gravação do arquivo: ") + path +
                             QStringLiteral(" (não foi possível iniciar o PDF)");
                return false;
            }
            const double dpm = pdf.resolution() / 25.4;
            GlyphCache cache(&pdf, dpm);
            bool primeira = true;
            produce([&](const Page &page) {
                // A stop asked for (a signal, the window's cancel) ends the painting at the next
                // page; the unfinished file goes with the writer.
                if (cancelRequested().load()) throw Cancelado();
                if (!primeira) pdf.newPage();
                primeira = false;
                paintPage(p, page, dpm, &cache);
            });
            p.end();
        }
        // The PDF writer ignores failed writes; the file reports them here.
        file.commit();
    } catch (const OutputError &e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}
} // namespace

bool writePdf(const Report &report, const QVector<Page> &pages, const QString &path, QString *error)
{
    return pintaPdf(report, path, error, [&](const std::function<void(const Page &)> &paint) {
        for (const Page &page : pages)
            paint(page);
    });
}

bool writePdf(const Report &report, const QString &path, QString *error, int *pageCount)
{
    int n = 0;
    const bool ok = pintaPdf(report, path, error, [&](const std::function<void(const Page &)> &paint) {
        n = report.paginate([&](Page &&page) { paint(page); });
    });
    if (pageCount) *pageCount = n;
    return ok;
}

} // namespace pqx::report
