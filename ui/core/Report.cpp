/*
 * Stores rows with case-insensitive field names, builds elements, paginates, and lays out columns.
 * Paginator makes one pass over the rows. It finds each band by kind and follows group keys to
 * close footers and open headers. It resets and accumulates sums in Report::sumValues and places
 * bands top to bottom, starting a new page when a band would cross the footer line. Finished pages
 * are either collected or handed to a sink. dispoeColunas runs the same pagination only to measure
 * the texts that stand in columns; colocaColunas then writes x and w into the band elements, so
 * pages made before it keep the old positions.
 */
#include "ui/core/Report.h"

#include <QHash>
#include <QPair>
#include <algorithm>

namespace pqx::report
{

DataSource::DataSource(QStringList fields) : m_fields(std::move(fields))
{
    // Names are stored upper-cased; when two fields share a name, QHash::insert leaves the later
    // index.
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].toUpper(), i);
}

int DataSource::fieldIndex(const QString &name) const { return m_index.value(name.toUpper(), -1); }

QVariant DataSource::value(int row, const QString &name) const
{
    const int i = fieldIndex(name);
    // An unknown field or an out-of-range row gives a null QVariant instead of indexing past the
    // rows, as the int overload would.
    return i < 0 || row < 0 || row >= rowCount() ? QVariant() : value(row, i);
}

const DataSource &Context::data() const { return report.data; }

QVariant Context::value(const QString &field) const { return report.data.value(row, field); }

Money Context::money(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

// An id outside sumValues yields a default Money through QVector::value.
Money Context::sum(int sumId) const { return report.sumValues.value(sumId); }

Band &Report::addBand(BandKind kind, double height, int group)
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.group = group;
    bands.push_back(b);
    // Pushing onto a deque leaves earlier elements in place, so the returned reference stays
    // usable after more bands are added.
    return bands.back();
}

int Report::addGroup(std::function<QString(const DataSource &, int)> key, bool repeatOnNewPage)
{
    // The returned index is what Band::group and Sum::group refer to.
    groups.push_back({std::move(key), repeatOnNewPage});
    return int(groups.size()) - 1;
}

int Report::addSum(MoneyFn value, int group)
{
    sums.push_back({std::move(value), group});
    return int(sums.size()) - 1;
}

Element text(double x, double y, double w, const QString &s, Align a, Font f)
{
    return field(
        x, y, w, [s](const Context &) { return s; }, a, std::move(f));
}

Element field(double x, double y, double w, TextFn fn, Align a, Font f)
{
    Element e;
    e.x = x;
    e.y = y;
    e.w = w;
    // 0.3528 mm per point with 25% leading: 10 pt gives a 4.41 mm tall element.
    e.h = f.points * 0.3528 * 1.25; // a line of the font, in mm
    e.font = std::move(f);
    e.align = a;
    e.text = std::move(fn);
    return e;
}

Element hline(double x, double y, double w)
{
    Element e;
    e.kind = Element::Line;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = 0;
    return e;
}

Element drawing(double x, double y, double w, double h, DrawFn fn)
{
    Element e;
    e.kind = Element::Drawing;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.draw = std::move(fn);
    return e;
}

Font bold(double points)
{
    Font f;
    f.points = points;
    f.bold = true;
    return f;
}

Element emColuna(Element e, int de, int ate)
{
    e.coluna = de;
    // A negative ate means the element covers column de alone.
    e.ateColuna = ate < 0 ? de : ate;
    return e;
}

namespace
{

class Paginator
{
public:
    explicit Paginator(const Report &r) : m_r(r)
    {
        // For page header, page footer, summary, appendix and each group's header or footer, the
        // last band of that kind wins. Detail bands are all kept, in order.
        for (int i = 0; i < int(r.bands.size()); ++i) {
            const Band &b = r.bands[i];
            switch (b.kind) {
            case BandKind::PageHeader:
                m_pageHeader = i;
                break;
            case BandKind::PageFooter:
                m_pageFooter = i;
                break;
            case BandKind::Summary:
                m_summary = i;
                break;
            case BandKind::Appendix:
                m_appendix = i;
                break;
            case BandKind::Detail:
                m_details << i;
                break;
            case BandKind::GroupHeader:
                m_groupHeaders.insert(b.group, i);
                break;
            case BandKind::GroupFooter:
                m_groupFooters.insert(b.group, i);
                break;
            }
        }
        // m_bottom is the lowest y that content may reach. On A4 with a 10 mm bottom margin and an
        // 8 mm footer it is 297 − 10 − 8 = 279.
        m_bottom = r.page.height() - r.page.marginBottom - (m_pageFooter >= 0 ? r.bands[m_pageFooter].height : 0.0);
    }

