/*
 * Wraps QTableWidget so callers address cells as (column, row), where row 0 becomes the horizontal
 * header when a title row is fixed. Every public row index is shifted by m_fixedRows before it
 * reaches the table, which stores only data rows. Column widths come from three per-column lists:
 * m_requested holds the width asked for or dragged to, m_widest the widest text measured so far,
 * and m_mayCut whether the floor is dropped. applyWidth sets the larger of the first two, and
 * m_fitting stops onSectionResized from treating that resize as a user drag. Sorting moves item
 * objects between rows, so colours travel with them, and save/load round-trips the grid as
 * delimited text.
 */
#include "ui/gui/StringGrid.h"
#include "base/Encoding.h"
#include "base/TextFile.h"

#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QStyle>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <vector>

namespace pqx
{

namespace
{

// Accepts thousands groups of exactly three digits separated by '.', with an optional decimal part
// after ','. "1.234,56" becomes "1234,56", then "1234.56", then 1234.56. "-7" also matches, while
// "1.23" does not, so a column holding it sorts as text.
std::optional<double> gridNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return std::nullopt;
    QString c = t;
    c.remove(QLatin1Char('.'));
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    return c.toDouble();
}

// Quotes only fields holding the delimiter, a quote or a newline, doubling inner quotes: with ';',
// a;b becomes "a;b" and say "hi" becomes "say ""hi""".
QString quoteField(const QString &s, QChar delimiter)
{
    if (!s.contains(delimiter) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))) return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A quote opens a quoted part only at the start of a field. Inside it, "" stands for one quote,
// and anything after the closing quote is appended to the same field. For example, "a;b";c gives
// [a;b, c]. An empty line gives one empty field.
QStringList splitFields(const QString &line, QChar delimiter)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"') && cur.isEmpty()) {
            quoted = true;
        } else if (c == delimiter) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// A cell tells a screen reader the title of its column too, as its description.
class Celula : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    // clone lets this type serve as the item prototype, so cells the table creates on its own are
    // also Celula.
    QTableWidgetItem *clone() const override { return new Celula(*this); }
    QVariant data(int role) const override
    {
        // The description is the column title, given only while the header is shown, that is with
        // a fixed title row.
        if (role == Qt::AccessibleDescriptionRole) {
            if (const QTableWidget *t = tableWidget())
                if (const QTableWidgetItem *h = t->horizontalHeaderItem(column()))
                    if (!t->horizontalHeader()->isHidden()) return h->text();
            return QVariant();
        }
        return QTableWidgetItem::data(role);
    }
};

} // namespace

StringGrid::StringGrid(QWidget *parent) : QTableWidget(parent)
{
    // The table takes ownership of the prototype.
    setItemPrototype(new Celula);
    // Tab leaves the grid for the next control; the arrows move inside it.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Row height is the font's line height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &StringGrid::onHeaderClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &StringGrid::onSectionResized);
}

