#pragma once
// A banded report without widgets: a data source (rows of named fields), bands with their
// elements in millimetres, groups and sums. paginate() computes what goes on which page with
// every text already formatted, so the painter, the PDF writer, the exports and the tests all
// read the same pages.
#include "base/Money.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>
#include <vector>

namespace pqx::report
{

class DataSource
{
public:
    DataSource() = default;
    explicit DataSource(QStringList fields);
    const QStringList &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when absent
    void append(QVector<QVariant> row) { m_rows.push_back(std::move(row)); }
    void reserve(size_t n) { m_rows.reserve(n); }
    int rowCount() const { return int(m_rows.size()); }
    const QVariant &value(int row, int field) const { return m_rows[size_t(row)][field]; }
    QVariant value(int row, const QString &name) const;

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    std::vector<QVector<QVariant>> m_rows;
};

enum class Align { Left, Center, Right };
// Appendix: printed once after the summary, below the tables (a report's chart).
enum class BandKind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, Appendix, PageFooter };

struct Font {
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;
    QString color; // "#rrggbb"; empty = black
};

struct PageSetup {
    enum Size { A4, Letter } size = A4;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10; // mm
    double width() const { return size == A4 ? 210.0 : 215.9; }
    double height() const { return size == A4 ? 297.0 : 279.4; }
};

class Report;

// What an element sees when its text is made.
struct Context {
    const Report &report;
    int row;  // -1 when the data source is empty
    int page; // 1-based
    const DataSource &data() const;
    QVariant value(const QString &field) const;
    QString str(const QString &field) const { return value(field).toString(); }
    Money money(const QString &field) const;
    Money sum(int sumId) const; // the running or closing value of a sum
};

using TextFn = std::function<QString(const Context &)>;
struct Item;
// The items of a drawing (a chart) made from the data, in mm from the drawing element's corner.
using DrawFn = std::function<QVector<Item>(const Context &)>;
using MoneyFn = std::function<Money(const DataSource &, int row)>;

struct Element {
    // Rect: filled in font.color. Drawing: the items `draw` makes, placed where the element stands.
    enum Kind { Text, Line, Rect, Drawing } kind = Text;
    double x = 0, y = 0, w = 0, h = 5; // mm inside the band; a line is drawn from (x,y) to (x+w,y+h)
    Font font;
    Align align = Align::Left;
    TextFn text;
    std::function<bool(const Context &)> visible; // empty = always
    // The report's columns it stands in, from `coluna` to `ateColuna` (Report::colunas); when
    // they are laid out it takes their place instead of x and w. -1: its own place.
    int coluna = -1, ateColuna = -1;
    DrawFn draw;
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 5;                            // mm
    int group = -1;                               // group headers and footers: index of the group
    std::function<bool(const Context &)> printIf; // detail bands: empty = every row
    QVector<Element> elements;
};

struct Group {
    std::function<QString(const DataSource &, int row)> key; // a new group starts when it changes
    bool repeatOnNewPage = false;
};

// A sum over the rows of one group (restarting with it) or of the whole report (group -1).
struct Sum {
    MoneyFn value;
    int group = -1;
};

// A column of a report laid out from the texts it holds (Report::dispoeColunas).
struct Coluna {
    bool resto = false; // takes the width the others leave (a description); its texts may end in "…"
    double minimo = 0;  // mm
    double maximo = 0;  // mm; 0: as wide as its widest text (a longer text ends in "…")
};

// The width in mm of a text painted in a font.
using MedeTexto = std::function<double(const Font &, const QString &)>;

struct CsvColumn {
    QString heading;
    TextFn text;
};

// One element as placed on a page, in millimetres from the page's top-left corner.
struct Item {
    Element::Kind kind = Element::Text;
    double x = 0, y = 0, w = 0, h = 0;
    Font font;
    Align align = Align::Left;
    QString text;
    int coluna = -1, ateColuna = -1; // the report's columns it stands in; -1 for none
    double pen = 0;                  // a line's width in mm (0: 0.2); lines and rectangles take font.color
    bool drawing = false;            // made by a drawing: painted, left out of the text export
};

struct PlacedBand {
    BandKind kind;
    int band; // index in Report::bands
    int row;
    double y;
    QVector<Item> items;
};

struct Page {
    QVector<PlacedBand> bands;
};

class Report
{
public:
    QString title; // the window and file title
    PageSetup page;
    bool printIfEmpty = false;
    QDateTime printedAt = QDateTime::currentDateTime();
    std::deque<Band> bands; // a deque, so that addBand's references stay valid
    QVector<Group> groups;
    QVector<Sum> sums;
    QVector<CsvColumn> csv; // the columns of the CSV export: one line per data row
    DataSource data;
    QVector<Coluna> colunas; // left to right, across the width between the margins
    double folgaColunas = 3; // mm between two columns

    // Makes each column as wide as the widest text it holds anywhere in the report (headings,
    // rows, sums), widens the columns under a text that spans several (the rest excepted) until
    // it fits, gives the column of the rest what is left of the width, and puts the elements
    // that stand in columns in their place. When the widest texts do not fit, the column of the
    // rest keeps its minimum and the others give up width in proportion. Nothing without columns.
    void dispoeColunas(const MedeTexto &mede);
    // The same with the widths given (mm, one per column; the rest's is ignored): the place the
    // columns have before they are measured.
    void colocaColunas(QVector<double> largura);

    // Builders used by the report definitions.
    Band &addBand(BandKind kind, double height, int group = -1);
    int addGroup(std::function<QString(const DataSource &, int)> key, bool repeatOnNewPage);
    int addSum(MoneyFn value, int group = -1);

    // The pages, with every text made. Sums restart with their group; group headers marked
    // so are repeated below the page header of a new page.
    QVector<Page> paginate() const;
    // The same pages handed to sink one by one as each is finished, none kept; the page count.
    int paginate(const std::function<void(Page &&)> &sink) const;

    // Runtime values of the sums while paginating (read through Context::sum).
    mutable QVector<Money> sumValues;
};

// Element helpers.
Element text(double x, double y, double w, const QString &s, Align a = Align::Left, Font f = {});
Element field(double x, double y, double w, TextFn fn, Align a = Align::Left, Font f = {});
Element hline(double x, double y, double w);
Element drawing(double x, double y, double w, double h, DrawFn fn);
Font bold(double points = 10);
// The element placed in the report's columns `de` to `ate` (just `de` when ate < 0).
Element emColuna(Element e, int de, int ate = -1);

// Numbers with a display mask such as "###,###,##0.00" or "###0.00": "," in the mask asks for
// thousands separators, the digits after "." give the decimals; the text uses "." for thousands
// and "," for decimals. A null value gives an empty text.
QString formatMask(const QVariant &v, const QString &mask);
QString formatMask(Money v, const QString &mask);

// The exports of the preview. CSV: a heading line and one line per data row, ";" separated,
// fields quoted when they hold the separator, a quote or a line break. Text: the pages as lines,
// items placed by their position, pages separated by a form feed.
QString toCsv(const Report &r, QChar sep = QLatin1Char(';'));
QString toText(const QVector<Page> &pages);
// Writes an export in Windows-1252 through the output writer. Throws OutputError, whose message
// names the file and the cause.
void writeTextFileAnsi(const QString &path, const QString &text);

} // namespace pqx::report