    // Pages go to the sink as they are finished instead of being kept (a state's mirror has tens
    // of thousands of them).
    void setSink(std::function<void(Page &&)> sink) { m_sink = std::move(sink); }
    int pageCount() const { return m_count; }

    QVector<Page> run()
    {
        const DataSource &d = m_r.data;
        const int ng = int(m_r.groups.size());
        // Sums restart on every run. sumValues is mutable because paginate is const.
        m_r.sumValues = QVector<Money>(m_r.sums.size());
        if (d.rowCount() == 0) {
            // With no rows, a single page is made only when printIfEmpty is set; its bands see row
            // -1.
            if (!m_r.printIfEmpty) return {};
            newPage(-1, 0);
            for (int g = 0; g < ng; ++g)
                emitGroupHeader(g, -1);
            for (int g = ng - 1; g >= 0; --g)
                emitGroupFooter(g, -1);
            emitBand(m_summary, -1, 0);
            emitBand(m_appendix, -1, 0);
            finishPage();
            return m_pages;
        }
        QStringList keys(ng);
        for (int row = 0; row < d.rowCount(); ++row) {
            // changed ends as the outermost group whose key differs from the previous row; row 0
            // counts as all changed. Example with groups state and city: a new city in the same
            // state gives changed = 1, so only the city footer and city header are emitted.
            int changed = ng;
            for (int g = 0; g < ng; ++g) {
                const QString k = m_r.groups[g].key(d, row);
                if (row == 0 || k != keys[g]) {
                    changed = std::min(changed, g);
                }
                keys[g] = k;
            }
            if (row == 0) {
                newPage(row, 0);
                changed = 0;
            } else if (changed < ng) {
                // Footers close from the innermost group outward and use the previous row, before
                // the sums are reset, so they show the totals of the group that ended.
                for (int g = ng - 1; g >= changed; --g)
                    emitGroupFooter(g, row - 1);
            }
            // Sums of the changed group and the groups inside it restart. Report-wide sums (group
            // -1) never restart.
            for (int s = 0; s < m_r.sums.size(); ++s)
                if (m_r.sums[s].group >= changed && m_r.sums[s].group >= 0) m_r.sumValues[s] = Money();
            if (changed < ng) {
                // Keep a group's headings with its first line.
                double need = firstDetailHeight(row);
                for (int g = changed; g < ng; ++g)
                    need += heightOf(m_groupHeaders.value(g, -1));
                // The new headers and the first printed detail move together to a new page. The
                // m_y > m_contentTop test stops a break on a page that holds nothing yet, so a
                // block taller than a page is placed anyway; 1e-9 absorbs rounding.
                if (m_y + need > m_bottom + 1e-9 && m_y > m_contentTop + 1e-9) {
                    finishPage();
                    // repeatBelow = changed, so only the enclosing groups' headers repeat; the new
                    // headers follow through emitGroupHeader.
                    newPage(row, changed);
                }
                for (int g = changed; g < ng; ++g)
                    emitGroupHeader(g, row);
            }
            // Sums grow before the details are placed, so a detail band reading Context::sum
            // already includes its own row.
            for (int s = 0; s < m_r.sums.size(); ++s)
                m_r.sumValues[s] += m_r.sums[s].value(d, row);
            for (int b : m_details) {
                const Band &band = m_r.bands[b];
                if (band.printIf && !band.printIf(Context{m_r, row, pageNo()})) continue;
                // repeatBelow ng: a page started by a detail repeats every group header marked to
                // repeat.
                emitBand(b, row, ng);
            }
        }
        const int last = d.rowCount() - 1;
        for (int g = ng - 1; g >= 0; --g)
            emitGroupFooter(g, last);
        // Every group has ended: a page they start repeats no group's heading.
        emitBand(m_summary, last, 0);
        emitBand(m_appendix, last, 0);
        finishPage();
        return m_pages;
    }

private:
    const Report &m_r;
    int m_pageHeader = -1, m_pageFooter = -1, m_summary = -1, m_appendix = -1;
    QVector<int> m_details;
    QHash<int, int> m_groupHeaders, m_groupFooters;
    QVector<Page> m_pages;
    std::function<void(Page &&)> m_sink;
    int m_count = 0; // pages finished
    Page m_cur;
    double m_y = 0, m_bottom = 0, m_contentTop = 0;
    // The row the current page started with; the page footer is made with it.
    int m_rowOnPage = -1;