void StringGrid::commitOpenEditor()
{
    // Only acts while a cell is in editing state. commitData stores the typed text before
    // closeEditor removes the editor.
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Title widths use the header's font and margins and add 16 pixels for the sort arrow when
// clicking sorts. Cell widths add the focus margin and grid line on both sides plus 4.
int StringGrid::textWidth(const QString &text, bool title) const
{
    if (text.isEmpty()) return 0;
    if (title) {
        const QHeaderView *h = horizontalHeader();
        // The header's margins, and room for the sort arrow of a sortable grid.
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 4;
        return h->fontMetrics().horizontalAdvance(text) + margin + (m_sortOnClick ? 16 : 0);
    }
    // The item delegate keeps a focus margin on both sides, and the grid line takes one pixel.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    return fontMetrics().horizontalAdvance(text) + margin;
}

// Raises the column's floor in m_widest when text is wider, and widens the column at once if it is
// now narrower. Columns that may cut are neither measured nor widened.
void StringGrid::fitText(int col, const QString &text, bool title)
{
    if (col < 0 || text.isEmpty() || m_mayCut.value(col, false)) return;
    while (m_widest.size() <= col)
        m_widest.append(0);
    // Most cells are far narrower than the column: skip measuring them.
    if (!title && text.size() * fontMetrics().maxWidth() + 12 <= m_widest.at(col)) return;
    const int w = textWidth(text, title);
    if (w <= m_widest.at(col)) return;
    m_widest[col] = w;
    if (columnWidth(col) < w) applyWidth(col);
}

void StringGrid::applyWidth(int col)
{
    if (isColumnHidden(col)) return;
    // Without a requested width the current width is the wanted one. The result is max(wanted,
    // floor); for example, 60 asked with a widest text of 95 gives 95.
    const int wanted = m_requested.value(col, -1) >= 0 ? m_requested.at(col) : columnWidth(col);
    const int floor = m_mayCut.value(col, false) ? 0 : m_widest.value(col, 0);
    // setColumnWidth emits sectionResized synchronously; the flag keeps that resize from being
    // stored as a request.
    m_fitting = true;
    setColumnWidth(col, std::max(wanted, floor));
    m_fitting = false;
}

void StringGrid::setColWidth(int col, int pixels)
{
    if (col < 0) return;
    while (m_requested.size() <= col)
        m_requested.append(-1);
    // Negative widths become 0; applyWidth still raises them to the floor.
    m_requested[col] = std::max(0, pixels);
    applyWidth(col);
}

int StringGrid::requestedColWidth(int col) const
{
    const int r = m_requested.value(col, -1);
    return r >= 0 ? r : columnWidth(col);
}

void StringGrid::setColumnMayCut(int col, bool mayCut)
{
    if (col < 0) return;
    while (m_mayCut.size() <= col)
        m_mayCut.append(false);
    m_mayCut[col] = mayCut;
    // Turning cutting on lets the column shrink to its requested width. Turning it off re-measures
    // the whole column, since nothing was measured while it could cut.
    if (mayCut) {
        applyWidth(col);
        return;
    }
    for (int r = 0; r < rowCount(); ++r)
        fitText(col, cell(col, r), r < m_fixedRows);
}

void StringGrid::onSectionResized(int col, int, int newSize)
{
    // Hiding a column passes through width 0.
    if (m_fitting || newSize == 0) return;
    // Dragged by the user (or set through QTableWidget): kept as asked, but never below the text.
    while (m_requested.size() <= col)
        m_requested.append(-1);
    m_requested[col] = newSize;
    // A drag below the text is stored as asked, but the column springs back to its floor.
    if (!m_mayCut.value(col, false) && newSize < m_widest.value(col, 0)) applyWidth(col);
}

void StringGrid::refit()
{
    // Floors start from zero, but applyWidth keeps the current width when none was requested, so a
    // column shrinks only down to a requested width.
    m_widest.clear();
    for (int c = 0; c < columnCount(); ++c) {
        for (int r = 0; r < rowCount(); ++r)
            fitText(c, cell(c, r), r < m_fixedRows);
        applyWidth(c);
    }
}

void StringGrid::changeEvent(QEvent *e)
{
    QTableWidget::changeEvent(e);
    // A new font or style changes every measured width.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) refit();
}

void StringGrid::setColCount(int n)
{
    setColumnCount(std::max(0, n));
    // With a title row, each column needs a header item to hold its title text, so missing ones
    // are created empty.
    if (m_fixedRows > 0)
        for (int c = 0; c < columnCount(); ++c)
            if (!horizontalHeaderItem(c)) setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
}

int StringGrid::rowCount() const { return QTableWidget::rowCount() + m_fixedRows; }

// Takes a grid count: with a title row, setRowCount(1) leaves no data rows, and counts below the
// fixed rows become 0.
void StringGrid::setRowCount(int n) { QTableWidget::setRowCount(std::max(0, n - m_fixedRows)); }

void StringGrid::setFixedRows(int n)
{
    // Only 0 and 1 are kept; for example, 3 becomes 1.
    n = std::clamp(n, 0, 1);
    if (n == m_fixedRows) return;
    if (n == 1) {
        // Row 0 is read while m_fixedRows is still 0, so rowTexts reads the first data row; that
        // row then leaves the table and becomes the header.
        const QStringList title = QTableWidget::rowCount() > 0 ? rowTexts(0) : QStringList();
        if (QTableWidget::rowCount() > 0) removeRow(0);
        m_fixedRows = 1;
        for (int c = 0; c < columnCount(); ++c) {
            setHorizontalHeaderItem(c, new QTableWidgetItem(title.value(c)));
            fitText(c, title.value(c), true);
        }
        horizontalHeader()->show();
    } else {
        // Read while m_fixedRows is still 1, so the texts come from the header. m_fixedRows is
        // cleared before setCell so the texts land in the newly inserted table row 0. The header
        // items are taken from the table and deleted here.
        const QStringList title = rowTexts(0);
        m_fixedRows = 0;
        insertRow(0);
        for (int c = 0; c < columnCount(); ++c) {
            setCell(c, 0, title.value(c));
            delete takeHorizontalHeaderItem(c);
        }
        horizontalHeader()->hide();
    }
}

QString StringGrid::cell(int col, int row) const
{
    if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount()) return {};
    if (row < m_fixedRows) {
        const QTableWidgetItem *h = horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem *it = item(row - m_fixedRows, col);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0) return;
    // Writing past the last column or row grows the grid, so setCell never fails for non-negative
    // coordinates.
    if (col >= columnCount()) setColCount(col + 1);
    if (row < m_fixedRows) {
        QTableWidgetItem *h = horizontalHeaderItem(col);
        if (!h) setHorizontalHeaderItem(col, h = new QTableWidgetItem);
        h->setText(text);
        fitText(col, text, true);
        return;
    }
    fitText(col, text, false);
    if (row >= rowCount()) setRowCount(row + 1);
    QTableWidgetItem *it = item(row - m_fixedRows, col);
    if (it) {
        it->setText(text);
    } else {
        // The first existing item in the row gives its colours, so a row coloured by setRowColor
        // keeps its colour in cells created later.
        it = new Celula(text);
        // A new cell takes the colours its row already has.
        for (int c = 0; c < columnCount(); ++c) {
            if (const QTableWidgetItem *other = item(row - m_fixedRows, c)) {
                it->setBackground(other->background());
                it->setForeground(other->foreground());
                break;
            }
        }
        setItem(row - m_fixedRows, col, it);
    }
}

