#pragma once
// A grid of text cells addressed (column, row) with a colour name per row, the way the editor's
// grids speak: row 0 holds the titles, data rows start at 1. A view subscribes to its changes.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace pqx
{

class GradeTexto
{
public:
    explicit GradeTexto(const QStringList &titulos = {});

    int colCount() const { return int(m_titulos.size()); }
    int rowCount() const { return int(m_linhas.size()) + 1; } // title row included
    void setRowCount(int n);                                  // at least 2 (titles + one row)

    QString cell(int col, int row) const;                // "" outside the grid
    void setCell(int col, int row, const QString &text); // grows the grid when needed
    QStringList rowTexts(int row) const;
    void setRowTexts(int row, const QStringList &texts);
    const QStringList &titulos() const { return m_titulos; }

    QString cor(int row) const;
    void setCor(int row, const QString &cor);

    void appendRow(const QStringList &texts = {});
    void insertRow(int row, const QStringList &texts = {}); // the rows from row on move down
    void deleteRow(int row);                                // the rows below move up
    // Empties every data row and sets the row count back to 2.
    void limpa();
    // Sorts rows [first, last] by the text of a column, ascending; colours move with the rows.
    void sortRows(int col, int first, int last);
    // Index of the row whose trimmed text of col equals text, -1 when none.
    int findRow(int col, const QString &text, int from = 1) const;

    // Notifications for a view: one row changed, or the whole grid (rows added, removed, sorted).
    std::function<void(int row)> onRowChanged;
    std::function<void()> onReset;
    // While a batch is open no notification is sent; closing it sends one reset.
    void beginBatch() { ++m_batch; }
    void endBatch();

private:
    struct Linha {
        QStringList cells;
        QString cor;
    };
    QStringList m_titulos;
    QList<Linha> m_linhas; // data rows; grid row r is m_linhas[r - 1]
    int m_batch = 0;
    bool m_pendingReset = false;
    Linha &linha(int row);
    void rowChanged(int row);
    void reset();
};

} // namespace pqx