    int pageNo() const { return m_count + 1; }
    double heightOf(int band) const { return band < 0 ? 0.0 : m_r.bands[band].height; }

    // The height of the first detail band that prints for the row, or 0 when none does.
    double firstDetailHeight(int row) const
    {
        for (int b : m_details) {
            const Band &band = m_r.bands[b];
            if (!band.printIf || band.printIf(Context{m_r, row, pageNo()})) return band.height;
        }
        return 0;
    }

    void place(int band, int row, double y)
    {
        const Band &b = m_r.bands[band];
        const Context ctx{m_r, row, pageNo()};
        PlacedBand pb{b.kind, band, row, y, {}};
        pb.items.reserve(b.elements.size());
        for (const Element &e : b.elements) {
            // Elements hidden by visible produce nothing. A drawing's items are shifted by the
            // left margin plus the element's position, and flagged as drawing.
            if (e.visible && !e.visible(ctx)) continue;
            if (e.kind == Element::Drawing) {
                if (!e.draw) continue;
                for (Item d : e.draw(ctx)) {
                    d.x += m_r.page.marginLeft + e.x;
                    d.y += y + e.y;
                    d.drawing = true;
                    pb.items.push_back(std::move(d));
                }
                continue;
            }
            Item it;
            it.kind = e.kind;
            it.x = m_r.page.marginLeft + e.x;
            it.y = y + e.y;
            it.w = e.w;
            it.h = e.h;
            it.font = e.font;
            it.align = e.align;
            it.coluna = e.coluna;
            it.ateColuna = e.ateColuna;
            if (e.kind == Element::Text) {
                it.text = e.text ? e.text(ctx) : QString();
                // An empty text produces no item, so neither the text export nor column measuring
                // sees it.
                if (it.text.isEmpty()) continue;
            }
            pb.items.push_back(std::move(it));
        }
        m_cur.bands.push_back(std::move(pb));
    }

    // A new page: its header, then the headers of the groups above `repeatBelow` that repeat.
    void newPage(int row, int repeatBelow)
    {
        m_cur = Page();
        m_y = m_r.page.marginTop;
        m_rowOnPage = row;
        if (m_pageHeader >= 0) {
            place(m_pageHeader, row, m_y);
            m_y += heightOf(m_pageHeader);
        }
        m_contentTop = m_y;
        // The first page and the empty report repeat nothing, because run emits their group
        // headers itself.
        if (row < 0 || m_count == 0) return;
        for (int g = 0; g < repeatBelow; ++g) {
            const int b = m_groupHeaders.value(g, -1);
            if (b >= 0 && m_r.groups[g].repeatOnNewPage) {
                place(b, row, m_y);
                m_y += heightOf(b);
            }
        }
        // m_contentTop is moved below the repeated headers, so a band that does not fit under them
        // alone still goes on this page instead of forcing yet another.
        m_contentTop = m_y;
    }

    void finishPage()
    {
        if (m_pageFooter >= 0) {
            // The footer is pinned to the bottom margin wherever the content ended.
            place(m_pageFooter, m_rowOnPage, m_r.page.height() - m_r.page.marginBottom - heightOf(m_pageFooter));
        }
        ++m_count;
        if (m_sink)
            m_sink(std::move(m_cur));
        else
            m_pages.push_back(std::move(m_cur));
        m_cur = Page();
    }

    void emitGroupHeader(int g, int row) { emitBand(m_groupHeaders.value(g, -1), row, g); }
    // The groups inside g have ended: a page its footer starts repeats the headings of g and
    // the groups around it only.
    void emitGroupFooter(int g, int row) { emitBand(m_groupFooters.value(g, -1), row, g + 1); }

    // Places a band, starting a new page first when it does not fit below what is there.
    void emitBand(int band, int row, int repeatBelow)
    {
        if (band < 0) return;
        const double h = heightOf(band);
        if (m_y + h > m_bottom + 1e-9 && m_y > m_contentTop + 1e-9) {
            finishPage();
            newPage(row, repeatBelow);
        }
        place(band, row, m_y);
        m_y += h;
    }
};

} // namespace

QVector<Page> Report::paginate() const { return Paginator(*this).run(); }