QStringList StringGrid::rowTexts(int row) const
{
    QStringList out;
    for (int c = 0; c < columnCount(); ++c)
        out << cell(c, row);
    return out;
}

void StringGrid::appendRow(const QStringList &texts)
{
    // The new row's grid index equals the old grid count, so with a title row and no data it is
    // row 1. Longer text lists add columns through setCell.
    const int row = rowCount();
    setRowCount(row + 1);
    for (int c = 0; c < texts.size(); ++c)
        setCell(c, row, texts.at(c));
}

void StringGrid::deleteRow(int row)
{
    // The title row and out-of-range rows are ignored.
    if (row >= m_fixedRows && row < rowCount()) removeRow(row - m_fixedRows);
}

void StringGrid::clearCells()
{
    // clearContents deletes the data items and their colours. The header items stay, with their
    // text emptied.
    clearContents();
    if (m_fixedRows > 0)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem *h = horizontalHeaderItem(c)) h->setText(QString());
}

void StringGrid::setRowColor(int row, const QColor &background, const QColor &foreground)
{
    // Creates items in empty cells so the colour shows across the whole row. An invalid colour
    // sets the default brush.
    if (row < m_fixedRows || row >= rowCount()) return;
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem *it = item(row - m_fixedRows, c);
        if (!it) setItem(row - m_fixedRows, c, it = new Celula);
        it->setBackground(background.isValid() ? QBrush(background) : QBrush());
        it->setForeground(foreground.isValid() ? QBrush(foreground) : QBrush());
    }
}

