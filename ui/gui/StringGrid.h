#pragma once
// A string grid in the shape the windows speak in: cells addressed as (column, row), a fixed
// title row, colours per row, sort by a column, save and load as delimited text.
//
// Rows are counted the grid way: with setFixedRows(1) row 0 is the title row, shown as the
// horizontal header, and rowCount() includes it; data rows start at 1. With no fixed row every
// row is a data row and the header is hidden. The QTableWidget underneath holds only data rows,
// so prefer this API to the table's own row functions (QTableWidget::rowCount() differs by the
// fixed row). QTableWidget's signals (cellClicked, cellDoubleClicked...) carry table rows: turn
// them into grid rows with gridRow().
//
// Typical use:
//   grid->setColCount(2); grid->setRowCount(1);
//   grid->setCell(0, 0, "Código"); grid->setCell(1, 0, "Descrição"); grid->setColWidth(1, 300);
//   grid->appendRow({"01", "Primeiro"});
//   grid->setFixedRows(1);
//
// A column's text is never cut: the column is at least as wide as its widest cell (title
// included) in the grid's font, whatever width is set or dragged. Columns of long free text
// (descriptions, messages) may be let cut with setColumnMayCut; they end in "…" when they are.
#include <QColor>
#include <QStringList>
#include <QTableWidget>

namespace pqx
{

class StringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit StringGrid(QWidget *parent = nullptr);

    // Writes a cell still being typed into the grid and closes its editor: a save by keyboard
    // shortcut leaves the focus where it is, and the typed value must be part of what is saved.
    void commitOpenEditor();

    int colCount() const { return columnCount(); }
    void setColCount(int n);
    int rowCount() const; // title row included
    void setRowCount(int n);
    // 0 or 1. Changing it keeps every cell at its (column, row): setFixedRows(1) moves row 0 into
    // the header, setFixedRows(0) moves the header back into row 0.
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);

    QString cell(int col, int row) const;                // "" outside the grid
    void setCell(int col, int row, const QString &text); // grows the grid when needed
    QStringList rowTexts(int row) const;
    void appendRow(const QStringList &texts); // adds a row at the bottom
    void deleteRow(int row);                  // data rows only; the rows below move up
    void clearCells();                        // empties every cell, keeps the size

    // The width asked for; the column shows at least its widest text (see above).
    void setColWidth(int col, int pixels);
    int colWidth(int col) const { return columnWidth(col); }
    // The width last asked for or dragged to (what a window keeps in its settings).
    int requestedColWidth(int col) const;
    void setColumnMayCut(int col, bool mayCut = true);
    bool columnMayCut(int col) const { return m_mayCut.value(col, false); }
    // Width the text needs in this column's cells or title.
    int textWidth(const QString &text, bool title = false) const;

    // Colours of a data row; an invalid colour keeps the default. The colours move with the row
    // when the grid is sorted.
    void setRowColor(int row, const QColor &background, const QColor &foreground = QColor());

    // Sorts the data rows by one column, keeping the title row in place. Columns whose filled
    // cells are all numbers ("1.234,56", "-7") sort by value, others by text ignoring case.
    void sortRows(int col, bool ascending = true);
    // A click on a heading sorts by that column; a second click on it reverses the order.
    void setSortOnHeaderClick(bool on) { m_sortOnClick = on; }

    // Whole rows are selected and the cells are read-only (the usual browse grid).
    void setRowSelect(bool on);

    // Current cell in grid coordinates; -1 when there is none.
    int col() const { return currentColumn(); }
    int row() const;
    void setCurrent(int col, int row);
    // Puts the row at the top of the visible area (as far as the scroll range allows); the
    // current cell does not move.
    void scrollToRow(int row);
    int topRow() const; // first visible data row
    int gridRow(int tableRow) const { return tableRow < 0 ? -1 : tableRow + m_fixedRows; }

    // Delimited text, one line per row including the title row, Windows-1252, CRLF. Fields that
    // hold the delimiter or a quote are quoted. Saving throws OutputError; loading is false on a
    // read error.
    void saveToFile(const QString &path, QChar delimiter = QLatin1Char(';')) const;
    bool loadFromFile(const QString &path, QChar delimiter = QLatin1Char(';'));

protected:
    void changeEvent(QEvent *e) override;

private:
    int m_fixedRows = 0;
    QList<bool> m_mayCut;
    QList<int> m_widest;    // widest text of each column seen so far
    QList<int> m_requested; // widths asked for or dragged to
    bool m_fitting = false;
    void fitText(int col, const QString &text, bool title);
    void applyWidth(int col);
    void refit(); // measures every cell again (the font changed)
    void onSectionResized(int col, int oldSize, int newSize);
    bool m_sortOnClick = false;
    int m_sortCol = -1;
    bool m_sortAscending = true;
    void onHeaderClicked(int section);
};

} // namespace pqx