void Report::dispoeColunas(const MedeTexto &mede)
{
    const int n = int(colunas.size());
    if (n == 0) return;
    // The texts are those the pages will show: one pass over the report measures them.
    QVector<double> largura(n, 0.0);
    QHash<QPair<int, int>, double> vaos; // texts over several columns: the widest of each span
    // This pass only measures: its pages are dropped, but it still resets and fills sumValues, and
    // the texts are made with the current element positions.
    paginate([&](Page &&p) {
        for (const PlacedBand &b : p.bands)
            for (const Item &it : b.items) {
                if (it.kind != Element::Text || it.coluna < 0 || it.coluna >= n) continue;
                // A span is cut at the last column; an ateColuna below coluna counts as coluna
                // alone.
                const int ate = std::clamp(it.ateColuna, it.coluna, n - 1);
                double &w = ate == it.coluna ? largura[it.coluna] : vaos[{it.coluna, ate}];
                w = std::max(w, mede(it.font, it.text));
            }
    });
    for (int c = 0; c < n; ++c) {
        if (colunas[c].maximo > 0) largura[c] = std::min(largura[c], colunas[c].maximo);
        // maximo caps the measured width first, then minimo is applied, so minimo wins when it is
        // the larger.
        largura[c] = std::max(largura[c], colunas[c].minimo);
    }
    for (auto v = vaos.cbegin(); v != vaos.cend(); ++v) {
        const auto [de, ate] = v.key();
        // The room a span already has includes the gaps between its columns. Example: a 50 mm text
        // over two columns of 20 and 15 mm with a 3 mm gap has 38 mm, so each column grows by 6.
        // Spans touching the rest column are skipped.
        double tem = folgaColunas * (ate - de);
        bool comResto = false;
        for (int c = de; c <= ate; ++c) {
            tem += largura[c];
            comResto = comResto || colunas[c].resto;
        }
        if (comResto || tem >= v.value()) continue;
        for (int c = de; c <= ate; ++c)
            largura[c] += (v.value() - tem) / (ate - de + 1);
    }
    colocaColunas(std::move(largura));
}

void Report::colocaColunas(QVector<double> largura)
{
    const int n = int(colunas.size());
    largura.resize(n);
    // The width left for columns after the gaps: A4 with 10 mm margins and 5 columns gives 190 −
    // 12 = 178 mm.
    const double total = page.width() - page.marginLeft - page.marginRight - folgaColunas * (n - 1);
    double fixas = 0;
    int resto = -1;
    for (int c = 0; c < n; ++c) {
        largura[c] = std::max(largura[c], colunas[c].minimo);
        // Only the first column marked resto takes the rest; later ones are counted as fixed.
        if (colunas[c].resto && resto < 0)
            resto = c;
        else
            fixas += largura[c];
    }
    if (resto >= 0) {
        // The rest column gets what the fixed columns leave, but never less than its minimo.
        largura[resto] = std::max(colunas[resto].minimo, total - fixas);
    }
    const double usada = fixas + (resto >= 0 ? largura[resto] : 0.0);
    // Example: total 178, fixed 200 and a rest column at its 20 mm minimum give cabe = 158, so
    // each fixed column is scaled by 0.79. This scaling can take a column below its minimo.
    if (usada > total && fixas > 0) {
        // Too wide for the page: the fixed columns give up what is missing in proportion.
        const double cabe = std::max(0.0, total - (resto >= 0 ? largura[resto] : 0.0));
        for (int c = 0; c < n; ++c)
            if (c != resto) largura[c] *= cabe / fixas;
    }
    // x is measured from the left margin; place adds marginLeft later.
    QVector<double> x(n, 0.0);
    for (int c = 1; c < n; ++c)
        x[c] = x[c - 1] + largura[c - 1] + folgaColunas;
    for (Band &b : bands)
        for (Element &e : b.elements) {
            if (e.coluna < 0 || e.coluna >= n) continue;
            const int ate = std::clamp(e.ateColuna, e.coluna, n - 1);
            e.x = x[e.coluna];
            // An element over several columns spans from the left edge of its first column to the
            // right edge of its last, gaps included.
            e.w = x[ate] + largura[ate] - e.x;
        }
}

// With a sink the Paginator collects no pages, so the page count is the only result.
int Report::paginate(const std::function<void(Page &&)> &sink) const
{
    Paginator p(*this);
    p.setSink(sink);
    p.run();
    return p.pageCount();
}

} // namespace pqx::report