void StringGrid::sortRows(int col, bool ascending)
{
    if (col < 0 || col >= columnCount()) return;
    const int rows = QTableWidget::rowCount();
    const int cols = columnCount();
    const int current = currentRow();
    const int currentCol = currentColumn();
    bool numeric = true;
    // Empty cells do not count against numeric order. A column whose cells are all empty counts as
    // numeric, and stable_sort leaves its rows as they were.
    for (int r = 0; r < rows && numeric; ++r) {
        const QString t = cell(col, r + m_fixedRows);
        if (!t.trimmed().isEmpty() && !gridNumber(t)) numeric = false;
    }
    struct Row {
        int from = 0;
        std::vector<QTableWidgetItem *> items;
        QString text;
        double value = 0;
        bool empty = false;
    };
    // from keeps each row's table index before sorting. takeItem moves ownership of the items here
    // until setItem gives them back, so colours move with their row.
    std::vector<Row> all(rows);
    for (int r = 0; r < rows; ++r) {
        Row &row = all[r];
        row.from = r;
        row.text = cell(col, r + m_fixedRows);
        row.empty = row.text.trimmed().isEmpty();
        if (numeric && !row.empty) row.value = *gridNumber(row.text);
        for (int c = 0; c < cols; ++c)
            row.items.push_back(takeItem(r, c));
    }
    auto less = [&](const Row &a, const Row &b) {
        if (numeric) {
            // Empty cells sort first ascending and last descending. In text order,
            // case-insensitive compare also puts empty text first ascending.
            if (a.empty != b.empty) return a.empty;
            return a.value < b.value;
        }
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    };
    std::stable_sort(all.begin(), all.end(),
                     [&](const Row &a, const Row &b) { return ascending ? less(a, b) : less(b, a); });
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (all[r].items[c]) setItem(r, c, all[r].items[c]);
    // The current record stays current wherever it went.
    for (int r = 0; r < rows && current >= 0; ++r)
        if (all[r].from == current) setCurrentCell(r, std::max(0, currentCol));
    m_sortCol = col;
    m_sortAscending = ascending;
}

void StringGrid::onHeaderClicked(int section)
{
    if (!m_sortOnClick) return;
    // A click on a different column sorts ascending; a repeat click on the last sorted column
    // flips the order. m_sortCol also follows sorts made in code.
    const bool ascending = section == m_sortCol ? !m_sortAscending : true;
    sortRows(section, ascending);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void StringGrid::setRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Selection is single in both modes.
    setSelectionMode(QAbstractItemView::SingleSelection);
    if (on) setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int StringGrid::row() const
{
    const int r = currentRow();
    return r < 0 ? -1 : r + m_fixedRows;
}

void StringGrid::setCurrent(int col, int row)
{
    if (row < m_fixedRows || row >= rowCount()) return;
    // The title row cannot be current. The column is clamped, so column 9 in a three-column grid
    // becomes 2.
    setCurrentCell(row - m_fixedRows, std::clamp(col, 0, std::max(0, columnCount() - 1)));
}

void StringGrid::scrollToRow(int row)
{
    if (row < m_fixedRows || row >= rowCount() || columnCount() == 0) return;
    // columnAt(0) is the leftmost visible column, so scrolling to it leaves the horizontal
    // position as it is. It is -1 when no column is there, hence max.
    const int left = std::max(0, columnAt(0));
    scrollTo(model()->index(row - m_fixedRows, left), QAbstractItemView::PositionAtTop);
}

int StringGrid::topRow() const
{
    const int r = rowAt(0);
    return r < 0 ? -1 : r + m_fixedRows;
}

void StringGrid::saveToFile(const QString &path, QChar delimiter) const
{
    QStringList lines;
    // The grid count includes the title row, so the titles are written as the first line.
    for (int r = 0; r < rowCount(); ++r) {
        QStringList fields;
        for (const QString &t : rowTexts(r))
            fields << quoteField(t, delimiter);
        lines << fields.join(delimiter);
    }
    writeTextFile(path, lines);
}

bool StringGrid::loadFromFile(const QString &path, QChar delimiter)
{
    QFile f(path);
    // A file that cannot be opened returns false with the grid untouched.
    if (!f.open(QIODevice::ReadOnly)) return false;
    QList<QStringList> rows;
    int cols = 0;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        // Both LF and CRLF endings are removed before the fields are split.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        rows << splitFields(fromAnsi(line), delimiter);
        cols = std::max(cols, static_cast<int>(rows.last().size()));
    }
    // Clearing first empties cells past a short line. Rows and columns are then set to the file's
    // size, but never fewer rows than the title row, and the file's first line fills the title row
    // when one is fixed.
    clearCells();
    setColCount(cols);
    setRowCount(std::max(static_cast<int>(rows.size()), m_fixedRows));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            setCell(c, r, rows[r][c]);
    return true;
}

} // namespace pqx
