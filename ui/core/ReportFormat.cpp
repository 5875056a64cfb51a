// Display masks and the CSV and plain-text exports of a report.
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "ui/core/Report.h"

#include <QMap>
#include <algorithm>
#include <cmath>

namespace pqx::report
{

// Rounds v to the mask's decimals and writes it with '.' between thousands and ',' before the
// decimals. Only three things in the mask matter: where its '.' is, how many characters follow it
// (at most 4), and whether a ',' comes before it. For example, raw 12345678900 with "#,##0.00"
// gives decimals 2, div 100 and scaled 123456789, which prints as "1.234.567,89".
QString formatMask(Money v, const QString &mask)
{
    const int dot = mask.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : std::min(4, int(mask.size()) - dot - 1);
    const bool thousands = mask.left(dot < 0 ? mask.size() : dot).contains(QLatin1Char(','));
    // div drops the raw value's four decimal places down to the mask's: two decimals give 100, no
    // dot gives 10000.
    int64_t div = 1;
    for (int i = decimals; i < 4; ++i)
        div *= 10;
    const int64_t raw = v.raw();
    const bool neg = raw < 0;
    const int64_t absRaw = neg ? -raw : raw;
    const int64_t scaled = (absRaw + div / 2) / div; // half away from zero
    int64_t pow10 = 1;
    for (int i = 0; i < decimals; ++i)
        pow10 *= 10;
    const QString intDigits = QString::number(scaled / pow10);
    QString out;
    out.reserve(intDigits.size() + intDigits.size() / 3 + decimals + 2);
    for (int i = 0; i < intDigits.size(); ++i) {
        if (thousands && i > 0 && (intDigits.size() - i) % 3 == 0) out += QLatin1Char('.');
        out += intDigits[i];
    }
    if (decimals > 0) {
        out += QLatin1Char(',');
        out += QString::number(scaled % pow10).rightJustified(decimals, QLatin1Char('0'));
    }
    // A value that rounds to zero prints with no sign: raw -40 with two decimals gives scaled 0
    // and "0,00".
    if (neg && scaled != 0) out.prepend(QLatin1Char('-'));
    return out;
}

QString formatMask(const QVariant &v, const QString &mask)
{
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return formatMask(Money::fromRaw(v.toLongLong() * Money::kScale), mask);
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? formatMask(Money::fromDouble(d), mask) : v.toString();
    }
    }
}

namespace
{

// Quotes a field only when it holds the separator, a quote, CR or LF, doubling any inner quotes:
// a"b becomes "a""b".
QString csvField(const QString &s, QChar sep)
{
    if (!s.contains(sep) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

constexpr double kCharWidth = 1.9; // mm of one character of the text export

} // namespace

// Writes one heading line, then one line per data row with each column's text for that row, every
// line ended by CRLF; with no data rows only the heading line is written.
QString toCsv(const Report &r, QChar sep)
{
    QString out;
    QStringList line;
    for (const CsvColumn &c : r.csv)
        line << csvField(c.heading, sep);
    out += line.join(sep) + QStringLiteral("\r\n");
    for (int row = 0; row < r.data.rowCount(); ++row) {
        line.clear();
        const Context ctx{r, row, 1};
        for (const CsvColumn &c : r.csv)
            line << csvField(c.text(ctx), sep);
        out += line.join(sep) + QStringLiteral("\r\n");
    }
    return out;
}

QString toText(const QVector<Page> &pages)
{
    QStringList lines;
    for (int p = 0; p < pages.size(); ++p) {
        bool firstLine = true;
        for (const PlacedBand &b : pages[p].bands) {
            // Items whose y rounds to the same half millimetre share a line. The map's key order
            // puts the lines of a band top to bottom, and bands follow their order in the page.
            QMap<int, QVector<const Item *>> byLine; // half-millimetre rows
            for (const Item &it : b.items)
                if (it.kind == Element::Text && !it.drawing) byLine[int(std::lround(it.y * 2))].push_back(&it);
            for (auto &items : byLine) {
                std::sort(items.begin(), items.end(), [](const Item *a, const Item *b) { return a->x < b->x; });
                QString line;
                for (const Item *it : items) {
                    const int len = int(it->text.size());
                    // The column is the position divided by kCharWidth. Right alignment ends the
                    // text at the box's right edge and centre alignment centres it: x 19, w 19 and
                    // "abc" right-aligned give 38/1.9 - 3 = 17.
                    double start = it->x / kCharWidth;
                    if (it->align == Align::Right) start = (it->x + it->w) / kCharWidth - len;
                    if (it->align == Align::Center) start = (it->x + it->w / 2) / kCharWidth - len / 2.0;
                    int col = std::max(0, int(std::lround(start)));
                    // An item that would overlap or touch the text already on the line starts one
                    // space after it instead.
                    if (!line.isEmpty() && col <= line.size()) col = int(line.size()) + 1;
                    line += QString(col - int(line.size()), QLatin1Char(' '));
                    line += it->text;
                }
                // A form feed starts the first line of every page after the first; a page with no
                // text lines gets none.
                if (p > 0 && firstLine) line.prepend(QLatin1Char('\f'));
                firstLine = false;
                lines << line;
            }
        }
    }
    // Joins the lines with CRLF and adds a final CRLF, returning nothing at all when there are no
    // lines.
    return lines.join(QStringLiteral("\r\n")) + (lines.isEmpty() ? QString() : QStringLiteral("\r\n"));
}

void writeTextFileAnsi(const QString &path, const QString &text) { OutputFile::save(path, toAnsi(text)); }

} // namespace pqx::report
